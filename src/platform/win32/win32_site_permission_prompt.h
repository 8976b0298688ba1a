#pragma once
// The prompt of a site permission request (site_permission_request.h): a bar
// across the top of the view, a child window over the engine's, with the
// prompt's sentence, its Allow and Block buttons and a close box. It draws
// its own buttons and never takes the keyboard focus, so a key meant for the
// page never reaches it; while it has the focus all the same, Esc dismisses
// it. It answers nothing, click or key, for kPromptAnswerDelay after it
// appears or moves, its buttons greyed out meanwhile. One prompt at a time:
// showing another takes the last one down without a choice.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/site_permission_request.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr wchar_t kSitePermissionPromptClassName[] = L"VibrelSitePermissionPrompt";

// Where the bar draws its parts, in its client area.
struct SitePermissionPromptParts {
  RECT message{};
  RECT allow{};
  RECT block{};
  RECT close{};
};
SitePermissionPromptParts site_permission_prompt_parts(HWND bar);

class SitePermissionPromptBar {
 public:
  SitePermissionPromptBar() = default;
  ~SitePermissionPromptBar() { hide(); }
  SitePermissionPromptBar(const SitePermissionPromptBar&) = delete;
  SitePermissionPromptBar& operator=(const SitePermissionPromptBar&) = delete;

  // Shows `prompt` over `view` (a child window: the view's host); `chosen` is
  // called once with the user's choice, after the bar has gone. Returns which
  // prompt it is, for withdraw(); none when the bar cannot be made.
  std::optional<std::uint64_t> show(HWND view, SitePermissionPrompt prompt,
                                    std::function<void(PromptChoice)> chosen);
  // Takes prompt `id` down without a choice, if it is still up.
  void withdraw(std::uint64_t id);
  // Follows the view's size, if the bar is up; a move starts the wait again.
  void place();
  void hide();

 private:
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
  bool answering() const;
  void guard();
  void choose(PromptChoice choice);
  void clicked(POINT at);

  HWND view_ = nullptr;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  SitePermissionPrompt prompt_;
  std::function<void(PromptChoice)> chosen_;
  std::uint64_t id_ = 0;
  std::chrono::steady_clock::time_point guarded_until_{};
  RECT placed_{};
};

}  // namespace vibrel::platform
