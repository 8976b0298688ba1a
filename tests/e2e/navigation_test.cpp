// The road of a navigation in the real engine: the main frame's navigations
// are held to the allow-list (in the web process for network addresses, in the
// view for the rest), refused ones reach the desktop once with their
// normalised address while the page stays; iframes do not reach the policy.
// A new-window link the user clicks is taken as a plain click on it; every
// other request for a new window opens nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "click.h"
#include "engine_test.h"
#include "keys.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "navigation/judge_navigation.h"
#include "navigation/navigation_policy.h"
#include "navigation/new_window_decision.h"
#include "page_script.h"
#include "shell_recorder.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

using namespace std::chrono_literals;

class NavigationTest : public EngineTest {
 protected:
  // The program's own navigation road, with the desktop shell recorded.
  WebKitWebView* open_start_page(const std::string& body) {
    server().serve_html("/start", "<!doctype html><title>start</title>" + body);
    platform::WebViewHandlers handlers;
    handlers.navigation_starting = [this](const platform::NavigationRequest& navigation) {
      return judge_navigation(
          navigation, [this](const url::Url& url) { return navigation_policy(shell_, url); },
          gate_);
    };
    handlers.new_window_requested = [this](const platform::NewWindowRequest& request) {
      return judge_new_window(
          request, [this](const url::Url& url) { return navigation_policy(shell_, url); }, gate_);
    };
    handlers.user_acted = [this] { gate_.user_acted(); };
    handlers.local_request = [](platform::SchemeRequest request) {
      platform::SchemeResponse local;
      local.headers = {{"Content-Type", "text/html"}};
      const std::string page = "<!doctype html><title>local</title>";
      local.body.assign(page.begin(), page.end());
      request.responder->respond(std::move(local));
    };
    WebKitWebView* view =
        webkit_view(open_web_view(server().url(kServiceHost, "/start"), std::move(handlers)));
    LoadWatcher loads(view);
    if (!loads.wait_for_finished() || !loads.failures().empty()) {
      ADD_FAILURE() << "the start page did not load";
    }
    return view;
  }

  // Clicks the link with id `id` as the user would (a trusted event).
  void click(WebKitWebView* view, const char* id, GdkModifierType modifiers = GdkModifierType(0)) {
    const std::string element = std::string("document.getElementById('") + id + "')";
    ASSERT_TRUE(evaluate(
        view, element + ".addEventListener('click', e => window.clickTrusted = e.isTrusted); 0"));
    auto clicked = click_element(view, id, modifiers);
    ASSERT_TRUE(clicked) << clicked.error();
    ASSERT_TRUE(run_until([&] {
      auto trusted = evaluate(view, "window.clickTrusted === true");
      return !trusted || *trusted == true;  // a page already gone took the click
    })) << "the click did not reach the page as the user's";
  }

  // Waits long enough for a refused navigation to have reached the shell and
  // for an allowed one to have started.
  void settle() { run_for(500ms); }

  ShellRecorder shell_{platform()};
  HandOffGate gate_;
};

TEST_F(NavigationTest, ALinkToAnAllowedPageNavigatesInTheWindow) {
  server().serve_html("/next", "<!doctype html><title>next</title>");
  struct Case {
    std::string href;
    const char* title;
  };
  const Case cases[] = {
      {server().url(kServiceWwwHost, "/next"), "next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    WebKitWebView* view = open_start_page("<a id=go href='" + c.href + "'>next</a>");
    click(view, "go");
    EXPECT_TRUE(wait_for_title(view, c.title));
  }
  EXPECT_TRUE(shell_.executed().empty());
}

TEST_F(NavigationTest, ALinkElsewhereIsHandedOverOnceAndThePageStays) {
  struct Case {
    std::string href;
    std::string handed_over;  // empty: cancelled without a hand-off
  };
  const std::string port = std::to_string(server().port());
  const Case cases[] = {
      {"HTTPS://Other.TEST:" + port + "/x?y#z", "https://other.test:" + port + "/x?y#z"},
      {"https://a.myvibrel.com:" + port, "https://a.myvibrel.com:" + port + "/"},
      // Plain http carries no fetch metadata of its own; it is still the page's document.
      {"http://myvibrel.com:" + port + "/plain", "http://myvibrel.com:" + port + "/plain"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"file:///etc/hostname", ""},
      // The program's own local page is the program's to show, never a page's.
      {"http://vibrel.localhost/a/b?c", ""},
      {"http://vibrel.localhost:8080/a/b?c", ""},
      {"vibrel://localhost/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    shell_.clear();
    WebKitWebView* view = open_start_page("<a id=go href='" + c.href + "'>go</a>");
    click(view, "go");
    if (c.handed_over.empty()) {
      settle();
      EXPECT_TRUE(shell_.executed().empty());
    } else {
      ASSERT_TRUE(run_until([&] { return !shell_.executed().empty(); }));
      settle();
      EXPECT_EQ(shell_.opened(), std::vector<std::string>{c.handed_over});
    }
    EXPECT_EQ(evaluate(view, "document.title"), "start");
    EXPECT_EQ(evaluate(view, "location.href"), server().url(kServiceHost, "/start"));
  }
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

TEST_F(NavigationTest, ARefusalIsReportedToTheViewItCameFrom) {
  server().serve_html("/start", "<!doctype html><title>start</title><a id=go href='" +
                                    server().url(kOtherHost, "/x") + "'>go</a>");
  std::vector<std::pair<std::string, std::string>> heard;  // view, address
  auto open = [&](std::string name) {
    platform::WebViewHandlers handlers;
    handlers.navigation_starting = [this, &heard,
                                    name](const platform::NavigationRequest& navigation) {
      if (navigation.uri.starts_with(server().origin(kServiceHost))) return true;
      heard.emplace_back(name, navigation.uri);
      return false;
    };
    WebKitWebView* view =
        webkit_view(open_web_view(server().url(kServiceHost, "/start"), std::move(handlers)));
    EXPECT_TRUE(wait_for_title(view, "start"));
    return view;
  };
  WebKitWebView* first = open("first");
  WebKitWebView* second = open("second");
  click(second, "go");
  ASSERT_TRUE(run_until([&] { return !heard.empty(); }));
  settle();
  using Heard = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(heard, (Heard{{"second", server().url(kOtherHost, "/x")}}));
  EXPECT_EQ(evaluate(first, "document.title"), "start");
  EXPECT_EQ(evaluate(second, "document.title"), "start");
}

TEST_F(NavigationTest, AServerRedirectElsewhereIsHandedOverAndCancelled) {
  const std::string port = std::to_string(server().port());
  // The plain-http hop carries no fetch metadata of its own.
  for (const std::string& target :
       {server().url(kOtherHost, "/target"), "http://other.test:" + port + "/target"}) {
    SCOPED_TRACE(target);
    shell_.clear();
    server().redirect("/away", target);
    WebKitWebView* view = open_start_page("<a id=go href='/away'>away</a>");
    const int hops = server().hits(kServiceHost, "/away");
    click(view, "go");
    ASSERT_TRUE(run_until([&] { return !shell_.executed().empty(); }));
    settle();
    EXPECT_EQ(shell_.opened(), std::vector<std::string>{target});
    EXPECT_EQ(server().hits(kServiceHost, "/away"), hops + 1);
    EXPECT_EQ(evaluate(view, "document.title"), "start");
  }
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

// A page that rewrites its own address while its navigation waits on a slow
// server must not get a plain-http site into the window: the hop to plain http
// carries no fetch metadata, and the page's address no longer matches the
// navigation it started.
TEST_F(NavigationTest, ADelayedRedirectToPlainHttpIsRefusedWhileThePageRewritesItsHistory) {
  const std::string foreign = server().http_url(kOtherHost, "/x");
  server().serve_html("/x", "<!doctype html><title>FOREIGN</title>");
  TestResponse slow_redirect;
  slow_redirect.status = 302;
  slow_redirect.content_type = "text/plain";
  slow_redirect.headers = {{"Location", foreign}};
  slow_redirect.delay = 1500ms;
  server().serve("/r", slow_redirect);
  // An allowed https hop on the service's other host before the slow one.
  server().redirect("/chain", server().url(kServiceWwwHost, "/r"));

  const std::string spam =
      "var n=0; var t=setInterval(()=>{history.replaceState({},'','/spam'+(n++));"
      " if(n>2000) clearInterval(t)},0)";
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"replaceState flood", "location='/r'; " + spam},
      {"one pushState", "location='/r'; setTimeout(()=>history.pushState({},'','/moved'),500)"},
      {"https, https, then plain http", "location='/chain'; " + spam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.clear();
    // Started by the user's click, so that the refused hop is handed off.
    WebKitWebView* view = open_start_page("<button id=go onclick=\"" + c.script + "\">go</button>");
    click(view, "go");
    EXPECT_TRUE(run_until([&] {
      const gchar* title = webkit_web_view_get_title(view);
      return !shell_.executed().empty() || (title && std::string_view(title) == "FOREIGN");
    }));
    settle();
    EXPECT_EQ(shell_.opened(), std::vector<std::string>{foreign});
    EXPECT_EQ(evaluate(view, "document.title"), "start");
    EXPECT_EQ(evaluate(view, "location.origin"), server().origin(kServiceHost));
  }
  // Refused before it is sent, not only before it is shown.
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

// Only the user's own action may reach the desktop's mail or phone program:
// iframes whose source is such an address hand off nothing, a link the user
// clicks in the page still does, once.
TEST_F(NavigationTest, IframesOfMailAndPhoneAddressesHandOffNothing) {
  WebKitWebView* view = open_start_page(
      "<iframe src='mailto:a@example.com'></iframe><iframe src='tel:123'></iframe>"
      "<a id=mail href='mailto:b@example.com'>mail</a>");
  settle();
  EXPECT_TRUE(shell_.executed().empty());
  click(view, "mail");
  ASSERT_TRUE(run_until([&] { return !shell_.executed().empty(); }));
  settle();
  EXPECT_EQ(shell_.opened(), std::vector<std::string>{"mailto:b@example.com"});
  EXPECT_EQ(evaluate(view, "document.title"), "start");
}

TEST_F(NavigationTest, AnIframeFromAnotherHostIsUntouched) {
  server().serve_html("/frame", "<!doctype html><title>frame</title>");
  server().redirect("/frame-hop", server().url(kFrameHost, "/frame"));
  WebKitWebView* view = open_start_page("<iframe src='" + server().url(kFrameHost, "/frame") +
                                        "'></iframe><iframe src='" +
                                        server().url(kOtherHost, "/frame-hop") + "'></iframe>");
  ASSERT_TRUE(run_until([&] { return server().hits(kFrameHost, "/frame") == 2; }));
  settle();
  EXPECT_TRUE(shell_.executed().empty());
  EXPECT_EQ(evaluate(view, "document.title"), "start");
}

TEST_F(NavigationTest, ANewWindowLinkTheUserClicksIsTakenAsAPlainClick) {
  server().serve_html("/next", "<!doctype html><title>next</title>");
  const std::string elsewhere = server().url(kOtherHost, "/elsewhere");
  struct Case {
    std::string href;
    GdkModifierType modifiers;
    std::string title;        // of the page the window shows after the click
    std::string handed_over;  // empty: nothing handed to the desktop
  };
  const Case cases[] = {
      {elsewhere, GdkModifierType(0), "start", elsewhere},
      {server().url(kServiceWwwHost, "/next"), GdkModifierType(0), "next", ""},
      {"mailto:someone@example.com", GdkModifierType(0), "start", "mailto:someone@example.com"},
      // Refused, and of no kind the desktop is asked to open.
      {"file:///etc/hostname", GdkModifierType(0), "start", ""},
      {"ftp://other.test/file", GdkModifierType(0), "start", ""},
      // A modified click on a link without a target.
      {elsewhere, GDK_CONTROL_MASK, "start", elsewhere},
      {elsewhere, GDK_SHIFT_MASK, "start", elsewhere},
      {server().url(kServiceHost, "/next"), GDK_CONTROL_MASK, "next", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href + (c.modifiers ? " modified" : " _blank"));
    shell_.clear();
    const std::string target = c.modifiers ? "" : " target=_blank";
    WebKitWebView* view = open_start_page("<a id=go" + target + " href='" + c.href + "'>go</a>");
    click(view, "go", c.modifiers);
    if (c.title != "start") {
      EXPECT_TRUE(wait_for_title(view, c.title));
    }
    if (!c.handed_over.empty()) {
      ASSERT_TRUE(run_until([&] { return !shell_.executed().empty(); }));
    }
    settle();
    EXPECT_EQ(shell_.opened(), c.handed_over.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.handed_over});
    EXPECT_EQ(evaluate(view, "document.title"), c.title);
  }
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

TEST_F(NavigationTest, NewWindowsTheUserDidNotClickOpenNothing) {
  server().serve_html("/popup", "<!doctype html><title>popup</title>");
  const std::string popup = server().url(kOtherHost, "/popup");
  const std::string own = server().url(kServiceHost, "/popup");
  WebKitWebView* view = open_start_page("<form id=form target=_blank action='" + popup +
                                        "'><button id=send>send</button></form>"
                                        "<form id=own-form target=_blank action='" +
                                        own + "'><button id=own-send>send</button></form>");
  // No action of the user: at once, and from a timer.
  EXPECT_EQ(evaluate(view, "window.open('" + popup + "') === null"), true);
  EXPECT_EQ(evaluate(view, "window.open('" + own + "') === null"), true);
  ASSERT_TRUE(evaluate(view, "setTimeout(() => { window.timerOpened = window.open('" + popup +
                                 "'); window.ownOpened = window.open('" + own + "'); }, 100); 0"));
  ASSERT_TRUE(run_until([&] { return evaluate(view, "'ownOpened' in window") == true; }));
  EXPECT_EQ(evaluate(view, "[window.timerOpened, window.ownOpened]"),
            nlohmann::json({nullptr, nullptr}));
  ASSERT_TRUE(evaluate(view, "document.getElementById('form').submit(); 0"));
  // A form the user sends to a new window, elsewhere or on the service.
  click(view, "send");
  click(view, "own-send");
  settle();
  EXPECT_TRUE(shell_.executed().empty());
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
  EXPECT_EQ(server().hits(kServiceHost, "/popup"), 0);
  EXPECT_EQ(evaluate(view, "document.title"), "start");
}

// The service's own frames still load empty, srcdoc, data: and blob: pages:
// only the top frame is kept from them.
TEST_F(NavigationTest, FramesStillLoadEmptyDataAndBlobPages) {
  WebKitWebView* view = open_start_page(
      "<iframe id=a src='about:blank'></iframe>"
      "<iframe id=s srcdoc='<title>srcdoc</title>'></iframe>"
      "<iframe id=later src='about:blank'></iframe>"
      "<script>window.got = []; addEventListener('message', e => got.push(e.data));</script>"
      "<iframe src='data:text/html,<script>parent.postMessage(\"data\", \"*\")</script>'>"
      "</iframe><script>const f = document.createElement('iframe'); f.src = "
      "URL.createObjectURL(new Blob(['<script>parent.postMessage(\"blob\", \"*\")</' + "
      "'script>'], {type: 'text/html'})); document.body.append(f);</script>");
  ASSERT_TRUE(evaluate(view, "document.getElementById('later').src = 'about:blank#again'; 0"));
  EXPECT_TRUE(run_until([&] {
    return evaluate(view, "[...got].sort()") == nlohmann::json({"blob", "data"});
  })) << evaluate(view, "JSON.stringify(got)").value_or("?");
  EXPECT_EQ(evaluate(view, "document.getElementById('s').contentDocument.title"), "srcdoc");
  EXPECT_EQ(evaluate(view, "document.getElementById('later').contentDocument.URL"),
            "about:blank#again");
  EXPECT_EQ(evaluate(view, "document.title"), "start");
  EXPECT_TRUE(shell_.executed().empty());
}

// A site the service frames (an ad, a widget), as the attacks on the program
// used it: one iframe of frame.test on the service's page, the frame's page a
// button filling it that runs `on_click`, and `at_once` run as it loads.
class FramedSiteTest : public NavigationTest {
 protected:
  WebKitWebView* open_with_frame(const std::string& on_click, const std::string& at_once = "",
                                 const std::string& frame_attributes = "") {
    const std::string path = "/widget-" + std::to_string(++frames_);
    server().serve_html(path,
                        "<!doctype html><title>widget</title><body style='margin:0'>"
                        "<button id=b style='width:100vw;height:100vh' onclick=\"" +
                            on_click + "\">widget</button><script>" + at_once + "</script>");
    WebKitWebView* view =
        open_start_page("<textarea id=draft>unsaved text</textarea><iframe id=frame " +
                        frame_attributes + " style='width:400px;height:300px;border:0' src='" +
                        server().url(kFrameHost, path) + "'></iframe>");
    EXPECT_TRUE(run_until([&] { return server().hits(kFrameHost, path) == 1; }));
    settle();
    return view;
  }

  // A click of the user in the middle of the frame.
  void click_frame(WebKitWebView* view) {
    auto rect = evaluate(view,
                         "(() => { const r = document.getElementById('frame')"
                         ".getBoundingClientRect(); return [r.left + r.width / 2, "
                         "r.top + r.height / 2]; })()");
    ASSERT_TRUE(rect) << rect.error();
    ASSERT_TRUE(
        press_button_at(GTK_WIDGET(view), 1, (*rect)[0].get<double>(), (*rect)[1].get<double>()));
  }

  // The window still shows the service's page, with what the user typed.
  void expect_service_page(WebKitWebView* view) {
    EXPECT_EQ(evaluate(view, "location.href"), server().url(kServiceHost, "/start"));
    EXPECT_EQ(evaluate(view, "document.getElementById('draft').value"), "unsaved text");
  }

  int frames_ = 0;
};

// The frame sends the top frame to a page of its own making, or to an empty or
// local page, on the user's click in it or by itself: the service's page stays.
TEST_F(FramedSiteTest, AFramedSiteCannotTakeTheWindowAway) {
  const std::string port = std::to_string(server().port());
  const std::string blob =
      "URL.createObjectURL(new Blob(['<title>Vibrel</title><p>Your session expired. "
      "Password: <input type=password>'], {type: 'text/html'}))";
  const std::string targets[] = {
      blob,
      "'about:blank'",
      "'data:text/html,<title>Vibrel</title>Password: <input type=password>'",
      "'vibrel://localhost/index.html'",
      "'http://vibrel.localhost/'",
      "'http://vibrel.localhost:" + port + "/'",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    {
      SCOPED_TRACE("on a click in the frame");
      WebKitWebView* view = open_with_frame("top.location = " + target);
      click_frame(view);
      run_for(1000ms);
      expect_service_page(view);
    }
    {
      SCOPED_TRACE("by itself, from a frame sandboxed with allow-top-navigation");
      WebKitWebView* view =
          open_with_frame("", "setTimeout(() => { top.location = " + target + "; }, 100)",
                          "sandbox='allow-scripts allow-top-navigation'");
      run_for(1000ms);
      expect_service_page(view);
    }
  }
  EXPECT_TRUE(shell_.executed().empty());
}

// Hand-off floods: the desktop's browser or mail program opens only for the
// user's own action, and once for each.
TEST_F(FramedSiteTest, TheDesktopOpensOnlyOnceForEachActionOfTheUser) {
  const std::string elsewhere = server().url(kOtherHost, "/elsewhere");
  const std::string go = "top.location = '" + elsewhere + "?' + Math.random()";
  const std::string flood = "let n = 0; const t = setInterval(() => { " + go +
                            "; if (++n == 20) clearInterval(t); }, 50);";
  struct Case {
    const char* name;
    std::string on_click;  // in the frame
    std::string at_once;   // in the frame
    std::string page;      // in the service's page, as it loads
    std::string attributes = "";
    bool click = false;
    std::size_t most;  // hand-offs at most
    std::size_t least = 0;
  };
  const Case cases[] = {
      {"the page's own timer, no action", "", "", flood, "", false, 0},
      {"the frame's timer, no click", "", flood, "", "", false, 0},
      {"the frame's timer after a click in it", flood, "", "", "", true, 1},
      {"a sandboxed frame allowed top navigation, no click", "", flood, "",
       "sandbox='allow-scripts allow-top-navigation'", false, 0},
      {"one click running twenty new-window links",
       "for (let i = 0; i < 20; ++i) { const a = document.createElement('a'); a.target = "
       "'_blank'; a.href = '" +
           elsewhere + "?' + i; document.body.append(a); a.click(); }",
       "", "", "", true, 1},
      {"a click handler that calls itself",
       "if ((window.n = (window.n || 0) + 1) < 300) { top.location = 'mailto:a@example.com'; "
       "document.getElementById('b').click(); }",
       "", "", "", true, 1},
      {"a link the user clicks", "top.location = '" + elsewhere + "'", "", "", "", true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.clear();
    WebKitWebView* view = open_with_frame(c.on_click, c.at_once, c.attributes);
    if (!c.page.empty()) ASSERT_TRUE(evaluate(view, c.page + " 0"));
    if (c.click) click_frame(view);
    run_for(2000ms);
    EXPECT_LE(shell_.executed().size(), c.most);
    EXPECT_GE(shell_.executed().size(), c.least);
    expect_service_page(view);
  }
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

}  // namespace
}  // namespace vibrel::e2e
