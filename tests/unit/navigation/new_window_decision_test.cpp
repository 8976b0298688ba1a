#include "navigation/new_window_decision.h"

#include <gtest/gtest.h>

#include "navigation/navigation_policy.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using platform::UserGesture;
using enum NewWindowDecision;

struct Case {
  const char* uri;
  NewWindowDecision clicked;     // with the user's click on a link
  const char* handed = nullptr;  // what the desktop gets, for HandOff
};

const Case kCases[] = {
    // The window's own addresses load in it.
    {"https://myvibrel.com/settings", LoadInWindow},
    {"https://www.myvibrel.com/", LoadInWindow},
    // A page may not send the window to the program's local page.
    {"http://vibrel.localhost/index.html", Absorb},
    // Other sites, mail and phone go to the desktop, normalised.
    {"HTTPS://Example.COM", HandOff, "https://example.com/"},
    {"http://myvibrel.com/dashboard", HandOff, "http://myvibrel.com/dashboard"},
    {"https://myvibrel.com.evil.com/", HandOff, "https://myvibrel.com.evil.com/"},
    {"mailto:someone@example.com", HandOff, "mailto:someone@example.com"},
    {"tel:+351210000000", HandOff, "tel:+351210000000"},
    // Nothing else opens, in the window or out of it.
    {"file:///etc/passwd", Absorb},
    {"javascript:alert(1)", Absorb},
    {"ftp://example.com/file", Absorb},
    {"ms-settings:privacy", Absorb},
    {"about:blank", Absorb},
    {"data:text/html,<script>alert(1)</script>", Absorb},
    {"blob:https://myvibrel.com/0b6c0d5e-1f3a-4b8e-9c3d-2a1b0c9d8e7f", Absorb},
    {"vibrel://localhost/index.html", Absorb},
    {"", Absorb},
    {"https://my vibrel.com/", Absorb},
};

TEST(NewWindowDecision, AClickedLinkIsTakenAsAPlainClickAndNothingElseOpens) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(new_window_decision(c.uri, UserGesture::Yes), c.clicked);
    EXPECT_EQ(new_window_decision(c.uri, UserGesture::No), Absorb);
  }
}

// Carried out with the window's navigation policy: the desktop gets each
// handed-off address once, and nothing for any other request.
TEST(NewWindowDecision, HandsOffThroughTheNavigationPolicyOnlyWhatTheUserClicked) {
  for (const auto& c : kCases) {
    for (auto gesture : {UserGesture::Yes, UserGesture::No}) {
      SCOPED_TRACE(std::string(c.uri) + (gesture == UserGesture::Yes ? " clicked" : " unasked"));
      platform::ScriptedPlatform platform;
      HandOffGate gate;
      gate.user_acted();
      const bool load = judge_new_window(
          {c.uri, gesture}, [&](const url::Url& url) { return navigation_policy(platform, url); },
          gate);
      const bool clicked = gesture == UserGesture::Yes;
      EXPECT_EQ(load, clicked && c.clicked == LoadInWindow);
      if (clicked && c.clicked == HandOff) {
        ASSERT_EQ(platform.shell_requests.size(), 1u);
        EXPECT_EQ(platform.shell_requests[0].file, c.handed);
      } else {
        EXPECT_TRUE(platform.calls.empty());
      }
    }
  }
}

TEST(NewWindowDecision, AHandlerThatThrowsOpensNothing) {
  HandOffGate gate;
  gate.user_acted();
  EXPECT_FALSE(judge_new_window(
      {"https://example.com/", UserGesture::Yes},
      [](const url::Url&) -> bool { throw std::runtime_error("no"); }, gate));
}

// One click whose handler clicks twenty new-window links reaches the desktop
// once; the next click of the user allows the next hand-off.
TEST(NewWindowDecision, OneClickOfTheUserHandsOffOnce) {
  platform::ScriptedPlatform platform;
  HandOffGate gate;
  auto policy = [&](const url::Url& url) { return navigation_policy(platform, url); };
  gate.user_acted();
  for (int i = 0; i < 20; ++i) {
    judge_new_window({"https://example.com/" + std::to_string(i), UserGesture::Yes}, policy, gate);
  }
  gate.user_acted();
  judge_new_window({"mailto:someone@example.com", UserGesture::Yes}, policy, gate);
  ASSERT_EQ(platform.shell_requests.size(), 2u);
  EXPECT_EQ(platform.shell_requests[0].file, "https://example.com/0");
  EXPECT_EQ(platform.shell_requests[1].file, "mailto:someone@example.com");
}

}  // namespace
}  // namespace vibrel
