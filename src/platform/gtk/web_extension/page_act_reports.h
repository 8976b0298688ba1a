#pragma once
// How the web-process extension and the UI process speak about a page's
// script dialogs and prints. The engine's script-dialog and print events name
// neither the frame nor its origin, so the extension wraps alert, confirm,
// prompt and print in every frame: a frame whose security origin is not the
// page's own is refused on the spot (alert returns, confirm is false, prompt is
// null, print does nothing) and nothing reaches the UI process; any other call
// is reported just before the engine is asked, and once it has returned. The
// view shows a dialog or prints only for a call reported so: one that is not
// (a way around the wrapping) is refused, never taken as the page's.

namespace vibrel::platform {

// Sent to the web view just before the call asks the engine. Parameters:
// (s act, s origin, b user_gesture): act is one of the names below, origin the
// frame's security origin, user_gesture whether the frame has a user action in
// hand (transient activation).
inline constexpr char kPageActMessage[] = "vibrel-page-act";
inline constexpr char kPageActFormat[] = "(ssb)";
// Sent once the call returned. Parameters: (s act).
inline constexpr char kPageActDoneMessage[] = "vibrel-page-act-done";
inline constexpr char kPageActDoneFormat[] = "(s)";

inline constexpr char kPageActAlert[] = "alert";
inline constexpr char kPageActConfirm[] = "confirm";
inline constexpr char kPageActPrompt[] = "prompt";
inline constexpr char kPageActPrint[] = "print";
inline constexpr char kPageActClose[] = "close";

// In the web process: wraps the calls in every document of every page as its
// window object is made, before any script of the page runs.
void report_page_acts();

}  // namespace vibrel::platform
