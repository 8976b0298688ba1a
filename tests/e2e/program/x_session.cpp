/*
 * Drives other programs' windows from outside, as a user and a window manager would: it finds
 * windows by walking the X tree and reading their properties, and sends them keys and requests to
 * resize, close or minimise. The XSession methods share the one connection display_, which the
 * constructor opens and which they need open, so a test asks connected() first. Requests to a
 * window take effect later, so a caller polls for the result. The free functions at the end use no
 * display; they build a program's environment, start it and wait for it.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

// With False the server creates a name it does not know yet, so a property nobody has set can
// still be asked for.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

// Windows come and go while the tree is walked (the engine's own helper
// windows, the window manager's frames); a request about a window that has
// just gone is not an error for these tests. Xlib's default handler would end
// the process instead.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

XSession::XSession() {
  // The handler holds for the whole process, so it also covers X connections opened by other code
  // in the test.
  XSetErrorHandler(ignore_x_errors);
  // An X server without -noreset resets when its last client leaves and
  // refuses connections for a moment meanwhile.
  for (int attempt = 0; attempt < 100 && !display_; ++attempt) {
    display_ = XOpenDisplay(nullptr);
    // 100 attempts 50 ms apart give the server about 5 s; after that display_ stays null.
    if (!display_) std::this_thread::sleep_for(50ms);
  }
}

XSession::~XSession() {
  // Only a window manager that ensure_window_manager() started is ended here; one that was already
  // running is left alone.
  if (window_manager_ > 0) {
    ::kill(window_manager_, SIGTERM);
    ::waitpid(window_manager_, nullptr, 0);
  }
  if (display_) XCloseDisplay(display_);
}

void XSession::pause() {
  // XSync returns once the server has handled everything sent so far; the sleep then gives other
  // clients time to react.
  XSync(display_, False);
  std::this_thread::sleep_for(50ms);
}

bool XSession::ensure_window_manager() {
  auto running = [&] {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display_, DefaultRootWindow(display_),
                                    atom(display_, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                                    XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                 data && items == 1;
    // A window manager that has gone may leave the property behind; its check
    // window goes with it.
    XWindowAttributes attributes;
    if (found) {
      found = XGetWindowAttributes(display_, *reinterpret_cast<::Window*>(data), &attributes) != 0;
    }
    if (data) XFree(data);
    return found;
  };
  if (running()) return true;
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  if (posix_spawnp(&window_manager_, "openbox", nullptr, nullptr, const_cast<char**>(argv),
                   environ) != 0) {
    // After a failed spawn the pid is unspecified, and the destructor must not signal it.
    window_manager_ = -1;
    return false;
  }
  // 200 rounds of at least 50 ms give the window manager 10 s or more to announce itself.
  for (int i = 0; i < 200 && !running(); ++i) pause();
  return running();
}

// Returns every window below the root, at any depth, so callers pick theirs out by title, pid or
// map state.
std::vector<::Window> XSession::top_levels() {
  std::vector<::Window> found;
  std::vector<::Window> pending{DefaultRootWindow(display_)};
  // Walk the tree: with a reparenting window manager the client windows sit
  // one or two levels below the root.
  while (!pending.empty()) {
    ::Window window = pending.back();
    pending.pop_back();
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // The call fails for a window that has gone since it was listed; its branch is skipped and the
    // walk goes on.
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) continue;
    for (unsigned int i = 0; i < count; ++i) {
      found.push_back(children[i]);
      pending.push_back(children[i]);
    }
    if (children) XFree(children);
  }
  return found;
}

std::string XSession::title_of(::Window window) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so 256 reads up to 1024 bytes of title. A missing property, or
  // one of another type, leaves the title empty.
  if (XGetWindowProperty(display_, window, atom(display_, "_NET_WM_NAME"), 0, 256, False,
                         atom(display_, "UTF8_STRING"), &type, &format, &items, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), items);
  }
  if (data) XFree(data);
  return title;
}

std::optional<pid_t> XSession::pid_of(::Window window) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  if (XGetWindowProperty(display_, window, atom(display_, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL,
                         &type, &format, &items, &after, &data) == Success &&
      data && items == 1 && format == 32) {
    // Xlib hands over format 32 data as an array of long, which is 8 bytes wide on 64-bit Linux,
    // so it is not read as a 32-bit integer.
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

std::optional<::Window> XSession::find_window(const std::string& title, pid_t pid,
                                              std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    for (::Window window : top_levels()) {
      XWindowAttributes attributes;
      // A window without a pid property never equals pid. IsViewable also requires every ancestor
      // to be mapped, so a window in a hidden frame does not count.
      if (title_of(window) == title && pid_of(window) == pid &&
          XGetWindowAttributes(display_, window, &attributes) &&
          attributes.map_state == IsViewable) {
        return window;
      }
    }
    pause();
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

std::vector<std::string> XSession::window_titles(pid_t pid) {
  std::vector<std::string> titles;
  for (::Window window : top_levels()) {
    XWindowAttributes attributes;
    if (pid_of(window) == pid && XGetWindowAttributes(display_, window, &attributes) &&
        attributes.map_state == IsViewable) {
      titles.push_back(title_of(window));
    }
  }
  return titles;
}

bool XSession::wait_until_managed(::Window window, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  // A window manager sets WM_STATE on each client window it takes over, so the property's presence
  // is the sign, whatever its value.
  Atom wm_state = atom(display_, "WM_STATE");
  do {
    // Reset in each round, because a failed request leaves it untouched and must not pass for a
    // match.
    Atom type = None;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window, wm_state, 0, 2, False, wm_state, &type, &format, &items,
                       &after, &data);
    if (data) XFree(data);
    if (type == wm_state) return true;
    pause();
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

ClientSize XSession::client_size(::Window window) {
  // Zeroed first, so a window that has gone reports 0x0.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  return {attributes.width, attributes.height};
}

WindowClass XSession::class_of(::Window window) {
  XClassHint hint{};
  WindowClass found;
  if (XGetClassHint(display_, window, &hint)) {
    if (hint.res_name) found.instance = hint.res_name;
    if (hint.res_class) found.name = hint.res_class;
  }
  // XGetClassHint allocates both strings and leaves them to the caller; found already holds
  // copies.
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return found;
}

void XSession::request_size(::Window window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Sends the request without waiting for it. A window manager may grant another size, so read
  // client_size() for the outcome.
  XFlush(display_);
}

void XSession::close(::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(display_, "WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atom(display_, "WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. It asks that
  // program to close, as a frame's close button does, and the program may take its time or
  // decline.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XSession::minimise(::Window window) {
  // This is a message to the window manager, so one must be running (ensure_window_manager()).
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XFlush(display_);
}

bool XSession::is_viewable(::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<::Window> XSession::active_window() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                         atom(display_, "_NET_ACTIVE_WINDOW"), 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<::Window> active;
  // A property that holds 0, for no active window, comes back as the value 0; a missing property
  // gives nullopt.
  if (data && count == 1 && format == 32) active = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return active;
}

std::vector<std::string> program_environment(const std::string& home) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Every XDG_ variable is dropped, not just the three set below, so no folder of the test's own
    // session reaches the program. DISPLAY is kept, which puts the program on the test's display.
    if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
    env_text.push_back(entry);
  }
  env_text.push_back("HOME=" + home);
  env_text.push_back("XDG_DATA_HOME=" + home + "/data");
  env_text.push_back("XDG_CACHE_HOME=" + home + "/cache");
  env_text.push_back("XDG_CONFIG_HOME=" + home + "/config");
  return env_text;
}

void XSession::press_key(::Window window, const char* key) {
  XRaiseWindow(display_, window);
  // XTest keys go wherever the focus is, like those of a real keyboard, so the focus must have
  // moved before the first key is sent.
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  // "ctrl+shift+r": the modifiers held down in order, then the key.
  std::vector<KeyCode> codes;
  std::string chord = key;
  // For "ctrl+shift+r" start is 0, 5 and 11; the last name ends at 12, the length, and start
  // becomes 13, which ends the loop.
  for (std::size_t start = 0; start <= chord.size();) {
    std::size_t end = chord.find('+', start);
    if (end == std::string::npos) end = chord.size();
    std::string name = chord.substr(start, end - start);
    if (name == "ctrl") name = "Control_L";
    if (name == "shift") name = "Shift_L";
    if (name == "alt") name = "Alt_L";
    // A key code carries no case, so a capital letter needs "shift" in the chord.
    codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(name.c_str())));
    start = end + 1;
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  // Released in reverse order, so the modifiers are still down when the key comes up.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    XTestFakeKeyEvent(display_, *code, False, CurrentTime);
  }
  XSync(display_, False);
}

pid_t spawn_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& home) {
  std::vector<std::string> env_text = program_environment(home);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  // A program name without a slash is looked up in PATH. The child is the caller's to reap, for
  // instance with wait_exit_status().
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    return -1;
  }
  return child;
}

std::optional<int> wait_exit_status(pid_t child, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // Once the time is up the child is killed and reaped, unlike in StandInProgram::wait_exit(),
  // which leaves it running. Either way the pid is used up afterwards, and a timeout of 0 kills at
  // once.
  while (std::chrono::steady_clock::now() < end) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(50ms);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return std::nullopt;
}

}  // namespace vibrel::test
