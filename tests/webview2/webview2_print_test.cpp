// A page's own print requests on the WebView2 glue: the print script's
// messages, the user's actions the channel reports, and the engine's print
// dialog (ShowPrintUI) they may open.

#include "platform/win32/webview2_print.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/webview2_page_scripts.h"
#include "scripted_webview2_engine.h"
#include "webview2_test_window.h"

namespace vibrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr wchar_t kPage[] = L"https://myvibrel.com/dashboard";

class WebView2PrintTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }
  void make() {
    platform::WebViewConfig config;
    config.label = "main";
    config.start_url = "https://myvibrel.com/dashboard";
    auto view = rig_.make_view(std::move(config));
    ASSERT_TRUE(view) << view.error().description;
    view_ = std::move(*view);
  }
  ScriptedWebView& engine() { return *rig_.engine.view.Get(); }
  void post(const wchar_t* text, const wchar_t* source = kPage) {
    auto args = make_scripted<ScriptedWebMessageArgs>(text, source);
    engine().WebMessageReceived.raise(rig_.engine.view.Get(), args.Get());
  }
  void user_acts() { post(L"!acted"); }
  void page_prints(const wchar_t* source = kPage) { post(L"!print", source); }
  void dialog_closes() { post(L"!print-closed"); }
  std::size_t dialogs() { return engine().print_dialogs.size(); }

  WebView2Rig rig_;
  std::unique_ptr<platform::WebView> view_;
};

TEST_F(WebView2PrintTest, APagePrintsOnlyInAnswerToTheUserAndOneDialogAtATime) {
  page_prints();
  EXPECT_EQ(dialogs(), 0u);  // no action of the user

  user_acts();
  page_prints();
  EXPECT_THAT(engine().print_dialogs, ElementsAre(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER));

  // While it is open, nothing more opens, another action or not.
  page_prints();
  user_acts();
  page_prints();
  EXPECT_EQ(dialogs(), 1u);

  // Closed: one action opens one dialog.
  dialog_closes();
  page_prints();
  EXPECT_EQ(dialogs(), 1u);
  user_acts();
  page_prints();
  EXPECT_EQ(dialogs(), 2u);
}

TEST_F(WebView2PrintTest, AfterTwoDialogsClosedInARowThePageIsRefusedUntilAnotherPage) {
  for (int i = 0; i < 2; ++i) {
    user_acts();
    page_prints();
    dialog_closes();
  }
  EXPECT_EQ(dialogs(), 2u);
  // A close with no dialog open (the page forging one) counts for nothing.
  dialog_closes();
  user_acts();
  page_prints();
  EXPECT_EQ(dialogs(), 2u);

  engine().run_navigation(L"https://myvibrel.com/reports");
  user_acts();
  page_prints();
  EXPECT_EQ(dialogs(), 3u);

  // A dialog still open when the page changes is gone with it, cancelled:
  // the next page may print again.
  engine().run_navigation(L"https://myvibrel.com/settings");
  user_acts();
  page_prints();
  EXPECT_EQ(dialogs(), 4u);
}

TEST_F(WebView2PrintTest, OnlyTheViewsPageIsHeard) {
  // A framed site's request (its own print is a no-op in the script; its
  // message is another document's), and a document the page has left.
  user_acts();
  page_prints(L"https://frame.test/");
  page_prints(L"https://elsewhere.example/dashboard");
  EXPECT_EQ(dialogs(), 0u);
  // Its messages are not the bridge's either: the page still prints.
  page_prints();
  EXPECT_EQ(dialogs(), 1u);
}

TEST_F(WebView2PrintTest, ARuntimeWithoutThePrintDialogPrintsNothingForThePage) {
  view_.reset();
  rig_.engine.web_view_level = 15;
  make();
  user_acts();
  page_prints();
  EXPECT_THAT(engine().print_dialogs, IsEmpty());
}

// Print is taken over in every frame of every document, before anything of
// the page runs; only the top frame posts anything.
TEST(WebView2PrintScript, ComesFirstInEveryDocumentAndPostsOnlyFromTheTopFrame) {
  std::string script = platform::webview2_document_script({"window.x = 1;"}, {});
  EXPECT_EQ(script.find(platform::webview2_print_script()), 0u);
  std::string print = platform::webview2_print_script();
  EXPECT_THAT(print, HasSubstr("var top = window.top === window;"));
  EXPECT_THAT(print, HasSubstr("var webview = top && window.chrome && window.chrome.webview;"));
  EXPECT_THAT(print, HasSubstr("Object.defineProperty(window, 'print'"));
  EXPECT_THAT(print, HasSubstr("configurable: false"));
  EXPECT_THAT(print, HasSubstr("event.isTrusted"));
}

}  // namespace
}  // namespace vibrel::testing
