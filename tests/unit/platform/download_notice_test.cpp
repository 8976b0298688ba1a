/*
 * Checks the one line of text that a notice builds up as downloads end. saved() and failed() add
 * to the same notice until closed() empties it, and text() names a single file but only counts
 * several. The reason given to failed() comes from download_failure_reason(), which turns the
 * engine's message into the words shown.
 */
#include "platform/download_notice.h"

#include <gtest/gtest.h>

namespace vibrel::platform {
namespace {

TEST(DownloadNotice, NamesOneFileAndItsFolderOrCountsSeveral) {
  DownloadNotice notice;
  EXPECT_TRUE(notice.empty());
  notice.saved("/home/ann/Downloads/quarterly-report.pdf");
  EXPECT_EQ(notice.text(), "Saved quarterly-report.pdf to Downloads");
  notice.saved("/home/ann/Downloads/a.txt");
  notice.saved("/home/ann/Downloads/b.txt");
  // The count takes in the file named before: one and two more make 3.
  EXPECT_EQ(notice.text(), "3 files saved to Downloads");
  EXPECT_EQ(notice.saved_paths(),
            (std::vector<std::string>{"/home/ann/Downloads/quarterly-report.pdf",
                                      "/home/ann/Downloads/a.txt", "/home/ann/Downloads/b.txt"}));

  // Once the bar has gone, the next download is a notice of its own.
  notice.closed();
  EXPECT_TRUE(notice.empty());
  notice.saved("/home/ann/Downloads/c.txt");
  EXPECT_EQ(notice.text(), "Saved c.txt to Downloads");
}

TEST(DownloadNotice, SaysWhatFailedAndWhyBesideWhatWasSaved) {
  DownloadNotice notice;
  notice.failed("/home/ann/Downloads/quarterly-report.pdf",
                download_failure_reason(true, "Error writing to file: No space left on device"));
  EXPECT_EQ(notice.text(), "Could not save quarterly-report.pdf: disk full");
  EXPECT_TRUE(notice.saved_paths().empty());

  notice.saved("/home/ann/Downloads/a.txt");
  EXPECT_EQ(notice.text(),
            "Saved a.txt to Downloads. Could not save quarterly-report.pdf: disk full");
  // With two failures the file names give way to a count and only the later reason is shown, so
  // "disk full" is gone from the text.
  notice.failed("/home/ann/Downloads/b.txt", download_failure_reason(false, "Permission denied"));
  EXPECT_EQ(notice.text(), "Saved a.txt to Downloads. Could not save 2 files: Permission denied");
}

TEST(DownloadNotice, AFailureTheEngineGivesNoWordsForStillSaysSo) {
  EXPECT_EQ(download_failure_reason(false, ""), "the download failed");
}

}  // namespace
}  // namespace vibrel::platform
