#pragma once
// Where the main window was and how big, kept in a file in the profile folder
// so that the next start opens it the same way. The file is read in the
// background from the moment the profile is claimed, and replaced whole, in
// the background, a moment after the window last moved; a missing, corrupt or
// oversized file counts as nothing remembered (first-run placement).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "platform/window_placement.h"

namespace vibrel {

// The file's name in the profile folder.
inline constexpr char kWindowPlacementFileName[] = "window-placement.json";
// The file this program writes is a few dozen bytes; a larger one is not
// read, and left as it is.
inline constexpr std::size_t kWindowPlacementFileLimit = 4096;
// A window being dragged or resized reports many changes in a row; the file
// is written once they have paused this long.
inline constexpr std::chrono::milliseconds kWindowPlacementWriteDelay{500};

// Used on the main thread only, except for the read started by open().
class WindowPlacementStore {
 public:
  // Kept in memory only.
  WindowPlacementStore();
  WindowPlacementStore(const WindowPlacementStore&) = delete;
  WindowPlacementStore& operator=(const WindowPlacementStore&) = delete;
  ~WindowPlacementStore();

  // Starts reading `file` on `platform`'s background workers.
  static std::shared_ptr<WindowPlacementStore> open(platform::Platform& platform,
                                                    std::filesystem::path file);

  // The placement the window had when it last changed: this run's, else the
  // one read from the file. Reads the file itself when the background has not
  // begun to, and waits for a read under way (a few dozen bytes).
  std::optional<platform::WindowPlacement> remembered();

  // Takes a window's report. Full screen is not remembered; a maximised
  // window keeps the normal size and position it had before.
  void remember(const platform::WindowPlacementChange& change);

  // Blocks until the file holds the newest placement (or writing it has
  // failed). For the end of the run, when the background is not waited for.
  void finish_writes();

  // What the store shares with its read and writes under way.
  struct State;

 private:
  void settle();
  void write_later();

  std::shared_ptr<State> state_;
  std::unique_ptr<platform::Timer> timer_;
};

}  // namespace vibrel
