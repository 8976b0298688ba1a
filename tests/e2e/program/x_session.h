#pragma once
// Just enough of an X session to use a program like a person: a window
// manager, top-level windows found by title, their client size, resize
// requests and the close box.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vibrel::test {

// WM_CLASS: what the desktop matches a window against its launcher by.
struct WindowClass {
  std::string instance;
  std::string name;
};

struct ClientSize {
  int width = 0;
  int height = 0;
};

class XSession {
 public:
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool connected() const { return display_ != nullptr; }
  // Starts a window manager unless one is running already; size hints (such
  // as a minimum size) are the window manager's to enforce.
  bool ensure_window_manager();

  // A viewable top-level window of process `pid` with this title (other
  // programs on the same display may show windows of the same title).
  std::optional<::Window> find_window(const std::string& title, pid_t pid,
                                      std::chrono::milliseconds timeout);
  // The titles of the viewable top-level windows of process `pid` now.
  std::vector<std::string> window_titles(pid_t pid);
  ClientSize client_size(::Window window);
  WindowClass class_of(::Window window);
  // True once the window manager has taken the window (it set WM_STATE).
  bool wait_until_managed(::Window window, std::chrono::milliseconds timeout);
  void request_size(::Window window, int width, int height);
  // What the close box does: WM_DELETE_WINDOW to the client.
  void close(::Window window);
  // What the minimise button does; the window is then no longer viewable.
  void minimise(::Window window);
  // Whether the window is mapped and shown now.
  bool is_viewable(::Window window);
  // The window the window manager says is active (_NET_ACTIVE_WINDOW).
  std::optional<::Window> active_window();
  // Gives `window` the keyboard focus and presses and releases the key named
  // `key` (an X keysym name such as "Return" or "F5", or a chord such as
  // "ctrl+shift+r") as a real keyboard would.
  void press_key(::Window window, const char* key);
  // Waits until the window's client size satisfies `done` or the time is up.
  template <typename Done>
  ClientSize wait_for_size(::Window window, Done done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    ClientSize size = client_size(window);
    while (!done(size) && std::chrono::steady_clock::now() < end) {
      pause();
      size = client_size(window);
    }
    return size;
  }

 private:
  void pause();
  std::vector<::Window> top_levels();
  std::string title_of(::Window window);
  std::optional<pid_t> pid_of(::Window window);

  Display* display_ = nullptr;
  pid_t window_manager_ = -1;
};

// The test's environment with HOME at `home` and the XDG data, cache and
// config folders below it (the rest of the XDG variables left out).
std::vector<std::string> program_environment(const std::string& home);
// Starts `program` (looked up in PATH unless it names a path) with `arguments`,
// its own HOME and XDG folders below `home`; returns the child's pid.
pid_t spawn_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& home);
// Waits for the child to end; none when it is still running after `timeout`
// (it is then killed).
std::optional<int> wait_exit_status(pid_t child, std::chrono::milliseconds timeout);

}  // namespace vibrel::test
