#include "platform/system/folder_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace vibrel::platform {
namespace {

namespace fs = std::filesystem;

// flock holds per open file, so a second lock from this same process stands
// for a second process here.
TEST(FolderLock, OneHolderAtATimeUntilItLetsGo) {
  fs::path folder = fs::temp_directory_path() / ("vibrel-lock-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  auto first = lock_local_folder(folder);
  ASSERT_TRUE(first.has_value()) << first.error().description;
  auto second = lock_local_folder(folder);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().failure, FolderLockFailure::InUse);
  EXPECT_NE(second.error().description.find(kFolderLockFileName), std::string::npos);

  first->reset();
  auto third = lock_local_folder(folder);
  EXPECT_TRUE(third.has_value());
  third->reset();

  auto missing = lock_local_folder(folder / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().failure, FolderLockFailure::Unavailable);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vibrel::platform
