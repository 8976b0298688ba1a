#pragma once
// The script dialogs of one page in a row. A page that opens dialog after
// dialog keeps the user from the window, so from the third dialog in a row on
// each dialog also offers to stop the page's dialogs; once the user takes that,
// the page's dialogs are refused (alert returns, confirm is false, prompt is
// null) until the window shows another page. A dialog is in a row with the one
// before when it opens soon after that one was closed.

#include <chrono>
#include <string>

namespace vibrel::platform {

// The title of the dialogs of a frame of `origin`: "<origin> says".
std::string script_dialog_title(const std::string& origin);

class ScriptDialogRun {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kDialogsBeforeOffer = 2;
  static constexpr std::chrono::seconds kInARow{3};

  enum class Verdict { Show, ShowWithStopOffer, Refuse };

  // A dialog of the page is about to open.
  Verdict opening(Clock::time_point now);
  // The dialog opened last was closed; `stop`: the user chose to stop the page's dialogs.
  void closed(Clock::time_point now, bool stop);
  // The window shows another page: its dialogs start afresh.
  void page_changed();

 private:
  int in_a_row_ = 0;
  bool stopped_ = false;
  bool open_ = false;
  Clock::time_point last_closed_{};
};

}  // namespace vibrel::platform
