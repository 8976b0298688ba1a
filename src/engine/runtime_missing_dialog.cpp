/*
 * Fills in an error dialog with the wording for the platform's engine and hands it to the platform
 * to show. A click on the link in its text comes back through the dialog's handler, which passes
 * the target to the shell.
 */
#include "engine/runtime_missing_dialog.h"

#include <optional>
#include <string>

#include "navigation/shell_open.h"

namespace vibrel {
namespace {

constexpr const char* kTitle = "Error";

// The link is markup within the text, so the dialog needs `enable_hyperlinks`, set below.
std::string content(const RuntimeMissingTexts& texts) {
  std::string address = texts.download_address;
  return std::string(texts.not_found) + "\n\n" + texts.download_lead + "<A HREF=\"" + address +
         "\">" + address + "</A>\n\n" + texts.last_paragraph + "\n";
}

}  // namespace

const RuntimeMissingTexts& runtime_missing_texts(platform::WebEngine engine) {
  switch (engine) {
    case platform::WebEngine::WebKitGtk:
      return kWebKitGtkRuntimeMissing;
    case platform::WebEngine::WebView2:
      break;
  }
  // Standing after the switch, this also gives a wording to a value that matches no case.
  return kWebView2RuntimeMissing;
}

platform::TaskDialog runtime_missing_dialog(platform::Platform& platform) {
  platform::TaskDialog dialog;
  dialog.title = kTitle;
  dialog.content = content(runtime_missing_texts(platform.web_engine()));
  dialog.icon = platform::TaskDialogIcon::Error;
  dialog.enable_hyperlinks = true;
  dialog.allow_cancellation = true;
  dialog.ok_button = true;
  // The handler keeps a reference, so the platform must outlive the returned dialog.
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
