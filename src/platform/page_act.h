#pragma once
// What a page does in the user's face outside its own area: a script dialog
// (alert, confirm, prompt), a print, or closing the window. Each is the act of one frame, known by
// its security origin as the engine gives it ("https://host[:port]", or "null"
// for an opaque origin). Only a frame of the page's own origin acts in the
// page's name: a frame of another site never speaks or prints for it.
//
// Header-only: the web-process module decides with it too.

#include <string_view>

namespace vibrel::platform {

enum class PageAct { Alert, Confirm, Prompt, Print, Close };

// Whether the frame of `frame_origin` acts for the page whose top frame has
// `page_origin`. An opaque or unknown origin never does.
inline bool acts_for_page(std::string_view frame_origin, std::string_view page_origin) {
  if (frame_origin.empty() || frame_origin == "null") return false;
  return frame_origin == page_origin;
}

}  // namespace vibrel::platform
