#pragma once
// The security origin of the document a frame shows, as the engine knows it:
// "https://frame.test:8443", or "null" for an opaque origin (a data: document,
// a sandboxed frame). A frame on about:blank or srcdoc has the origin of the
// document that made it, which its address does not tell.
//
// Read in a script world of the module's own, whose globals the page's
// scripts can neither reach nor change. Read it when the frame's window object
// is made for a new document: a function of that document kept and called
// after the frame has moved on must still name the document it came from.

#include <webkit2/webkit-web-extension.h>

#include <string>

namespace vibrel::platform {

// Empty when the engine gives no answer (the frame has no document).
std::string frame_origin(WebKitFrame* frame);

}  // namespace vibrel::platform
