#pragma once
// The download notice of a view (download_notice.h): a bar across the top of
// the view, a child window over the engine's, saying where the downloads that
// ended went ("Saved report.pdf to Downloads"), with "Show in folder" and a
// close box. It draws its own buttons, so a click never moves the keyboard
// focus; it leaves by itself kDownloadNoticeShown after the last download
// joined it, and stays while the pointer rests on it.

#include <functional>
#include <string>
#include <vector>

#include "platform/download_notice.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr wchar_t kDownloadNoticeClassName[] = L"VibrelDownloadNotice";
inline constexpr char kShowInFolder[] = "Show in folder";

// Where the bar draws its parts, in its client area.
struct DownloadNoticeParts {
  RECT message{};
  RECT show_in_folder{};  // empty when there is no such button
  RECT close{};
};
DownloadNoticeParts download_notice_parts(HWND bar);

class DownloadNoticeBar {
 public:
  // `show_in_folder` takes the files saved; none offers no button.
  explicit DownloadNoticeBar(std::function<void(std::vector<std::string>)> show_in_folder)
      : show_in_folder_(std::move(show_in_folder)) {}
  ~DownloadNoticeBar() { hide(); }
  DownloadNoticeBar(const DownloadNoticeBar&) = delete;
  DownloadNoticeBar& operator=(const DownloadNoticeBar&) = delete;

  // A download ended: the bar over `view` (a child window: the view's host)
  // says so, joining what it says already.
  void saved(HWND view, const std::string& path);
  void failed(HWND view, const std::string& path, const std::string& reason);
  // Follows the view's size, if the bar is up.
  void place();
  void hide();

 private:
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
  void update(HWND view);
  void restart_clock();
  void clicked(POINT at);

  std::function<void(std::vector<std::string>)> show_in_folder_;
  DownloadNotice content_;
  HWND view_ = nullptr;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  bool pointer_on_ = false;
};

}  // namespace vibrel::platform
