#pragma once
// A page's own requests to print (window.print()), as opposed to the user's
// Ctrl+P. A page may open the print dialog only in answer to a user action,
// and a page that keeps asking after the user cancelled is refused until the
// window shows another page: a print loop cannot hold the window.

#include "platform/web_view.h"

namespace vibrel::platform {

class PrintRequests {
 public:
  // The dialogs a page may have cancelled in a row before it is refused.
  static constexpr int kCancelsBeforeRefusal = 2;

  // Whether the page's request may open the print dialog now: not while its
  // dialog is open already.
  bool may_open(UserGesture gesture) const;
  void opened() { open_ = true; }
  // The dialog it opened was closed: printed (true) or cancelled.
  void closed(bool printed);
  // The window shows another page.
  void page_changed();

 private:
  int cancels_in_a_row_ = 0;
  bool open_ = false;
};

}  // namespace vibrel::platform
