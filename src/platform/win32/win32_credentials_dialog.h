#pragma once
// The sign-in dialog a page's own site gets for its request for a user name
// and password. It says only "Sign in to <host>": the site's realm text is
// its own words and may say anything. Its buttons and fields are disabled,
// so keys and clicks meant for the page go nowhere, for kPromptAnswerDelay
// after it appears or moves; Esc and the close box are Cancel.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr wchar_t kCredentialsDialogClassName[] = L"VibrelSignInDialog";

struct Credentials {
  std::string user_name;
  std::string password;
};

// One dialog on screen; letting it go takes it down unanswered.
class CredentialsDialog {
 public:
  virtual ~CredentialsDialog() = default;
};

// Called once with what the user typed, or with nothing for Cancel, Esc, the
// close box or the owner window going; never after the dialog is let go.
using CredentialsAnswered = std::function<void(std::optional<Credentials>)>;

// Shows a dialog saying `message` over `owner`.
using CredentialsAsker = std::function<std::unique_ptr<CredentialsDialog>(
    HWND owner, const std::string& message, CredentialsAnswered answered)>;

// The program's own: a Win32 window of kCredentialsDialogClassName.
std::unique_ptr<CredentialsDialog> show_credentials_dialog(HWND owner, const std::string& message,
                                                           CredentialsAnswered answered);

}  // namespace vibrel::platform
