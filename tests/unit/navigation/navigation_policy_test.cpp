#include "navigation/navigation_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "navigation/hand_off_gate.h"
#include "navigation/judge_navigation.h"
#include "navigation/navigation_decision.h"
#include "platform/scripted/scripted_platform.h"
#include "url/url.h"

namespace vibrel {
namespace {

using platform::ScriptedPlatform;

enum class Outcome {
  Proceed,    // stays in the window, nothing handed over
  HandOver,   // cancelled, `handed` given to the desktop
  CancelOnly  // cancelled, nothing handed over
};

struct Case {
  const char* uri;
  Outcome outcome;
  const char* handed = nullptr;  // the normalised text, for HandOver
};

// Each address as the engine reports it, with what the window and the desktop
// get.
const Case kCases[] = {
    // The service itself.
    {"https://myvibrel.com/dashboard", Outcome::Proceed},
    {"https://www.myvibrel.com/dashboard", Outcome::Proceed},
    {"https://myvibrel.com:8443/dashboard", Outcome::Proceed},
    {"https://user:secret@myvibrel.com/", Outcome::Proceed},
    {"HTTPS://MyVibrel.COM/Dashboard", Outcome::Proceed},
    {"https://myvibrel.com", Outcome::Proceed},
    {"https://app.myvibrel.com/", Outcome::HandOver, "https://app.myvibrel.com/"},
    {"https://www.www.myvibrel.com/", Outcome::HandOver, "https://www.www.myvibrel.com/"},
    {"https://myvibrel.com./", Outcome::HandOver, "https://myvibrel.com./"},
    {"http://myvibrel.com/dashboard", Outcome::HandOver, "http://myvibrel.com/dashboard"},
    {"http://www.myvibrel.com", Outcome::HandOver, "http://www.myvibrel.com/"},
    // The local origin: plain http only, no port (with one it is whatever
    // listens on that loopback port).
    {"http://vibrel.localhost/index.html", Outcome::Proceed},
    {"http://vibrel.localhost:8080/any/path?q", Outcome::CancelOnly},
    {"HTTP://VIBREL.LOCALHOST/", Outcome::Proceed},
    {"https://vibrel.localhost/", Outcome::HandOver, "https://vibrel.localhost/"},
    {"http://vibrel.localhost.evil.com/", Outcome::HandOver, "http://vibrel.localhost.evil.com/"},
    {"http://evil.vibrel.localhost/", Outcome::HandOver, "http://evil.vibrel.localhost/"},
    // Inert schemes, whatever follows.
    {"about:blank", Outcome::Proceed},
    {"about:srcdoc", Outcome::Proceed},
    {"data:text/html,<script>alert(1)</script>", Outcome::Proceed},
    {"blob:https://evil.com/0b6c0d5e-1f3a-4b8e-9c3d-2a1b0c9d8e7f", Outcome::Proceed},
    {"vibrel://localhost/index.html", Outcome::Proceed},
    {"VIBREL://localhost/", Outcome::Proceed},
    // Other sites go to the browser, in normalised form.
    {"HTTPS://Example.COM", Outcome::HandOver, "https://example.com/"},
    {"https://example.com/a b?x=1#f", Outcome::HandOver, "https://example.com/a%20b?x=1#f"},
    {"https://[::1]:8443/", Outcome::HandOver, "https://[::1]:8443/"},
    {"https://0x7f.1/", Outcome::HandOver, "https://127.0.0.1/"},
    {"mailto:someone@example.com", Outcome::HandOver, "mailto:someone@example.com"},
    {"tel:+351210000000", Outcome::HandOver, "tel:+351210000000"},
    // Schemes the desktop is never asked to open for a page.
    {"file:///etc/passwd", Outcome::CancelOnly},
    {"file:///C:/Users/me/Downloads/setup.exe", Outcome::CancelOnly},
    {"C:\\Users\\me", Outcome::CancelOnly},
    {"ftp://example.com/file", Outcome::CancelOnly},
    {"ms-settings:privacy", Outcome::CancelOnly},
    {"javascript:alert(1)", Outcome::CancelOnly},
    {"vibrel-other://localhost/", Outcome::CancelOnly},
    // Text that is no URL at all.
    {"", Outcome::CancelOnly},
    {"not a url", Outcome::CancelOnly},
    {"https://", Outcome::CancelOnly},
    {"https://my vibrel.com/", Outcome::CancelOnly},
    // Attempts to pass another host off as the service.
    {"https://myvibrel.com@evil.com/", Outcome::HandOver, "https://myvibrel.com@evil.com/"},
    {"https://myvibrel.com:443@evil.com/", Outcome::HandOver, "https://myvibrel.com:443@evil.com/"},
    {"https://myvibrel.com.evil.com/", Outcome::HandOver, "https://myvibrel.com.evil.com/"},
    {"https://evilmyvibrel.com/", Outcome::HandOver, "https://evilmyvibrel.com/"},
    {"https://wwwxmyvibrel.com/", Outcome::HandOver, "https://wwwxmyvibrel.com/"},
    {"https://www-myvibrel.com/", Outcome::HandOver, "https://www-myvibrel.com/"},
    {"https://myvibrel.co/", Outcome::HandOver, "https://myvibrel.co/"},
    {"https://evil.com\\@myvibrel.com/", Outcome::HandOver, "https://evil.com/@myvibrel.com/"},
    {"https://evil.com#@myvibrel.com/", Outcome::HandOver, "https://evil.com/#@myvibrel.com/"},
    {"https://myvibrel.com\n.evil.com/", Outcome::HandOver, "https://myvibrel.com.evil.com/"},
    {"https://myvibr\xD0\xB5l.com/", Outcome::HandOver, "https://xn--myvibrl-dhg.com/"},
    // Spellings that the parser resolves to the service's own host are the
    // service: the engine connects to the same host.
    {"https://myvibrel%2Ecom/", Outcome::Proceed},
    {"https://MYVIBREL.com/", Outcome::Proceed},
    {"https://\xEF\xBD\x8D\xEF\xBD\x99vibrel.com/", Outcome::Proceed},  // full-width "my"
    {"https://myvi\tbrel.com/", Outcome::Proceed},
    {"https://myvibrel.com\\@evil.com/", Outcome::Proceed},
    {"  https://myvibrel.com/ ", Outcome::Proceed},
};

TEST(NavigationPolicy, DecidesEachAddressAndHandsOverOnlyOpenableOnes) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uri);
    ScriptedPlatform platform;
    const bool proceeds = judge_navigation(platform, c.uri);
    EXPECT_EQ(proceeds, c.outcome == Outcome::Proceed);
    if (c.outcome == Outcome::HandOver) {
      ASSERT_EQ(platform.shell_requests.size(), 1u);
      EXPECT_EQ(platform.shell_requests[0].file, c.handed);
      EXPECT_FALSE(platform.shell_requests[0].parameters);
      EXPECT_FALSE(platform.shell_requests[0].verb);
    } else {
      EXPECT_TRUE(platform.calls.empty());
    }
  }
}

// Reported by the engine, as the program's own loads: the same answers, but
// the desktop gets an address only for a navigation the engine says the user
// started, right after an action of the user that no hand-off has used yet.
TEST(NavigationPolicy, AHandOffNeedsTheUsersGestureAndAFreshAction) {
  struct Way {
    platform::UserGesture gesture;
    bool acted;
  };
  for (const auto& c : kCases) {
    for (Way way : {Way{platform::UserGesture::Yes, true}, Way{platform::UserGesture::No, true},
                    Way{platform::UserGesture::Yes, false}}) {
      SCOPED_TRACE(::testing::Message()
                   << c.uri << " gesture " << (way.gesture == platform::UserGesture::Yes)
                   << " acted " << way.acted);
      const bool hands_over =
          c.outcome == Outcome::HandOver && way.gesture == platform::UserGesture::Yes && way.acted;
      ScriptedPlatform platform;
      HandOffGate gate;
      if (way.acted) gate.user_acted();
      platform::NavigationRequest navigation{c.uri};
      navigation.user_gesture = way.gesture;
      navigation.initiator = platform::Initiator::Program;
      auto policy = [&](const url::Url& url) { return navigation_policy(platform, url); };
      EXPECT_EQ(judge_navigation(navigation, policy, gate), c.outcome == Outcome::Proceed);
      EXPECT_EQ(platform.shell_requests.size(), hands_over ? 1u : 0u);
    }
  }
}

// What a page (or a frame setting `top.location`) may do to the window,
// beyond the program's own loads: never send it to an empty page, a data:
// page, the program's local page or a blob another site made.
TEST(NavigationPolicy, APageTakesTheWindowOnlyToTheServiceOrTheDesktop) {
  struct PageCase {
    const char* uri;
    platform::Frame frame;
    Outcome outcome;
  };
  using platform::Frame;
  const PageCase cases[] = {
      {"https://myvibrel.com/dashboard", Frame::Main, Outcome::Proceed},
      {"blob:https://myvibrel.com/0b6c0d5e-1f3a-4b8e-9c3d-2a1b0c9d8e7f", Frame::Main,
       Outcome::Proceed},
      {"blob:https://www.myvibrel.com:8443/0b6c0d5e", Frame::Main, Outcome::Proceed},
      {"blob:vibrel://localhost/0b6c0d5e", Frame::Main, Outcome::Proceed},
      {"blob:http://vibrel.localhost/0b6c0d5e", Frame::Main, Outcome::Proceed},
      {"blob:https://frame.test/0b6c0d5e-1f3a-4b8e-9c3d-2a1b0c9d8e7f", Frame::Main,
       Outcome::CancelOnly},
      {"blob:https://myvibrel.com.frame.test/0b6c0d5e", Frame::Main, Outcome::CancelOnly},
      {"blob:http://myvibrel.com/0b6c0d5e", Frame::Main, Outcome::CancelOnly},
      {"blob:http://vibrel.localhost:8080/0b6c0d5e", Frame::Main, Outcome::CancelOnly},
      {"blob:null/0b6c0d5e", Frame::Main, Outcome::CancelOnly},
      {"about:blank", Frame::Main, Outcome::CancelOnly},
      {"about:srcdoc", Frame::Main, Outcome::CancelOnly},
      {"data:text/html,<form>Password: <input type=password></form>", Frame::Main,
       Outcome::CancelOnly},
      {"vibrel://localhost/index.html", Frame::Main, Outcome::CancelOnly},
      {"http://vibrel.localhost/", Frame::Main, Outcome::CancelOnly},
      {"http://vibrel.localhost:8080/", Frame::Main, Outcome::CancelOnly},
      {"https://example.com/", Frame::Main, Outcome::HandOver},
      {"mailto:someone@example.com", Frame::Main, Outcome::HandOver},
      // A frame's own navigations are its business, as ever.
      {"about:blank", Frame::Sub, Outcome::Proceed},
      {"data:text/html,hello", Frame::Sub, Outcome::Proceed},
      {"blob:https://frame.test/0b6c0d5e", Frame::Sub, Outcome::Proceed},
      {"mailto:someone@example.com", Frame::Sub, Outcome::HandOver},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    ScriptedPlatform platform;
    HandOffGate gate;
    gate.user_acted();
    platform::NavigationRequest navigation{c.uri, c.frame};
    navigation.user_gesture = platform::UserGesture::Yes;
    auto policy = [&](const url::Url& url) { return navigation_policy(platform, url); };
    EXPECT_EQ(judge_navigation(navigation, policy, gate), c.outcome == Outcome::Proceed);
    EXPECT_EQ(platform.shell_requests.size(), c.outcome == Outcome::HandOver ? 1u : 0u);
  }
}

// A sign-in the user starts on the service and that the server sends to
// another site reaches the desktop once; a page's timer going on with the
// engine's gesture flag still set, or a handler that navigates again and
// again, gets nothing more from the same click.
TEST(NavigationPolicy, OneActionOfTheUserHandsOffOnce) {
  ScriptedPlatform platform;
  HandOffGate gate;
  auto policy = [&](const url::Url& url) { return navigation_policy(platform, url); };
  auto navigate = [&](const char* uri, platform::Redirect redirect) {
    platform::NavigationRequest navigation{uri, platform::Frame::Main, redirect,
                                           platform::UserGesture::Yes};
    return judge_navigation(navigation, policy, gate);
  };
  gate.user_acted();
  EXPECT_TRUE(navigate("https://myvibrel.com/sign-in", platform::Redirect::No));
  EXPECT_FALSE(navigate("https://id.example.com/authorize", platform::Redirect::Yes));
  for (int i = 0; i < 20; ++i)
    EXPECT_FALSE(navigate("mailto:a@example.com", platform::Redirect::No));
  ASSERT_EQ(platform.shell_requests.size(), 1u);
  EXPECT_EQ(platform.shell_requests[0].file, "https://id.example.com/authorize");
}

TEST(HandOffGate, AnActionLastsAFewSecondsAndServesOnce) {
  using namespace std::chrono_literals;
  const auto t = HandOffGate::Clock::now();
  HandOffGate gate;
  EXPECT_FALSE(gate.take(platform::UserGesture::Yes, t));  // no action yet
  gate.user_acted(t);
  EXPECT_FALSE(gate.take(platform::UserGesture::No, t + 1s));  // not the user's navigation
  EXPECT_TRUE(gate.take(platform::UserGesture::Yes, t + 1s));
  EXPECT_FALSE(gate.take(platform::UserGesture::Yes, t + 1s));  // used up
  gate.user_acted(t + 2s);
  EXPECT_FALSE(gate.take(platform::UserGesture::Yes, t + 2s + HandOffGate::kActionLifetime + 1ms));
  gate.user_acted(t + 10s);
  EXPECT_TRUE(gate.take(platform::UserGesture::Yes, t + 10s + HandOffGate::kActionLifetime));
}

// The web process only has the pure decision; it must agree with the policy.
TEST(NavigationPolicy, PureDecisionAgreesWithThePolicy) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uri);
    auto url = url::parse(c.uri);
    if (!url) continue;
    ScriptedPlatform platform;
    EXPECT_EQ(navigation_decision(*url) == NavigationDecision::Allow,
              navigation_policy(platform, *url));
  }
}

TEST(NavigationPolicy, CancelsEvenWhenNoProgramTakesTheAddress) {
  ScriptedPlatform platform;
  platform.script.fail_shell_execute = platform::ShellError{1155, "No application is associated"};
  EXPECT_FALSE(judge_navigation(platform, "mailto:someone@example.com"));
  EXPECT_EQ(platform.calls.back(), "shell_execute mailto:someone@example.com");
}

}  // namespace
}  // namespace vibrel
