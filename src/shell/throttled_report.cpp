#include "shell/throttled_report.h"

#include <utility>

namespace vibrel {

ThrottledReport::ThrottledReport(std::string what, DiagnosticSink sink, SteadyClock clock)
    : what_(std::move(what)), sink_(std::move(sink)), clock_(std::move(clock)) {}

ThrottledReport::~ThrottledReport() {
  try {
    if (unwritten_ > 0) write();
  } catch (...) {
    // Nowhere left to say it.
  }
}

void ThrottledReport::note() {
  ++unwritten_;
  const auto now = clock_();
  if (written_before_ && now - last_written_ < kInterval) return;
  last_written_ = now;
  written_before_ = true;
  write();
}

void ThrottledReport::write() {
  // Counted as written even when the sink fails: a sink that throws must not
  // be asked again for every message that follows.
  const std::uint64_t count = std::exchange(unwritten_, 0);
  sink_(what_ + ": " + std::to_string(count));
}

}  // namespace vibrel
