#include "navigation/judge_outgoing_request.h"

#include <gtest/gtest.h>

namespace vibrel {

static void PrintTo(RequestVerdict::Action action, std::ostream* out) {
  constexpr const char* kNames[] = {"Send", "Rewrite", "Refuse"};
  *out << kNames[static_cast<int>(action)];
}

static void PrintTo(RequestDestination destination, std::ostream* out) {
  constexpr const char* kNames[] = {"Document", "Frame", "Other"};
  *out << kNames[static_cast<int>(destination)];
}

namespace {

using Action = RequestVerdict::Action;
using enum RequestDestination;

struct Case {
  const char* uri;
  RequestDestination destination;
  Action action;
  const char* rewritten = "";
};

// Only the page's own document is held to the allow-list; frames and other
// loads go out as they are, except that loads of the local origin's http form
// are moved to the custom scheme.
constexpr Case kCases[] = {
    {"https://myvibrel.com/dashboard", Document, Action::Send},
    {"https://www.myvibrel.com:8443/x", Document, Action::Send},
    {"vibrel://localhost/index.html", Document, Action::Send},
    {"about:blank", Document, Action::Send},
    {"https://other.test/", Document, Action::Refuse},
    {"http://myvibrel.com/", Document, Action::Refuse},
    {"https://a.myvibrel.com/", Document, Action::Refuse},
    {"https://other.test/", Frame, Action::Send},
    {"https://other.test/app.js", Other, Action::Send},
    {"http://exa%mple.test/", Document, Action::Refuse},
    {"http://exa%mple.test/", Frame, Action::Send},
    {"http://vibrel.localhost/settings/profile?tab=1#top", Frame, Action::Rewrite,
     "vibrel://localhost/settings/profile?tab=1#top"},
    {"HTTP://Vibrel.LocalHost/a%20b", Frame, Action::Rewrite, "vibrel://localhost/a%20b"},
    {"http://user:pw@vibrel.localhost/x?q", Other, Action::Rewrite, "vibrel://localhost/x?q"},
    // A page (or a frame) taking the window to the local page, whose document
    // the program only ever loads in the custom-scheme form itself.
    {"http://vibrel.localhost", Document, Action::Refuse},
    {"http://vibrel.localhost/index.html", Document, Action::Refuse},
    // With a port it is whatever listens there on loopback.
    {"http://vibrel.localhost:8080/", Document, Action::Refuse},
    {"http://vibrel.localhost:8080/app.js", Other, Action::Send},
    // The https form and look-alike hosts are not the local origin.
    {"https://vibrel.localhost/", Document, Action::Refuse},
    {"http://vibrel.localhost.other.test/", Other, Action::Send},
};

TEST(JudgeOutgoingRequest, FollowsTheAllowListForDocumentsAndMovesTheLocalOrigin) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.uri << ", " << ::testing::PrintToString(c.destination) << " -> "
                 << ::testing::PrintToString(c.action) << " " << c.rewritten);
    RequestVerdict verdict = judge_outgoing_request(c.uri, c.destination);
    EXPECT_EQ(verdict.action, c.action);
    if (c.action == Action::Rewrite) {
      EXPECT_EQ(verdict.uri, c.rewritten);
    }
  }
}

}  // namespace
}  // namespace vibrel
