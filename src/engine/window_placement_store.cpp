#include "engine/window_placement_store.h"

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/system/replace_file.h"
#include "platform/utf8_path.h"

namespace vibrel {
namespace {

using platform::WindowPlacement;

constexpr int kFormatVersion = 1;
// Beyond any desktop: a file saying more was not written from a real window.
constexpr double kLargestExtent = 100000;

std::string serialize(const WindowPlacement& placement) {
  nlohmann::json document = {{"version", kFormatVersion},
                             {"width", placement.inner_size.width},
                             {"height", placement.inner_size.height},
                             {"maximized", placement.maximized}};
  if (placement.position) {
    document["x"] = placement.position->x;
    document["y"] = placement.position->y;
  }
  return document.dump(2) + "\n";
}

std::optional<double> number_field(const nlohmann::json& document, const char* name, double low,
                                   double high) {
  auto it = document.find(name);
  if (it == document.end() || !it->is_number()) return std::nullopt;
  double value = it->get<double>();
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

// None when the text is not a placement this program wrote.
std::optional<WindowPlacement> parse(const std::string& text) {
  nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer()) return std::nullopt;
  auto width = number_field(document, "width", 1, kLargestExtent);
  auto height = number_field(document, "height", 1, kLargestExtent);
  if (!width || !height) return std::nullopt;
  WindowPlacement placement{{*width, *height}, std::nullopt, false};
  bool has_x = document.contains("x"), has_y = document.contains("y");
  if (has_x || has_y) {
    auto x = number_field(document, "x", -kLargestExtent, kLargestExtent);
    auto y = number_field(document, "y", -kLargestExtent, kLargestExtent);
    if (!x || !y) return std::nullopt;
    placement.position = platform::WindowPosition{*x, *y};
  }
  if (auto maximized = document.find("maximized"); maximized != document.end()) {
    if (!maximized->is_boolean()) return std::nullopt;
    placement.maximized = maximized->get<bool>();
  }
  return placement;
}

struct ReadResult {
  std::optional<WindowPlacement> placement;
  bool leave_file = false;  // not ours to replace
};

// Says on standard error why a file that is there is not used.
ReadResult read_placement(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) return {};
  std::string text;
  bool readable = false;
  try {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      // Past the limit it stops reading: the file may be huge, or a device
      // that never ends.
      text.resize(kWindowPlacementFileLimit + 1);
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      readable = !in.bad();
      text.resize(static_cast<std::size_t>(in.gcount()));
    }
  } catch (const std::exception&) {
    readable = false;  // the stream's buffer throws where a read fails
  }
  std::string where = platform::path_to_utf8(file);
  if (readable && text.size() > kWindowPlacementFileLimit) {
    std::fprintf(stderr,
                 "Vibrel: the remembered window placement in %s is not read: the file is larger "
                 "than %zu bytes. The window opens at its first size and its placement is not "
                 "kept this run. Move the file away to start afresh.\n",
                 where.c_str(), kWindowPlacementFileLimit);
    return {std::nullopt, true};
  }
  auto placement = readable ? parse(text) : std::nullopt;
  if (!placement) {
    std::fprintf(stderr,
                 "Vibrel: the remembered window placement in %s is not read: it is not a "
                 "placement Vibrel wrote. The window opens at its first size.\n",
                 where.c_str());
  }
  return {placement, false};
}

enum class ReadStage { NotStarted, Reading, Done };

}  // namespace

struct WindowPlacementStore::State {
  // Where the placement is written; none when it is kept in memory only.
  platform::Platform* platform = nullptr;
  std::filesystem::path file;

  // The read of the file, by the background or by the first to need it.
  std::mutex read_mutex;
  std::condition_variable read_done;
  ReadStage stage = ReadStage::NotStarted;
  ReadResult read;

  // Main thread only.
  bool settled = false;
  std::optional<WindowPlacement> placement;
  std::uint64_t changes = 0;
  bool writing = false;
  bool again = false;

  // Held for each write of the file, and guards `written`: the count of
  // changes the file holds. A write never replaces a newer placement.
  std::mutex file_mutex;
  std::uint64_t written = 0;
};

namespace {

using State = std::shared_ptr<WindowPlacementStore::State>;

// Whoever comes first reads; a later caller waits for that read to end.
void read_once(WindowPlacementStore::State& state) {
  std::unique_lock lock(state.read_mutex);
  if (state.stage == ReadStage::Reading) {
    state.read_done.wait(lock, [&] { return state.stage == ReadStage::Done; });
  }
  if (state.stage == ReadStage::Done) return;
  state.stage = ReadStage::Reading;
  lock.unlock();
  ReadResult read = read_placement(state.file);
  lock.lock();
  state.read = std::move(read);
  state.stage = ReadStage::Done;
  state.read_done.notify_all();
}

void write_if_newer(WindowPlacementStore::State& state, const WindowPlacement& placement,
                    std::uint64_t change) {
  std::lock_guard lock(state.file_mutex);
  if (state.written >= change) return;
  if (platform::replace_file(state.file, serialize(placement))) state.written = change;
}

// One write at a time; a change made meanwhile is written by the next.
void start_write(const State& state) {
  if (!state->placement) return;
  state->writing = true;
  state->again = false;
  platform::run_in_background(
      *state->platform,
      [state, placement = *state->placement, change = state->changes] {
        write_if_newer(*state, placement, change);
        return true;
      },
      [state](bool) {
        state->writing = false;
        if (state->again) start_write(state);
      });
}

}  // namespace

WindowPlacementStore::WindowPlacementStore() : state_(std::make_shared<State>()) {
  state_->stage = ReadStage::Done;
}

WindowPlacementStore::~WindowPlacementStore() = default;

std::shared_ptr<WindowPlacementStore> WindowPlacementStore::open(platform::Platform& platform,
                                                                 std::filesystem::path file) {
  auto store = std::make_shared<WindowPlacementStore>();
  std::shared_ptr<State> state = store->state_;
  state->platform = &platform;
  state->file = std::move(file);
  state->stage = ReadStage::NotStarted;
  platform.run_in_background([state] { read_once(*state); });
  return store;
}

void WindowPlacementStore::settle() {
  if (state_->settled) return;
  read_once(*state_);
  state_->settled = true;
  std::lock_guard lock(state_->read_mutex);
  if (!state_->placement) state_->placement = state_->read.placement;
  // Someone else's file: kept for whoever wants to look at it.
  if (state_->read.leave_file) state_->platform = nullptr;
}

std::optional<platform::WindowPlacement> WindowPlacementStore::remembered() {
  settle();
  return state_->placement;
}

void WindowPlacementStore::remember(const platform::WindowPlacementChange& change) {
  settle();
  std::optional<WindowPlacement> next = state_->placement;
  switch (change.state) {
    case platform::WindowState::FullScreen:
      return;
    case platform::WindowState::Maximized:
      // Restoring goes back to the normal placement; with none known yet,
      // the window's present size stands in for it.
      if (!next) next = WindowPlacement{change.inner_size, std::nullopt, false};
      next->maximized = true;
      break;
    case platform::WindowState::Normal:
      next = WindowPlacement{change.inner_size, change.position, false};
      break;
  }
  if (next == state_->placement) return;
  state_->placement = next;
  ++state_->changes;
  write_later();
}

void WindowPlacementStore::write_later() {
  if (!state_->platform || timer_) return;
  timer_ = state_->platform->start_timer(kWindowPlacementWriteDelay, [this] {
    timer_.reset();
    if (state_->writing) {
      state_->again = true;
    } else {
      start_write(state_);
    }
  });
}

void WindowPlacementStore::finish_writes() {
  if (state_->platform && state_->placement) {
    write_if_newer(*state_, *state_->placement, state_->changes);
  }
}

}  // namespace vibrel
