/*
 * Sends a stack-built header and then the message straight to the standard error descriptor, past
 * stdio's buffers, before failing fast.
 */
#include "fatal_stop.h"

#include <unistd.h>

#include <cstdio>

#include "platform/system/fail_fast.h"
#include "platform/system/thread_name.h"

namespace vibrel {
namespace {

void write_all(const char* data, std::size_t size) noexcept {
  while (size > 0) {
    // One call may accept only part of the data, so the loop resumes after the bytes taken.
    ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void fatal_stop(std::string_view message, std::source_location place) noexcept {
  // Formatted without allocating: this also reports running out of memory.
  char thread[64];
  platform::copy_current_thread_name(thread, sizeof thread);
  char head[512];
  int n = std::snprintf(head, sizeof head, "thread '%s' stopped at %s:%u:\n", thread,
                        place.file_name(), static_cast<unsigned>(place.line()));
  // snprintf returns the untruncated length, so a result of 600 is cut to the 511 characters head
  // holds before its null.
  if (n > 0) write_all(head, static_cast<std::size_t>(n) < sizeof head ? n : sizeof head - 1);
  write_all(message.data(), message.size());
  write_all("\n", 1);
  platform::fail_fast();
}

}  // namespace vibrel
