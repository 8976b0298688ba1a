#pragma once
// What the win32 backend's tests share: waiting for a condition while the
// test's own thread keeps its messages moving, windows found by title, the
// texts of a window's controls, and a scheme handler registered in the Wine
// prefix that records what it is handed.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_windows.h"

namespace vibrel::test {

// Polls `done` every few milliseconds, dispatching this thread's messages in
// between, until it holds or `timeout` has passed. Returns whether it held.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A top-level window of any process with exactly this title.
HWND find_window(const std::wstring& class_name, const std::wstring& title);

struct ControlText {
  std::wstring class_name;
  std::wstring text;
};
// Every child window of `window`, with its class and its text.
std::vector<ControlText> control_texts(HWND window);

// Registers `scheme` in the prefix's classes so that the
// shell hands its addresses to hand_off_recorder.exe, which appends each one
// to `record`. Removed again when the object goes.
class RecordingHandler {
 public:
  RecordingHandler(std::wstring scheme, std::filesystem::path recorder,
                   std::filesystem::path record);
  ~RecordingHandler();
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;
  // The lines recorded so far.
  std::vector<std::string> lines() const;

 private:
  std::wstring scheme_;
  std::filesystem::path record_;
};

// The folder of the running test executable (the build puts its helpers there).
std::filesystem::path test_folder();

}  // namespace vibrel::test
