// The win32 backend in a real window system (Wine, under Xvfb): the event
// loop, the top-level window's sizes, the task dialog as another thread
// reads it back, the shell hand-off reaching a handler registered in the
// prefix, and the random source.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/site_permission_request.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_script_dialog.h"
#include "platform/win32/win32_window.h"
#include "win32_test_support.h"

// After windows.h, which it needs.
#include <commctrl.h>

namespace vibrel::platform {
namespace {

using namespace std::chrono_literals;
using test::wait_until;
using ::testing::ElementsAre;

class Win32BackendTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform_.create_event_loop()); }
  Win32Platform platform_;
};

TEST_F(Win32BackendTest, EventLoopRunsPostsTimersAndBackgroundResultsOnTheMainThread) {
  const DWORD main_thread = ::GetCurrentThreadId();
  std::vector<std::string> seen;
  std::unique_ptr<Timer> dropped;
  std::unique_ptr<Timer> kept;
  int code = platform_.run([&] {
    dropped = platform_.start_timer(10ms, [&] { seen.push_back("dropped timer"); });
    dropped.reset();
    run_in_background(
        platform_, [] { return ::GetCurrentThreadId(); },
        [&](DWORD worker) {
          EXPECT_NE(worker, main_thread);
          EXPECT_EQ(::GetCurrentThreadId(), main_thread);
          seen.push_back("background result");
          // Another thread wakes the loop through its hidden window.
          std::thread([&] {
            platform_.post([&] {
              EXPECT_EQ(::GetCurrentThreadId(), main_thread);
              seen.push_back("posted");
              kept = platform_.start_timer(30ms, [&] {
                seen.push_back("timer");
                platform_.quit(7);
              });
            });
          }).join();
        });
  });
  EXPECT_EQ(code, 7);
  EXPECT_THAT(seen, ElementsAre("background result", "posted", "timer"));
}

TEST_F(Win32BackendTest, WindowOpensAtItsLogicalClientSizeAndKeepsItsMinimum) {
  WindowAttributes attributes;
  attributes.title = "Vibrel window test";
  attributes.inner_size = {1280, 820};
  attributes.min_inner_size = LogicalSize{900, 600};
  auto window = platform_.create_window(attributes);
  ASSERT_TRUE(window) << window.error().description;
  HWND hwnd = test::find_window(kTopLevelWindowClass, L"Vibrel window test");
  ASSERT_NE(hwnd, nullptr);
  const UINT dpi = ::GetDpiForWindow(hwnd);
  auto physical = [dpi](int logical) { return ::MulDiv(logical, static_cast<int>(dpi), 96); };
  auto client = [hwnd] {
    RECT rect{};
    ::GetClientRect(hwnd, &rect);
    return std::pair<int, int>(rect.right, rect.bottom);
  };
  EXPECT_EQ(client(), std::pair(physical(1280), physical(820)));
  EXPECT_EQ((*window)->inner_size(), (LogicalSize{1280, 820}));
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_THICKFRAME, 0) << "resizable";

  // A child window (the engine's host) covers the client area whatever its size.
  HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd,
                                 nullptr, nullptr, nullptr);
  // Each dimension is held at its minimum on its own.
  struct Case {
    int width, height;  // asked for, outer, physical
    std::pair<int, int> expected_client;
  };
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)),
                             FALSE, 0, dpi);
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  const Case cases[] = {
      {200, 150, {physical(900), physical(600)}},
      {physical(1000) + frame_width, 150, {physical(1000), physical(600)}},
      {200, physical(700) + frame_height, {physical(900), physical(700)}},
      {physical(1500) + frame_width,
       physical(1000) + frame_height,
       {physical(1500), physical(1000)}},
  };
  for (const Case& c : cases) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(client(), c.expected_client) << c.width << " x " << c.height;
    RECT child_rect{};
    ::GetClientRect(child, &child_rect);
    EXPECT_EQ((std::pair<int, int>(child_rect.right, child_rect.bottom)), client());
  }

  // The window system's icon of the window comes from the executable's icon group.
  EXPECT_NE(::GetClassLongPtrW(hwnd, GCLP_HICON), 0u);
}

TEST_F(Win32BackendTest, DestroyingTheWindowReportsItOnce) {
  int destroyed = 0;
  WindowAttributes attributes;
  attributes.title = "Vibrel destroy test";
  attributes.destroyed = [&] { ++destroyed; };
  auto window = platform_.create_window(attributes);
  ASSERT_TRUE(window);
  HWND hwnd = test::find_window(kTopLevelWindowClass, L"Vibrel destroy test");
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);  // the close box
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(::IsWindow(hwnd));
  window->reset();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Win32BackendTest, FullScreenCoversTheMonitorAndGivesTheWindowBack) {
  WindowAttributes attributes;
  attributes.title = "Vibrel full screen test";
  attributes.inner_size = {1000, 700};
  auto window = platform_.create_window(attributes);
  ASSERT_TRUE(window);
  HWND hwnd = test::find_window(kTopLevelWindowClass, L"Vibrel full screen test");
  RECT before{};
  ::GetWindowRect(hwnd, &before);
  (*window)->set_full_screen(true);
  EXPECT_TRUE((*window)->is_full_screen());
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT during{};
  ::GetWindowRect(hwnd, &during);
  EXPECT_TRUE(::EqualRect(&during, &monitor.rcMonitor));
  EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
  (*window)->set_full_screen(false);
  EXPECT_FALSE((*window)->is_full_screen());
  RECT after{};
  ::GetWindowRect(hwnd, &after);
  EXPECT_TRUE(::EqualRect(&after, &before));
  EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
}

// The window opens where the program asks, maximised over that place when
// asked, and reports each move, resize and state in logical units; full
// screen is reported as such, for the program to leave out.
TEST_F(Win32BackendTest, WindowOpensWhereItIsPlacedAndReportsWhereTheUserPutsIt) {
  std::vector<WindowPlacementChange> reports;
  WindowAttributes attributes;
  attributes.title = "Vibrel placement test";
  attributes.inner_size = {1000, 700};
  attributes.position = WindowPosition{120, 80};
  attributes.maximized = true;
  attributes.placement_changed = [&](const WindowPlacementChange& change) {
    reports.push_back(change);
  };
  auto window = platform_.create_window(attributes);
  ASSERT_TRUE(window);
  HWND hwnd = test::find_window(kTopLevelWindowClass, L"Vibrel placement test");
  ASSERT_NE(hwnd, nullptr);
  const UINT dpi = ::GetDpiForWindow(hwnd);
  auto logical = [dpi](int physical) { return physical * 96.0 / dpi; };
  EXPECT_TRUE(::IsZoomed(hwnd));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ASSERT_TRUE(::GetWindowPlacement(hwnd, &placement));
  EXPECT_EQ(logical(placement.rcNormalPosition.left), 120);
  EXPECT_EQ(logical(placement.rcNormalPosition.top), 80);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().state, WindowState::Maximized);
  EXPECT_EQ(reports.back().inner_size, (LogicalSize{1000, 700})) << "the normal size";

  ::ShowWindow(hwnd, SW_RESTORE);
  ::SetWindowPos(hwnd, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(reports.back().state, WindowState::Normal);
  EXPECT_EQ(reports.back().inner_size, (LogicalSize{1000, 700}));
  ASSERT_TRUE(reports.back().position.has_value());
  EXPECT_EQ(reports.back().position->x, logical(300));
  EXPECT_EQ(reports.back().position->y, logical(200));

  (*window)->set_full_screen(true);
  EXPECT_EQ(reports.back().state, WindowState::FullScreen);
  (*window)->set_full_screen(false);
  EXPECT_EQ(reports.back().state, WindowState::Normal);

  // The monitors the window can be put back on.
  auto monitors = platform_.monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(),
                          [](const MonitorArea& m) { return m.primary; }),
            1);
}

TEST_F(Win32BackendTest, TaskDialogShowsItsTextsAndHandsItsLinkOverWhileStayingOpen) {
  TaskDialog dialog;
  dialog.title = "Vibrel dialog test";
  dialog.content =
      "First line.\n\nSee <A HREF=\"https://example.test/x\">https://example.test/x</A>\n";
  dialog.icon = TaskDialogIcon::Error;
  dialog.enable_hyperlinks = true;
  dialog.allow_cancellation = true;
  std::vector<std::string> clicked;
  dialog.hyperlink_clicked = [&](const std::string& target) { clicked.push_back(target); };

  std::vector<test::ControlText> controls;
  std::atomic<bool> still_open_after_click{false};
  std::thread reader([&] {
    HWND found = nullptr;
    // Found once it is shown with its controls.
    wait_until([&] {
      found = test::find_window(L"#32770", L"Vibrel dialog test");
      return found && ::IsWindowVisible(found) && !test::control_texts(found).empty();
    });
    if (!found) return;
    controls = test::control_texts(found);
    // The keyboard's way to the link: it is the first stop of the tab order.
    auto link = std::find_if(controls.begin(), controls.end(),
                             [](const auto& c) { return c.class_name == L"SysLink"; });
    if (link != controls.end()) {
      HWND link_window = ::FindWindowExW(found, nullptr, L"SysLink", nullptr);
      ::SendMessageW(found, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(link_window), TRUE);
      ::PostMessageW(link_window, WM_KEYDOWN, VK_RETURN, 0);
      wait_until([&] { return !clicked.empty(); }, 5s);
    }
    still_open_after_click = ::IsWindow(found) && ::IsWindowVisible(found);
    ::PostMessageW(found, WM_COMMAND, IDOK, 0);
  });
  platform_.show_task_dialog(dialog);
  reader.join();

  EXPECT_THAT(clicked, ElementsAre("https://example.test/x"));
  EXPECT_TRUE(still_open_after_click);
  std::vector<std::wstring> texts;
  for (const auto& control : controls) texts.push_back(control.text);
  EXPECT_THAT(
      texts,
      ::testing::Contains(
          L"First line.\n\nSee <A HREF=\"https://example.test/x\">https://example.test/x</A>\n"))
      << "the content, with its link markup, as the dialog's link control holds it";
}

// A page's dialog: its title and the page's words, its buttons dead while it
// is new (a press meant for the page answers nothing), then the button the
// user pressed; the offer to stop the page's dialogs answers as stopping.
TEST_F(Win32BackendTest, ScriptDialogShowsThePagesWordsAndIgnoresAPressAsItAppears) {
  ScriptDialogQuestion question{.kind = ScriptDialogKind::Confirm,
                                .title = "https://myvibrel.com says",
                                .message = "Delete the report?",
                                .offer_stop = true};
  std::vector<test::ControlText> controls;
  std::atomic<bool> open_after_early_press{false};
  std::thread reader([&] {
    HWND found = nullptr;
    wait_until([&] {
      found = test::find_window(L"#32770", L"https://myvibrel.com says");
      return found && ::IsWindowVisible(found) && !test::control_texts(found).empty();
    });
    if (!found) return;
    controls = test::control_texts(found);
    HWND stop = ::FindWindowExW(found, nullptr, L"Button", L"&Stop this page's dialogs");
    ::SendMessageW(found, TDM_CLICK_BUTTON, IDOK, 0);
    open_after_early_press = ::IsWindow(found) && ::IsWindowVisible(found);
    std::this_thread::sleep_for(kPromptAnswerDelay + 250ms);
    ::SendMessageW(found, TDM_CLICK_BUTTON, stop ? ::GetDlgCtrlID(stop) : IDCANCEL, 0);
  });
  ScriptDialogAnswer answer = show_script_dialog(nullptr, question);
  reader.join();

  EXPECT_TRUE(open_after_early_press);
  EXPECT_TRUE(answer.stop);
  EXPECT_FALSE(answer.accepted);
  std::vector<std::wstring> texts;
  for (const auto& control : controls) texts.push_back(control.text);
  EXPECT_THAT(texts, ::testing::Contains(L"Delete the report?"));
  EXPECT_THAT(texts, ::testing::Contains(L"&Stop this page's dialogs"));
}

TEST_F(Win32BackendTest, ShellHandOffReachesTheHandlerRegisteredForTheScheme) {
  test::RecordingHandler handler(L"vibrel-test-hand-off",
                                 test::test_folder() / "hand_off_recorder.exe",
                                 test::test_folder() / "hand_off_record.txt");
  ShellRequest request;
  request.file = "vibrel-test-hand-off:some thing?q=1";
  // From another thread (a launcher command): done before the call returns.
  std::expected<void, ShellError> opened;
  std::thread([&] { opened = platform_.shell_execute(request); }).join();
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(wait_until([&] { return handler.lines().size() == 1; }));

  // On the main thread (a navigation's hand-off, inside the engine's event):
  // nothing runs until the event loop has the thread again.
  request.file = "vibrel-test-hand-off:second";
  bool ran_before_loop = false;
  int code = platform_.run([&] {
    ASSERT_TRUE(platform_.shell_execute(request));
    ran_before_loop = handler.lines().size() > 1;
    platform_.post([&] { platform_.quit(0); });
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(ran_before_loop);
  EXPECT_TRUE(wait_until([&] { return handler.lines().size() == 2; }));
  EXPECT_THAT(handler.lines(),
              ElementsAre("vibrel-test-hand-off:some thing?q=1", "vibrel-test-hand-off:second"));
}

// A later launch finds the running instance, asks it for its window and
// opens nothing itself (within one process here: the same calls as across two).
TEST_F(Win32BackendTest, ALaterLaunchAsksTheRunningInstanceForItsWindowAndOpensNothing) {
  int asked = 0;
  auto first = platform_.claim_instance("com.vibrel.instance-test", [&] { ++asked; });
  ASSERT_TRUE(first) << first.error().description;
  EXPECT_EQ(*first, InstanceRole::Primary);
  for (int launch = 1; launch <= 3; ++launch) {
    Win32Platform later;
    auto role = later.claim_instance("com.vibrel.instance-test",
                                     [] { ADD_FAILURE() << "a later launch was asked"; });
    ASSERT_TRUE(role) << role.error().description;
    EXPECT_EQ(*role, InstanceRole::HandedOver);
    EXPECT_EQ(asked, launch);
  }
  // Another application is an instance of its own.
  Win32Platform other;
  auto role = other.claim_instance("com.vibrel.other-instance-test", [] {});
  ASSERT_TRUE(role);
  EXPECT_EQ(*role, InstanceRole::Primary);
}

TEST_F(Win32BackendTest, RandomBytesDifferEveryTime) {
  // Wine has no ProcessPrng (no bcryptprimitives.dll): this exercises the
  // BCryptGenRandom road there, ProcessPrng on Windows.
  std::array<std::byte, 16> first{}, second{};
  platform_.random_bytes(first);
  platform_.random_bytes(second);
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<std::byte, 16>{}));
}

TEST_F(Win32BackendTest, KnownFoldersAndProbes) {
  auto local = platform_.local_app_data_folder();
  ASSERT_TRUE(local);
  EXPECT_TRUE(std::filesystem::is_directory(*local));
  EXPECT_EQ(platform_.probe_path(local->string()), PathKind::Folder);
  EXPECT_EQ(platform_.probe_path((test::test_folder() / "hand_off_recorder.exe").string()),
            PathKind::NotFolder);
  EXPECT_EQ(platform_.probe_path("https://example.test/"), PathKind::NotFolder);
  auto full = platform_.full_path("a\\..\\b");
  ASSERT_TRUE(full);
  EXPECT_TRUE(std::filesystem::path(*full).is_absolute());
  EXPECT_EQ(std::filesystem::path(*full).filename(), "b");
  EXPECT_FALSE(platform_.user_default_ui_language().empty());
}

}  // namespace
}  // namespace vibrel::platform
