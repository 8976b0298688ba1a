// The local origin in the real engine: both of its forms show the placeholder,
// pages of the service read it with fetch, and a request whose page has gone
// away is still answered once without harm.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/asset_table.h"
#include "config/serve_local_request.h"
#include "config/window_origin.h"
#include "engine_test.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "page_script.h"
#include "screenshot.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

constexpr char kPlaceholderTitle[] = "Vibrel";
constexpr char kPlaceholderText[] = "A abrir a Vibrel…";
constexpr std::size_t kPlaceholderSize = 274;

class LocalContentTest : public EngineTest {
 protected:
  // Local requests answered as the program answers them: from the embedded
  // table, on a background task, for the origin of the view's start address.
  platform::WebView& open_local_view(const std::string& start_url) {
    auto start = url::parse(start_url);
    if (!start) throw std::runtime_error("bad start URL " + start_url);
    platform::WebViewHandlers handlers;
    handlers.local_request = [this,
                              origin = window_origin(*start)](platform::SchemeRequest request) {
      requested_.push_back(request.uri);
      platform::run_in_background(
          platform(),
          [this, origin, uri = request.uri] { return serve_local_request(assets_, uri, origin); },
          [responder = request.responder](LocalResponse response) {
            responder->respond(to_scheme_response(response));
          });
    };
    return open_web_view(start_url, std::move(handlers));
  }

  const AssetTable assets_ = embedded_asset_table();
  std::vector<std::string> requested_;
};

TEST_F(LocalContentTest, BothFormsOfTheLocalOriginShowThePlaceholder) {
  struct Case {
    const char* address;
    const char* requested;  // what reaches the local-content handler, fragment included
  };
  const Case cases[] = {
      {"vibrel://localhost/", "vibrel://localhost/"},
      {"http://vibrel.localhost/settings/profile?tab=1#top",
       "vibrel://localhost/settings/profile?tab=1#top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    requested_.clear();
    platform::WebView& view = open_local_view(c.address);
    WebKitWebView* web_view = webkit_view(view);
    LoadWatcher loads(web_view);
    ASSERT_TRUE(wait_for_title(web_view, kPlaceholderTitle));
    ASSERT_TRUE(run_until([&] {
      return !loads.finished().empty() && loads.finished().back().starts_with("vibrel:");
    }));
    EXPECT_TRUE(loads.failures().empty()) << loads.failures().front().message;
    ASSERT_EQ(requested_.size(), 1u);
    EXPECT_EQ(requested_[0], c.requested);

    auto page = evaluate(web_view,
                         "({title: document.title, text: document.body.innerText.trim(),"
                         "  lang: document.documentElement.lang})");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ((*page)["title"], kPlaceholderTitle);
    EXPECT_EQ((*page)["text"], kPlaceholderText);
    EXPECT_EQ((*page)["lang"], "pt-PT");

    // Black everywhere, white text in the middle: look for the text only in a
    // band around the centre, and for black in the corners.
    std::optional<Screenshot> shot;
    ASSERT_TRUE(run_until([&] {
      auto taken = Screenshot::of_window(GTK_WIDGET(web_view));
      if (!taken) return false;
      shot = *taken;
      if (shot->pixel(5, 5) != Rgb{0, 0, 0}) return false;
      // The background may be painted a frame before the text is.
      for (int y = 0; y < shot->height(); ++y) {
        for (int x = 0; x < shot->width(); ++x) {
          Rgb p = shot->pixel(x, y);
          if (p.r >= 200 && p.g >= 200 && p.b >= 200) return true;
        }
      }
      return false;
    })) << "the page never showed";
    const int w = shot->width();
    const int h = shot->height();
    for (auto [x, y] : {std::pair{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}, {w / 2, h / 4}}) {
      EXPECT_EQ(shot->pixel(x, y), (Rgb{0, 0, 0})) << x << "," << y;
    }
    int white = 0;
    int white_far_from_centre = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Rgb p = shot->pixel(x, y);
        if (p.r < 200 || p.g < 200 || p.b < 200) continue;
        ++white;
        if (std::abs(y - h / 2) > h / 10 || std::abs(x - w / 2) > w / 4) ++white_far_from_centre;
      }
    }
    EXPECT_GT(white, 20) << "no white text";
    EXPECT_EQ(white_far_from_centre, 0);
    if (HasFailure()) shot->save_png("local_content_failure.png");
  }
}

TEST_F(LocalContentTest, AServicePageFetchesLocalContentUnchanged) {
  server().serve_html("/page", "<!doctype html><title>service</title>");
  platform::WebView& view = open_local_view(server().url(kServiceHost, "/page"));
  WebKitWebView* web_view = webkit_view(view);
  LoadWatcher loads(web_view);
  ASSERT_TRUE(loads.wait_for_finished());
  ASSERT_EQ(evaluate(web_view, "window.origin"), server().origin(kServiceHost));

  const std::string placeholder = *assets_.find("/index.html");
  ASSERT_EQ(placeholder.size(), kPlaceholderSize);
  std::vector<int> expected_bytes(placeholder.begin(), placeholder.end());
  for (int& b : expected_bytes) b &= 0xff;

  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/settings/profile?tab=1", "text/html"},
      {"/app.js", "text/javascript"},
      {"/style.css", "text/css"},
      {"/logo.png", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = evaluate_async(web_view, std::string(R"(
      const r = await fetch('vibrel://localhost)") +
                                            c.path + R"(');
      const body = new Uint8Array(await r.arrayBuffer());
      return {status: r.status, type: r.headers.get('Content-Type'), body: Array.from(body)};)");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ((*got)["status"], 200);
    EXPECT_EQ((*got)["type"], c.type);
    EXPECT_EQ((*got)["body"].get<std::vector<int>>(), expected_bytes);
  }

  // A cross-origin read passes only because the answer names the page's
  // origin. The name is the web view's, fixed at its start address, so a page
  // it moves on to elsewhere is refused the body.
  server().serve_html("/www", "<!doctype html><title>www</title>");
  view.load_uri(server().url(kServiceWwwHost, "/www"));
  ASSERT_TRUE(loads.wait_for_finished(2));
  auto refused = evaluate_async(web_view, R"(
      try { await (await fetch('vibrel://localhost/app.js')).text(); return 'read'; }
      catch (e) { return 'refused'; })");
  ASSERT_TRUE(refused) << refused.error();
  EXPECT_EQ(*refused, "refused");
}

// The http form is not a secure origin, so an https page may not fetch it at
// all: the engine blocks it as mixed content before any handler sees it.
TEST_F(LocalContentTest, AServicePageCannotFetchTheHttpForm) {
  server().serve_html("/page", "<!doctype html><title>service</title>");
  platform::WebView& view = open_local_view(server().url(kServiceHost, "/page"));
  LoadWatcher loads(webkit_view(view));
  ASSERT_TRUE(loads.wait_for_finished());
  requested_.clear();
  auto got = evaluate_async(webkit_view(view), R"(
      try { await fetch('http://vibrel.localhost/app.js'); return 'fetched'; }
      catch (e) { return 'blocked'; })");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, "blocked");
  EXPECT_TRUE(requested_.empty());
}

TEST_F(LocalContentTest, ARequestOutlivingItsPageIsAnsweredOnceWithoutHarm) {
  server().serve_html("/elsewhere", "<!doctype html><title>elsewhere</title>");
  server().serve_html("/again", "<!doctype html><title>again</title>");
  std::vector<std::shared_ptr<platform::SchemeResponder>> held;
  platform::WebViewHandlers handlers;
  handlers.local_request = [&](platform::SchemeRequest request) {
    held.push_back(request.responder);
  };
  platform::WebView& view = open_web_view("vibrel://localhost/slow", std::move(handlers));
  WebKitWebView* web_view = webkit_view(view);
  ASSERT_TRUE(run_until([&] { return held.size() == 1; }));

  // Away before the answer: the new page loads, nothing waits for the old one.
  view.load_uri(server().url(kServiceHost, "/elsewhere"));
  ASSERT_TRUE(wait_for_title(web_view, "elsewhere"));

  // The late answer, and a second one, go nowhere.
  LocalResponse placeholder = serve_local_request(assets_, "vibrel://localhost/slow", "null");
  held[0]->respond(to_scheme_response(placeholder));
  held[0]->respond(to_scheme_response(placeholder));
  held.clear();
  run_for(std::chrono::milliseconds(200));

  // A fetch still waiting when its page goes; its responder is dropped
  // unanswered afterwards.
  evaluate(web_view, "fetch('vibrel://localhost/pending').catch(() => {}); 0");
  ASSERT_TRUE(run_until([&] { return held.size() == 1; }));
  view.load_uri(server().url(kServiceHost, "/again"));
  ASSERT_TRUE(wait_for_title(web_view, "again"));
  held.clear();
  run_for(std::chrono::milliseconds(200));

  // The view is still sound: it runs scripts and reads local content as before.
  EXPECT_EQ(evaluate(web_view, "document.title"), "again");
  EXPECT_EQ(server().hits(kServiceHost, "/elsewhere"), 1);
  EXPECT_EQ(server().hits(kServiceHost, "/again"), 1);
}

}  // namespace
}  // namespace vibrel::e2e
