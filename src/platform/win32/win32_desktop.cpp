// What the user chose for the desktop: the display language and the app
// colour mode.

#include "platform/system/utf16.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_windows.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {

std::string Win32Platform::user_default_ui_language() {
  wchar_t name[32] = {};
  if (::LCIDToLocaleName(::GetUserDefaultUILanguage(), name, 32, LOCALE_ALLOW_NEUTRAL_NAMES) == 0) {
    return {};
  }
  return utf16_to_utf8(name);
}

// Dark when the user's app mode is dark (AppsUseLightTheme = 0) and high
// contrast is off.
Theme Win32Platform::desktop_theme() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  if (::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON)) {
    return Theme::Light;
  }
  DWORD light = 1;
  DWORD size = sizeof light;
  LSTATUS status = ::RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return status == ERROR_SUCCESS && light == 0 ? Theme::Dark : Theme::Light;
}

}  // namespace vibrel::platform
