/*
 * Checks when SitePermissionStore writes answers to disk and what it does with a file too large to
 * read. The fixture holds background work back: run_held_background lets a write happen, and drain
 * then delivers its completion, after which the store may start the next one. finish_writes is the
 * way out at the end of a run and does not wait for held work. Results are mostly read through a
 * second store on the same file, so they show the disk and not the first store's memory.
 */
#include "engine/site_permission_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

namespace fs = std::filesystem;
using platform::SitePermissionKind;

// The third member stays empty for kinds that concern one site; storage access puts the embedding
// site there.
const SitePermissionKey kLocation{"https://myvibrel.com", SitePermissionKind::Location, {}};
const SitePermissionKey kCamera{"https://myvibrel.com", SitePermissionKind::Camera, {}};

// Binary mode keeps the bytes as they are, so contents can be compared exactly.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SitePermissionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("vibrel-site-permission-store-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    platform_.script.hold_background = true;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path file() const { return folder_ / kSitePermissionFileName; }

  // What the next start reads.
  std::optional<SiteAnswer> remembered(const SitePermissionKey& key) {
    // A platform of its own keeps this read from running or adding to the work held on platform_.
    platform::ScriptedPlatform other;
    auto answer = SitePermissionStore::open(other, file()).find(key);
    other.drain();
    return answer;
  }

  platform::ScriptedPlatform platform_;
  fs::path folder_;
};

TEST_F(SitePermissionStoreTest, AnswersAreWrittenInTheBackgroundOneWriteAtATimeNewestLast) {
  auto store = SitePermissionStore::open(platform_, file());
  store.remember(kLocation, SiteAnswer::Allow);
  // The caller did not wait for the disk.
  EXPECT_FALSE(fs::exists(file()));

  // Changes made while a write is under way wait for it, and are not lost.
  store.remember(kCamera, SiteAnswer::Block);
  store.remember(kLocation, SiteAnswer::Block);
  // The write carries the answers as they stood when it was queued: location allowed, camera not
  // yet answered.
  ASSERT_EQ(platform_.run_held_background(), 1);
  EXPECT_EQ(remembered(kLocation), SiteAnswer::Allow);
  EXPECT_EQ(remembered(kCamera), std::nullopt);
  platform_.drain();  // the first write is done: the next one starts
  // The two changes made meanwhile share one write, which holds the newest state of both keys.
  ASSERT_EQ(platform_.run_held_background(), 1);
  EXPECT_EQ(remembered(kLocation), SiteAnswer::Block);
  EXPECT_EQ(remembered(kCamera), SiteAnswer::Block);
  platform_.drain();
  EXPECT_EQ(platform_.run_held_background(), 0);
}

TEST_F(SitePermissionStoreTest, TheEndOfTheRunWritesTheNewestAndNoOlderWriteComesAfter) {
  auto store = SitePermissionStore::open(platform_, file());
  store.remember(kLocation, SiteAnswer::Allow);
  store.remember(kLocation, SiteAnswer::Block);
  // Writes Block at once, while the background write with the older Allow is still held.
  store.finish_writes();
  EXPECT_EQ(remembered(kLocation), SiteAnswer::Block);

  // The write of the older answers runs late, and the one after it too.
  ASSERT_EQ(platform_.run_held_background(), 1);
  EXPECT_EQ(remembered(kLocation), SiteAnswer::Block);
  platform_.drain();
  platform_.run_held_background();
  platform_.drain();
  EXPECT_EQ(remembered(kLocation), SiteAnswer::Block);
}

TEST_F(SitePermissionStoreTest, AnOversizedFileIsKeptAndNotReadAndSaidOnce) {
  struct Case {
    const char* name;
    // False where the file cannot be made here (a system without links).
    bool (*make)(const fs::path& file);
  } cases[] = {
      {"a file of answers past the limit",
       [](const fs::path& file) {
         std::ofstream out(file, std::ios::binary);
         out << R"({"version": 1, "answers": [)";
         std::string entry =
             R"({"origin": "https://myvibrel.com", "kind": "location", "answer": "allow"})";
         // The count covers the entries and their commas alone, so they exceed the limit even
         // without the opening text.
         for (std::size_t size = 0; size <= kSitePermissionFileLimit; size += entry.size() + 1) {
           out << entry << ",";
         }
         // A last entry without a comma completes valid JSON, which leaves the size as the only
         // reason not to read the file.
         out << entry << "]}";
         return true;
       }},
      {"a device that never ends",
       [](const fs::path& file) {
         std::error_code error;
         fs::create_symlink("/dev/zero", file, error);
         return !error;
       }},
  };
  for (const Case& c : cases) {
    // Removes the link itself, not the device it points to.
    fs::remove(file());
    if (!c.make(file())) {
      std::cout << c.name << ": cannot be made here, not checked\n";
      continue;
    }
    // Reading through the link would never end, so an empty text marks that case for the
    // comparison below.
    const std::string before = fs::is_symlink(file()) ? "" : read_file(file());

    ::testing::internal::CaptureStderr();
    auto store = SitePermissionStore::open(platform_, file());
    EXPECT_EQ(store.find(kLocation), std::nullopt) << c.name;
    store.remember(kLocation, SiteAnswer::Block);
    store.remember(kCamera, SiteAnswer::Allow);
    EXPECT_EQ(store.find(kLocation), SiteAnswer::Block) << c.name;
    store.finish_writes();
    EXPECT_EQ(platform_.run_held_background(), 0) << c.name;
    std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find(file().string()), std::string::npos) << c.name << ": " << said;
    // The first line break is also the last character, so exactly one line was printed. The check
    // above has ruled out empty output, for which both sides would be npos.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": said more than once: " << said;
    if (before.empty()) {
      EXPECT_TRUE(fs::is_symlink(file())) << c.name;
    } else {
      EXPECT_EQ(read_file(file()), before) << c.name;
    }
  }
}

TEST_F(SitePermissionStoreTest, AFileJustWithinTheLimitIsRead) {
  std::string text =
      R"({"version": 1, "answers": [)"
      R"({"origin": "https://myvibrel.com", "kind": "location", "answer": "block"}]})";
  // Trailing spaces are valid JSON, so the file has exactly the limit's size and still parses: the
  // limit itself is allowed.
  text.resize(kSitePermissionFileLimit, ' ');
  std::ofstream(file(), std::ios::binary) << text;
  EXPECT_EQ(remembered(kLocation), SiteAnswer::Block);
}

}  // namespace
}  // namespace vibrel
