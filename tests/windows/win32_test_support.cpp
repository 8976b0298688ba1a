/*
 * Lets a test watch what happens outside its own calls: it polls for a condition while keeping the
 * thread's windows alive, finds a window and reads its controls' texts, and registers a program as
 * a URL scheme's handler. That handler's results come back through a file: the constructor clears
 * it and writes the registry command, the launched program fills it, lines() reads it, and the
 * destructor removes both.
 */
#include "win32_test_support.h"

#include <fstream>
#include <thread>

namespace vibrel::test {
namespace {

void set_string(HKEY root, const std::wstring& key, const wchar_t* name,
                const std::wstring& value) {
  ::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it gets one more try after the last sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message;
    // Windows of this thread answer other threads only while it takes its messages.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

HWND find_window(const std::wstring& class_name, const std::wstring& title) {
  return ::FindWindowW(class_name.empty() ? nullptr : class_name.c_str(), title.c_str());
}

std::vector<ControlText> control_texts(HWND window) {
  std::vector<ControlText> out;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t class_name[256] = {};
        ::GetClassNameW(child, class_name, 256);
        // WM_GETTEXT, not GetWindowText: the control may be another process's.
        std::wstring text(
            static_cast<std::size_t>(::SendMessageW(child, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
        auto length =
            ::SendMessageW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        // Drops the terminator, and whatever the text lost between the two messages.
        text.resize(static_cast<std::size_t>(length));
        reinterpret_cast<std::vector<ControlText>*>(data)->push_back({class_name, text});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

RecordingHandler::RecordingHandler(std::wstring scheme, std::filesystem::path recorder,
                                   std::filesystem::path record)
    : scheme_(std::move(scheme)), record_(std::move(record)) {
  std::filesystem::remove(record_);
  // Wine's shell reads the classes of the machine only, not the user's.
  set_string(HKEY_CLASSES_ROOT, scheme_, nullptr, L"URL:" + scheme_);
  // The value's presence marks the class as a URL scheme. In the command below, the quotes keep an
  // address with spaces one argument.
  set_string(HKEY_CLASSES_ROOT, scheme_, L"URL Protocol", L"");
  set_string(HKEY_CLASSES_ROOT, scheme_ + L"\\shell\\open\\command", nullptr,
             L"\"" + recorder.wstring() + L"\" \"" + record_.wstring() + L"\" \"%1\"");
}

RecordingHandler::~RecordingHandler() {
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, scheme_.c_str());
  // The overload with an error code does not throw, as a destructor must not.
  std::error_code ignored;
  std::filesystem::remove(record_, ignored);
}

std::vector<std::string> RecordingHandler::lines() const {
  std::vector<std::string> out;
  // A file not yet written reads as no lines, so this can be polled.
  std::ifstream in(record_);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::filesystem::path test_folder() {
  wchar_t name[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, name, MAX_PATH);
  return std::filesystem::path(name).parent_path();
}

}  // namespace vibrel::test
