#pragma once
// The notice over a view's content when its page takes the whole screen
// (screen_notice.h): a small window owned by the view's top-level window,
// above it at the top of the view, that never takes the keyboard focus and
// lets clicks through to the page. It goes by itself after kScreenNoticeTime.

#include <string>

#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr wchar_t kScreenNoticeClassName[] = L"VibrelScreenNotice";

class ScreenNotice {
 public:
  ScreenNotice() = default;
  ~ScreenNotice() { hide(); }
  ScreenNotice(const ScreenNotice&) = delete;
  ScreenNotice& operator=(const ScreenNotice&) = delete;

  // Shows `text` over `over` (a child window: the view's), for
  // kScreenNoticeTime from now.
  void show(HWND over, const std::string& text);
  // Moves the notice to where `over` is now, if it is up.
  void place();
  void hide();

 private:
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);

  HWND over_ = nullptr;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace vibrel::platform
