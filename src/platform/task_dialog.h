#pragma once
// A modal message dialog, as data. Content may carry one hyperlink in anchor
// markup: <A HREF="target">text</A>.

#include <functional>
#include <string>

namespace vibrel::platform {

enum class TaskDialogIcon { None, Error, Warning, Information };

struct TaskDialog {
  std::string title;
  std::string content;
  TaskDialogIcon icon = TaskDialogIcon::None;
  bool enable_hyperlinks = false;
  bool allow_cancellation = false;  // Escape and the close box end it
  bool ok_button = true;
  // Called with the link's target; the dialog stays open.
  std::function<void(const std::string& target)> hyperlink_clicked;
};

}  // namespace vibrel::platform
