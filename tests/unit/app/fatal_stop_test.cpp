// The last-resort reports: they must name the thread and say what happened,
// even when memory or the stack has run out.

#include "fatal_stop.h"

#include <gtest/gtest.h>

#include <new>

#include "app/output_matches.h"
#include "platform/os_thread.h"
#include "platform/system/stack_overflow_reporter.h"

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer an impossible allocation must come back as null, as
// it does from the C library, so that the program's own report is what shows.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace vibrel {
namespace {

TEST(FatalStop, WritesThreadPlaceAndMessageThenAborts) {
  EXPECT_DEATH(fatal_stop("something broke"),
               output_matches(
                   "^thread 'main' stopped at .*fatal_stop_test.cpp:[0-9]+:\nsomething broke\n$"));
}

TEST(FatalStop, NamesAThreadStartedWithAName) {
  EXPECT_DEATH(
      {
        auto thread = platform::start_os_thread("worker-7", 256 * 1024, [] { fatal_stop("late"); });
        (*thread)->join();
      },
      output_matches("thread 'worker-7' stopped at .*\nlate\n"));
}

TEST(FatalStop, ReportsAFailedAllocationWithItsSize) {
  // More than any machine can give; the replaced allocation functions stop the
  // process instead of returning null or throwing.
  EXPECT_DEATH(
      {
        void* p = ::operator new (std::size_t{1} << 62);
        ::operator delete(p);
      },
      output_matches("memory allocation of 4611686018427387904 bytes failed"));
}

int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[0];
}

TEST(FatalStop, ReportsAStackOverflowOnTheMainThread) {
  EXPECT_DEATH(
      {
        platform::install_stack_overflow_reporter();
        recurse(0);
      },
      output_matches("thread 'main' has overflowed its stack"));
}

}  // namespace
}  // namespace vibrel
