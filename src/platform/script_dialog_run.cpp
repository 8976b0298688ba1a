#include "platform/script_dialog_run.h"

namespace vibrel::platform {

std::string script_dialog_title(const std::string& origin) { return origin + " says"; }

ScriptDialogRun::Verdict ScriptDialogRun::opening(Clock::time_point now) {
  // One dialog at a time: another one while it is open (a second frame of the
  // page) is refused rather than stacked over it.
  if (stopped_ || open_) return Verdict::Refuse;
  bool follows = in_a_row_ > 0 && now - last_closed_ < kInARow;
  in_a_row_ = follows ? in_a_row_ + 1 : 1;
  open_ = true;
  return in_a_row_ > kDialogsBeforeOffer ? Verdict::ShowWithStopOffer : Verdict::Show;
}

void ScriptDialogRun::closed(Clock::time_point now, bool stop) {
  open_ = false;
  last_closed_ = now;
  if (stop) stopped_ = true;
}

void ScriptDialogRun::page_changed() { *this = ScriptDialogRun{}; }

}  // namespace vibrel::platform
