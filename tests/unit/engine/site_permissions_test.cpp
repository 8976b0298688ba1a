/*
 * Checks how SitePermissions turns a page's requests into prompts, immediate answers and refusals.
 * A test sends a request through ask with a Responder, which is answered at once, shown a prompt,
 * or left waiting behind the prompt on screen. Calling choose plays the user: it settles that
 * request and those waiting for the same thing, and Allow or Block normally goes into the
 * SitePermissionStore. A dismissal lasts until page_changed, which also refuses what still waits.
 * Remembered answers outlast the page and, through start, a restart.
 */
#include "engine/site_permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/site_permission_store.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

namespace fs = std::filesystem;
using platform::PromptChoice;
using platform::SitePermissionKind;
using platform::SitePermissionState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kDashboard[] = "https://myvibrel.com/dashboard";
constexpr char kService[] = "https://myvibrel.com";

// One request as the engine would hold it: what it was answered, and the
// prompt it was asked to show, with the user's choice still to come.
struct Responder : platform::SitePermissionResponder {
  // Keeps the first answer, so a later call cannot hide how the request was really settled.
  void answer(bool allow) override {
    if (!answered) answered = allow;
  }
  // Leaves the request open: the message is recorded and the callback kept, and nothing is
  // answered until the test calls choose.
  void ask(platform::SitePermissionPrompt prompt,
           std::function<void(PromptChoice)> chosen) override {
    shown.push_back(prompt.message);
    choose = std::move(chosen);
  }
  void withdraw() override { withdrawn = true; }
  // Empty while the request waits, false once refused. EXPECT_FALSE(answered) therefore means no
  // answer yet, while EXPECT_EQ(answered, false) means a refusal.
  std::optional<bool> answered;
  std::vector<std::string> shown;
  // Empty until a prompt has been shown. Calling an empty std::function throws, so tests that may
  // get no prompt check it first.
  std::function<void(PromptChoice)> choose;
  bool withdrawn = false;
};

// `origin` is the asking frame's, as the backend names it.
std::shared_ptr<Responder> ask(SitePermissions& permissions, std::vector<SitePermissionKind> kinds,
                               std::string origin = kService) {
  // Shared between the request and the test, which can still look at it after SitePermissions has
  // let go of the request.
  auto responder = std::make_shared<Responder>();
  platform::SitePermissionRequest request;
  request.page_uri = kDashboard;
  request.asking_origin = std::move(origin);
  request.kinds = std::move(kinds);
  request.responder = responder;
  permissions.request(std::move(request));
  return responder;
}

class SitePermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("vibrel-site-permissions-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // Drained before the folder is removed, so that work still queued on the platform does not run
  // against a missing folder.
  void TearDown() override {
    platform_.drain();
    fs::remove_all(folder_);
  }

  fs::path file() const { return folder_ / kSitePermissionFileName; }

  // A fresh start: the answers as the last run left the file.
  std::shared_ptr<SitePermissions> start() {
    // The previous store must put its answers on disk before the file is opened again, or the new
    // one could start from older answers.
    if (store_) store_->finish_writes();
    // The test keeps its own reference to the store, to look up what was remembered behind the
    // back of SitePermissions.
    store_ = std::make_shared<SitePermissionStore>(SitePermissionStore::open(platform_, file()));
    return std::make_shared<SitePermissions>(store_, [this] { ++notification_changes_; });
  }

  platform::ScriptedPlatform platform_;
  fs::path folder_;
  std::shared_ptr<SitePermissionStore> store_;
  // Counts the callback given to SitePermissions, which is how the engine would hear that a
  // notification answer changed.
  int notification_changes_ = 0;
};

TEST_F(SitePermissionsTest, AllowAndBlockAreRememberedAcrossARestart) {
  auto first = start();
  auto notifications = ask(*first, {SitePermissionKind::Notifications});
  ASSERT_THAT(notifications->shown, ElementsAre("myvibrel.com wants to show notifications"));
  EXPECT_FALSE(notifications->answered);
  notifications->choose(PromptChoice::Allow);
  EXPECT_EQ(notifications->answered, true);
  EXPECT_EQ(notification_changes_, 1);

  auto location = ask(*first, {SitePermissionKind::Location});
  ASSERT_THAT(location->shown, ElementsAre("myvibrel.com wants to know your location"));
  location->choose(PromptChoice::Block);
  EXPECT_EQ(location->answered, false);

  // A new store and a new SitePermissions know only what the file holds, so both answers below
  // come from disk without a prompt.
  auto again = start();
  auto notifications_again = ask(*again, {SitePermissionKind::Notifications});
  auto location_again = ask(*again, {SitePermissionKind::Location});
  EXPECT_THAT(notifications_again->shown, IsEmpty());
  EXPECT_THAT(location_again->shown, IsEmpty());
  EXPECT_EQ(notifications_again->answered, true);
  EXPECT_EQ(location_again->answered, false);
  // Allowed origins come first, blocked ones second. The blocked location request adds nothing,
  // since only notification answers belong here.
  EXPECT_EQ(store_->notification_permissions(),
            (platform::NotificationPermissions{{kService}, {}}));
}

TEST_F(SitePermissionsTest, DismissRefusesUntilThePageChangesAndIsNotRemembered) {
  auto permissions = start();
  auto first = ask(*permissions, {SitePermissionKind::Camera});
  first->choose(PromptChoice::Dismiss);
  EXPECT_EQ(first->answered, false);
  // Asking again, alone or with another kind, gets no second prompt.
  for (auto kinds : {std::vector{SitePermissionKind::Camera},
                     std::vector{SitePermissionKind::Camera, SitePermissionKind::Microphone}}) {
    auto again = ask(*permissions, kinds);
    EXPECT_THAT(again->shown, IsEmpty());
    EXPECT_EQ(again->answered, false);
  }
  auto other_kind = ask(*permissions, {SitePermissionKind::Microphone});
  EXPECT_THAT(other_kind->shown, ElementsAre("myvibrel.com wants to use your microphone"));
  other_kind->choose(PromptChoice::Dismiss);

  permissions->page_changed();
  auto next_page = ask(*permissions, {SitePermissionKind::Camera});
  EXPECT_THAT(next_page->shown, ElementsAre("myvibrel.com wants to use your camera"));
  // Two dismissals and a page change have caused no write at all, so the file was never created.
  EXPECT_FALSE(fs::exists(file()));
}

// Sixty framed sites that ask again after each refusal: the user sees a few
// prompts, and the page's own request still gets through.
TEST_F(SitePermissionsTest, FramedSitesAskingOverAndOverGetAFewPromptsPerPage) {
  auto permissions = start();
  std::vector<std::shared_ptr<Responder>> all;
  // Each call adds sixty new requests, one for each framed site, on top of those already recorded.
  auto ask_all = [&] {
    for (int i = 0; i < 60; ++i) {
      all.push_back(ask(*permissions, {SitePermissionKind::Location},
                        "https://site" + std::to_string(i) + ".test"));
    }
  };
  auto prompts = [&] {
    std::size_t n = 0;
    for (auto& r : all) n += r->shown.size();
    return n;
  };
  // Finds the prompt that waits for the user: shown, but not yet answered. Requests refused
  // without a prompt have no callback and are passed over.
  auto on_screen = [&]() -> Responder* {
    for (auto& r : all) {
      if (r->choose && !r->answered) return r.get();
    }
    return nullptr;
  };

  ask_all();
  // Asks after all sixty frames, when the places for waiting sites are already taken, and must get
  // its prompt nevertheless.
  auto own = ask(*permissions, {SitePermissionKind::Notifications});
  all.push_back(own);
  // Each refusal is followed by every site asking again.
  for (int round = 0; round < 100 && on_screen(); ++round) {
    on_screen()->choose(PromptChoice::Dismiss);
    ask_all();
  }
  EXPECT_EQ(on_screen(), nullptr);
  // The frames get kMaxWaitingSites prompts between them, however often they ask, and the page's
  // own request adds one.
  EXPECT_EQ(prompts(), kMaxWaitingSites + 1);
  EXPECT_THAT(own->shown, ElementsAre("myvibrel.com wants to show notifications"));

  // A new page starts over.
  permissions->page_changed();
  ask_all();
  // Only one more than before: the new page allows prompts again, but one is on screen at a time
  // and nobody has answered it.
  EXPECT_EQ(prompts(), kMaxWaitingSites + 2);
}

TEST_F(SitePermissionsTest, ANewPageWithdrawsWhatWaitsUnansweredAndUnremembered) {
  auto permissions = start();
  // Three states at once: the first request is on screen, the second asks for the same thing and
  // joins it, the third waits for its turn.
  auto shown = ask(*permissions, {SitePermissionKind::Location}, "https://frame.test");
  auto joined = ask(*permissions, {SitePermissionKind::Location}, "https://frame.test");
  auto queued = ask(*permissions, {SitePermissionKind::Notifications});
  ASSERT_TRUE(shown->choose);

  permissions->page_changed();
  EXPECT_TRUE(shown->withdrawn);
  // All three are refused so that the page is not left waiting, although the user decided nothing.
  // The store must therefore not keep these refusals.
  for (auto& r : {shown, joined, queued}) EXPECT_EQ(r->answered, false);
  EXPECT_THAT(queued->shown, IsEmpty());

  // The new page's prompt is not answered by a choice the old one receives late.
  auto next = ask(*permissions, {SitePermissionKind::Location}, "https://frame.test");
  ASSERT_THAT(next->shown, ElementsAre("frame.test wants to know your location"));
  // Uses the callback of the withdrawn prompt. The new request is for the same site and kind, so
  // matching by those alone would wrongly settle it.
  shown->choose(PromptChoice::Allow);
  EXPECT_FALSE(next->answered);
  EXPECT_EQ(store_->find({"https://frame.test", SitePermissionKind::Location, {}}), std::nullopt);
  EXPECT_FALSE(fs::exists(file()));
  // The late choice has not used up the new prompt either: its own callback still settles it.
  next->choose(PromptChoice::Block);
  EXPECT_EQ(next->answered, false);
}

TEST_F(SitePermissionsTest, AnswersArePerOriginAndKind) {
  auto permissions = start();
  ask(*permissions, {SitePermissionKind::Notifications})->choose(PromptChoice::Allow);
  struct Case {
    std::string origin;
    SitePermissionKind kind;
    bool prompted;
  } cases[] = {
      {"https://myvibrel.com:443", SitePermissionKind::Notifications, false},
      {"https://www.myvibrel.com", SitePermissionKind::Notifications, true},
      {"https://myvibrel.com:8443", SitePermissionKind::Notifications, true},
      {"http://myvibrel.com", SitePermissionKind::Notifications, true},
      {kService, SitePermissionKind::Location, true},
  };
  for (const Case& c : cases) {
    auto responder = ask(*permissions, {c.kind}, c.origin);
    EXPECT_EQ(!responder->shown.empty(), c.prompted) << c.origin;
    // Frees the screen, as the next case's prompt would otherwise wait behind this one and look as
    // if it had not been shown.
    if (responder->choose) responder->choose(PromptChoice::Dismiss);
  }
}

TEST_F(SitePermissionsTest, AFrameThatAsksIsNamedAndRememberedAsItself) {
  struct Case {
    const char* origin;
    const char* prompt;  // none: refused without one
  };
  const Case cases[] = {
      {"https://meet.example:8443", "meet.example:8443 wants to use your camera"},
      {kService, "myvibrel.com wants to use your camera"},
      {"", nullptr},      // the backend cannot tell which frame asks
      {"null", nullptr},  // opaque: a data: document, a sandboxed frame
      {"vibrel://localhost", nullptr},
      {"not an origin", nullptr},
  };
  auto permissions = start();
  for (const Case& c : cases) {
    auto responder = ask(*permissions, {SitePermissionKind::Camera}, c.origin);
    // These origins cannot be named to the user as a web site, so the request is refused at once
    // instead of being put down to the page around the frame.
    if (!c.prompt) {
      EXPECT_THAT(responder->shown, IsEmpty()) << c.origin;
      EXPECT_EQ(responder->answered, false) << c.origin;
      continue;
    }
    EXPECT_THAT(responder->shown, ElementsAre(c.prompt)) << c.origin;
    if (responder->choose) responder->choose(PromptChoice::Dismiss);
    // Clears the dismissal just made. Without it the request for meet.example:8443 after the loop
    // would be refused without a prompt.
    permissions->page_changed();
  }

  auto frame = ask(*permissions, {SitePermissionKind::Camera}, "https://meet.example:8443");
  frame->choose(PromptChoice::Allow);
  EXPECT_EQ(store_->find({"https://meet.example:8443", SitePermissionKind::Camera, {}}),
            SiteAnswer::Allow);
  // The page's address was the same for the frame's request, yet its own site gains nothing from
  // the answer given to the frame.
  EXPECT_EQ(store_->find({kService, SitePermissionKind::Camera, {}}), std::nullopt);
}

TEST_F(SitePermissionsTest, AFloodGetsOnePromptAtATimeWithRepeatsMerged) {
  auto permissions = start();
  std::vector<std::shared_ptr<Responder>> notifications, locations;
  // A hundred requests, but only two different things to ask, taking turns so that repeats arrive
  // while the other kind waits.
  for (int i = 0; i < 50; ++i) {
    notifications.push_back(ask(*permissions, {SitePermissionKind::Notifications}));
    locations.push_back(ask(*permissions, {SitePermissionKind::Location}));
  }
  int prompts = 0;
  for (auto& r : notifications) prompts += static_cast<int>(r->shown.size());
  for (auto& r : locations) prompts += static_cast<int>(r->shown.size());
  EXPECT_EQ(prompts, 1);
  ASSERT_TRUE(notifications[0]->choose);

  notifications[0]->choose(PromptChoice::Block);
  // One choice settles all fifty requests merged into the prompt, though only the first of them
  // was shown.
  for (auto& r : notifications) EXPECT_EQ(r->answered, false);
  for (auto& r : locations) EXPECT_FALSE(r->answered);
  // Only now the next prompt, shown by the first of its merged requests.
  ASSERT_THAT(locations[0]->shown, ElementsAre("myvibrel.com wants to know your location"));
  locations[0]->choose(PromptChoice::Allow);
  for (auto& r : locations) EXPECT_EQ(r->answered, true);
}

TEST_F(SitePermissionsTest, AnAnswerSettlesWhatWaitsForTheSameThing) {
  auto permissions = start();
  auto camera_and_microphone =
      ask(*permissions, {SitePermissionKind::Camera, SitePermissionKind::Microphone});
  // Waits without a prompt of its own, because the pair on screen already covers the camera.
  auto camera = ask(*permissions, {SitePermissionKind::Camera});
  EXPECT_THAT(camera_and_microphone->shown,
              ElementsAre("myvibrel.com wants to use your camera and microphone"));
  camera_and_microphone->choose(PromptChoice::Allow);
  EXPECT_EQ(camera->answered, true);
  EXPECT_THAT(camera->shown, IsEmpty());
  // Both kinds are kept one by one; a block of either refuses the pair.
  auto microphone = ask(*permissions, {SitePermissionKind::Microphone});
  // Asked after the prompt is gone, so the answer comes from what was remembered for the
  // microphone alone, not from joining the pair.
  EXPECT_EQ(microphone->answered, true);
}

TEST_F(SitePermissionsTest, TheUserChangesOrForgetsARememberedAnswer) {
  auto permissions = start();
  ask(*permissions, {SitePermissionKind::Location}, "https://frame.test")
      ->choose(PromptChoice::Allow);
  ask(*permissions, {SitePermissionKind::Notifications})->choose(PromptChoice::Block);
  auto kept = permissions->remembered_answers();
  ASSERT_EQ(kept.size(), 2u);
  // The list names the site without its scheme and the kind in words; the id is what
  // change_remembered takes.
  EXPECT_EQ(kept[0].site + " " + kept[0].subject, "frame.test Location");
  EXPECT_TRUE(kept[0].allowed);
  EXPECT_EQ(kept[1].site + " " + kept[1].subject, "myvibrel.com Notifications");
  EXPECT_FALSE(kept[1].allowed);

  permissions->change_remembered(kept[0].id, platform::RememberedChange::Forget);
  permissions->change_remembered(kept[1].id, platform::RememberedChange::Allow);
  // Nothing is remembered for this origin any more, so the id matches no answer and must not
  // create one. Below, the frame is prompted again and one answer is left.
  permissions->change_remembered("https://frame.test\n0\n", platform::RememberedChange::Allow);
  // One change comes from the Block chosen in the prompt, the other from turning it into Allow.
  // Forgetting a location answer does not count.
  EXPECT_EQ(notification_changes_, 2);  // the engine learns the change too

  auto again = start();
  auto location = ask(*again, {SitePermissionKind::Location}, "https://frame.test");
  EXPECT_THAT(location->shown, ElementsAre("frame.test wants to know your location"));
  EXPECT_EQ(ask(*again, {SitePermissionKind::Notifications})->answered, true);
  // Only the notification answer is left; location was forgotten and its new prompt is still open.
  EXPECT_EQ(again->remembered_answers().size(), 1u);
}

TEST_F(SitePermissionsTest, ScreenSharingIsAskedEveryTime) {
  auto permissions = start();
  ask(*permissions, {SitePermissionKind::ScreenSharing})->choose(PromptChoice::Allow);
  // Same page and same origin as the request just allowed, so for this kind an Allow covers a
  // single request.
  auto again = ask(*permissions, {SitePermissionKind::ScreenSharing});
  EXPECT_THAT(again->shown, ElementsAre("myvibrel.com wants to share your screen"));
}

TEST_F(SitePermissionsTest, StorageAccessNamesTheEmbeddedSite) {
  auto permissions = start();
  auto responder = std::make_shared<Responder>();
  // The asking origin is empty, which refuses a camera request. Storage access takes its names
  // from the two site fields instead.
  permissions->request({.page_uri = kDashboard,
                        .asking_origin = {},
                        .kinds = {SitePermissionKind::StorageAccess},
                        .requesting_site = "widgets.example",
                        .embedding_site = "myvibrel.com",
                        .responder = responder});
  ASSERT_THAT(responder->shown, ElementsAre("widgets.example wants to use its cookies and website "
                                            "data while you use myvibrel.com"));
  responder->choose(PromptChoice::Allow);
  // The key holds both sites, so the answer belongs to this pair and not to the embedded site
  // everywhere.
  EXPECT_EQ(store_->find({"widgets.example", SitePermissionKind::StorageAccess, "myvibrel.com"}),
            SiteAnswer::Allow);
}

TEST_F(SitePermissionsTest, PermissionsApiSeesRememberedAnswers) {
  auto permissions = start();
  ask(*permissions, {SitePermissionKind::Notifications})->choose(PromptChoice::Allow);
  ask(*permissions, {SitePermissionKind::Location})->choose(PromptChoice::Block);
  struct Case {
    const char* name;
    const char* origin;
    std::optional<SitePermissionState> state;
  } cases[] = {
      {"notifications", kService, SitePermissionState::Granted},
      {"geolocation", kService, SitePermissionState::Denied},
      {"camera", kService, SitePermissionState::Prompt},
      {"notifications", "https://other.example", SitePermissionState::Prompt},
      {"accelerometer", kService, std::nullopt},
  };
  // No answer for an origin reads as Prompt, even where another origin was allowed. A name that
  // matches no known kind gives no state at all, which is not the same as Prompt.
  for (const Case& c : cases) {
    EXPECT_EQ(permissions->state({c.name, c.origin}), c.state) << c.name << " " << c.origin;
  }
}

TEST_F(SitePermissionsTest, AnUnusableFileCountsAsEmptyAndIsReplaced) {
  // From no text at all, through broken JSON and other data, to valid JSON of the wrong shape: the
  // last has a proper list whose entries are unusable.
  const char* contents[] = {"",
                            "{",
                            "\x89PNG\r\n\x1a\n\0\0",
                            "[]",
                            R"({"answers": 3})",
                            R"({"version": 1, "answers": [{"origin": 5}, "x"]})"};
  for (const char* text : contents) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    auto permissions = start();
    auto responder = ask(*permissions, {SitePermissionKind::Notifications});
    EXPECT_THAT(responder->shown, ElementsAre("myvibrel.com wants to show notifications")) << text;
    responder->choose(PromptChoice::Allow);
    // Starts once more, so Granted can only come from the file: the unusable content was replaced
    // by one that reads back.
    EXPECT_EQ(start()->state({"notifications", kService}), SitePermissionState::Granted) << text;
    fs::remove(file());
  }
}

TEST_F(SitePermissionsTest, AnUnreadableFileIsSurvived) {
  // A folder in the file's place is unreadable to every user, root included.
  fs::create_directory(file());
  auto permissions = start();
  auto responder = ask(*permissions, {SitePermissionKind::Location});
  // Stops the test here if no prompt came, before an empty callback is called.
  ASSERT_TRUE(responder->choose);
  responder->choose(PromptChoice::Block);
  // The answer holds for this run even where the file cannot be replaced.
  EXPECT_EQ(ask(*permissions, {SitePermissionKind::Location})->answered, false);
}

TEST_F(SitePermissionsTest, TheFileIsReplacedWholeAndLeavesNoTemporaryFiles) {
  auto permissions = start();
  ask(*permissions, {SitePermissionKind::Notifications})->choose(PromptChoice::Allow);
  ask(*permissions, {SitePermissionKind::Camera})->choose(PromptChoice::Block);
  // Both steps come before the folder is listed, so that writes still under way have ended and a
  // temporary file seen below would be a leftover.
  store_->finish_writes();
  platform_.drain();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // Exactly one name, so two answers written in turn end up in the same file with nothing beside
  // it.
  EXPECT_THAT(names, ElementsAre(kSitePermissionFileName));
#ifndef _WIN32
  // The user's alone (on Windows, the folder's access list decides).
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
}

}  // namespace
}  // namespace vibrel
