#include "engine/runtime_missing_dialog.h"

#include <optional>
#include <string>

#include "navigation/shell_open.h"

namespace vibrel {
namespace {

constexpr const char* kTitle = "Error";
constexpr const char* kNotFound = "Could not find the WebView2 Runtime.";
constexpr const char* kDownloadLead = "Make sure it is installed or download it from ";
constexpr const char* kOtherAccount =
    "You may have it installed on another user account, but it is not available for this one.";

std::string content() {
  std::string address = kRuntimeDownloadAddress;
  return std::string(kNotFound) + "\n\n" + kDownloadLead + "<A HREF=\"" + address + "\">" +
         address + "</A>\n\n" + kOtherAccount + "\n";
}

}  // namespace

platform::TaskDialog runtime_missing_dialog(platform::Platform& platform) {
  platform::TaskDialog dialog;
  dialog.title = kTitle;
  dialog.content = content();
  dialog.icon = platform::TaskDialogIcon::Error;
  dialog.enable_hyperlinks = true;
  dialog.allow_cancellation = true;
  dialog.ok_button = true;
  dialog.hyperlink_clicked = [&platform](const std::string& target) {
    // A browser that does not open costs the user only the link; the dialog
    // still says where to look.
    (void)shell_open(platform, target, std::nullopt);
  };
  return dialog;
}

void show_runtime_missing_dialog(platform::Platform& platform) {
  platform.show_task_dialog(runtime_missing_dialog(platform));
}

}  // namespace vibrel
