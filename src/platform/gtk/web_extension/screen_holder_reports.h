#pragma once
// How the web-process extension tells the UI process which document holds the
// full screen or the pointer. The engine's full-screen events on the view and
// its pointer-lock request name neither the frame that asked nor its origin,
// so every document watches its own fullscreenchange and pointerlockchange
// events, in a script world of the module's own (first of all listeners, out
// of the page's reach), and reports its state after each change.
//
// Full screen passes down a chain of documents: when a frame's element goes
// full screen, the page's fullscreen element is the frame itself. The document
// that asked is the deepest document of the chain holding a fullscreen
// element, so each report gives the document's depth in the frame tree.

namespace vibrel::platform {

// Sent to the web view after each change of a document's state. Parameters:
// (s what, s site, d depth, b held): what is one of the names below; site is
// the document's serialised origin, or its address when the origin is opaque
// (a sandboxed frame); depth is 0 for the page's own document, 1 for its
// frames, and so on; held is whether the document now holds a fullscreen
// element, or the pointer.
inline constexpr char kScreenHolderMessage[] = "vibrel-screen-holder";
inline constexpr char kScreenHolderFormat[] = "(ssdb)";

inline constexpr char kHoldsFullScreen[] = "full-screen";
inline constexpr char kHoldsPointer[] = "pointer-lock";

// In the web process: watches every document of every page from the moment
// its window object is made.
void report_screen_holders();

}  // namespace vibrel::platform
