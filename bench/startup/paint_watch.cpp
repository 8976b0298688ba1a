/*
 * Times a program's first paint by polling the X server from outside the program. The wait loop
 * first looks among the root window's children for one that belongs to the process, keeps it once
 * found, and then samples one pixel of it until the colour matches. Both steps report failure as
 * an empty optional, which the loop takes as "not yet" and tries again until the deadline.
 */
#include "paint_watch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <thread>

namespace vibrel::bench {
namespace {

// Smaller windows are the toolkit's hidden helpers, not the program's window.
constexpr int kMinimumSide = 100;

// A window may go between two requests; that is no error here.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

PaintWatch::PaintWatch() {
  // The handler holds for the whole process and is set before any request, because Xlib's default
  // one exits the program on an error such as BadWindow.
  XSetErrorHandler(ignore_x_errors);
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
  pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
}

PaintWatch::~PaintWatch() { XCloseDisplay(display_); }

std::optional<::Window> PaintWatch::window_of(pid_t pid) {
  ::Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    return std::nullopt;
  }
  std::optional<::Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Xlib hands back format 32 data as an array of longs, even where a long has 64 bits, hence
    // the read through unsigned long.
    bool ours = XGetWindowProperty(display_, children[i], pid_atom_, 0, 1, False, XA_CARDINAL,
                                   &type, &format, &items, &after, &data) == Success &&
                data && items == 1 && format == 32 &&
                static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data) XFree(data);
    XWindowAttributes attributes;
    if (ours && XGetWindowAttributes(display_, children[i], &attributes) &&
        attributes.map_state == IsViewable && attributes.width >= kMinimumSide &&
        attributes.height >= kMinimumSide) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

std::optional<std::uint32_t> PaintWatch::centre_pixel(::Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
  XImage* image = XGetImage(display_, window, attributes.width / 2, attributes.height / 2, 1, 1,
                            AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  // Keeps the low 24 bits, so 0xff336699 compares equal to 0x336699.
  auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return pixel;
}

std::optional<PaintWatch::Moments> PaintWatch::wait_for_colour(pid_t pid, std::uint32_t colour,
                                                               std::chrono::milliseconds interval,
                                                               std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::optional<::Window> window;
  Moments moments;
  while (std::chrono::steady_clock::now() < end) {
    // The search stops at the first hit, so the shown time is set once, at most about one polling
    // round late.
    if (!window && (window = window_of(pid))) moments.shown = std::chrono::steady_clock::now();
    // An empty optional never equals a colour, so a failed read just leads to another round.
    if (window && centre_pixel(*window) == colour) {
      moments.painted = std::chrono::steady_clock::now();
      return moments;
    }
    std::this_thread::sleep_for(interval);
  }
  return std::nullopt;
}

}  // namespace vibrel::bench
