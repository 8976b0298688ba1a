// The test support itself: the test hosts reach the loopback server through
// the engine's own network process, with the test certificate trusted.

#include <gtest/gtest.h>

#include "engine_test.h"
#include "load_watcher.h"
#include "page_script.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

// Adds nothing to EngineTest; it gives these tests a suite name of their own.
class SupportTest : public EngineTest {};

TEST_F(SupportTest, TestHostsReachTheLoopbackServer) {
  server().serve_html("/hello", "<!doctype html><title>hello</title><p>hi</p>");
  TestResponse pong;
  pong.content_type = "text/plain";
  // The page fetches /ping from other origins, and fetch lets a script read such an answer only
  // when this header permits it.
  pong.headers.emplace_back("Access-Control-Allow-Origin", "*");
  pong.body = "pong";
  server().serve("/ping", pong);

  platform::WebView& view = open_web_view(server().url(kServiceHost, "/hello"));
  LoadWatcher loads(webkit_view(view));
  ASSERT_TRUE(loads.wait_for_finished());
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(loads.failures().empty()) << loads.failures().front().message;
  EXPECT_EQ(evaluate(webkit_view(view), "document.title"), nlohmann::json("hello"));
  EXPECT_EQ(server().hits(kServiceHost, "/hello"), 1);

  // The window only shows the service; other hosts are reached by the page.
  for (std::string_view host : {kServiceWwwHost, kOtherHost, kFrameHost}) {
    // Two awaits are needed: fetch gives a promise of the response, and text() another of its
    // body.
    auto text = evaluate_async(webkit_view(view), "return await (await fetch('" +
                                                      server().url(host, "/ping") + "')).text();");
    EXPECT_EQ(text, nlohmann::json("pong")) << host << ": " << (text ? "" : text.error());
    // Hits are counted by host, so 1 shows that the request arrived under this very name.
    EXPECT_EQ(server().hits(host, "/ping"), 1) << host;
  }
}

TEST_F(SupportTest, AsyncScriptsAreAwaitedAndErrorsReported) {
  server().serve_html("/blank", "<!doctype html><title>blank</title>");
  platform::WebView& view = open_web_view(server().url(kServiceHost, "/blank"));
  LoadWatcher loads(webkit_view(view));
  ASSERT_TRUE(loads.wait_for_finished());
  // The value is returned only after a 10 ms timer has fired, so getting [1, "a"] shows that the
  // promise was waited for.
  EXPECT_EQ(evaluate_async(webkit_view(view),
                           "await new Promise(r => setTimeout(r, 10)); return [1, 'a'];"),
            nlohmann::json::parse(R"([1, "a"])"));
  // A script's exception comes back as the error value, with the thrown message somewhere in its
  // text.
  auto thrown = evaluate(webkit_view(view), "throw new Error('boom')");
  ASSERT_FALSE(thrown);
  EXPECT_NE(thrown.error().find("boom"), std::string::npos) << thrown.error();
}

}  // namespace
}  // namespace vibrel::e2e
