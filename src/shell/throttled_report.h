#pragma once
// A diagnostic line for something that may happen in floods: the first time
// is written at once, later ones at most once a second, each line saying how
// many times it stands for. What is still unwritten when the report ends is
// written then, so the counts always add up.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vibrel {

// Receives one line of text, without its line end.
using DiagnosticSink = std::function<void(std::string_view line)>;

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

class ThrottledReport {
 public:
  static constexpr std::chrono::seconds kInterval{1};

  // Lines read `what` + ": " + count.
  ThrottledReport(std::string what, DiagnosticSink sink,
                  SteadyClock clock = std::chrono::steady_clock::now);
  ~ThrottledReport();
  ThrottledReport(const ThrottledReport&) = delete;
  ThrottledReport& operator=(const ThrottledReport&) = delete;

  // Counts one more time; writes the line when it is due.
  void note();

 private:
  void write();

  std::string what_;
  DiagnosticSink sink_;
  SteadyClock clock_;
  std::uint64_t unwritten_ = 0;
  bool written_before_ = false;
  std::chrono::steady_clock::time_point last_written_{};
};

}  // namespace vibrel
