#include "platform/authentication_gate.h"

#include <gtest/gtest.h>

namespace vibrel::platform {
namespace {

using Verdict = AuthenticationGate::Verdict;

constexpr char kService[] = "https://myvibrel.com";

TEST(AuthenticationGate, OnlyThePagesOwnOriginOrAProxyIsAsked) {
  struct Case {
    AuthenticationAsk ask;
    Verdict verdict;
  };
  const Case cases[] = {
      {{kService, kService}, Verdict::Ask},
      {{"https://frame.test", kService}, Verdict::Refuse},
      // Another origin of the same host: a port, a scheme, a subdomain.
      {{"https://myvibrel.com:8443", kService}, Verdict::Refuse},
      {{"http://myvibrel.com", kService}, Verdict::Refuse},
      {{"https://www.myvibrel.com", kService}, Verdict::Refuse},
      {{"null", "null"}, Verdict::Refuse},
      {{"", ""}, Verdict::Refuse},
      {{kService, ""}, Verdict::Refuse},
      {{"https://proxy.example:3128", kService, true}, Verdict::Ask},
  };
  for (const Case& c : cases) {
    AuthenticationGate gate;
    EXPECT_EQ(gate.asking(c.ask), c.verdict)
        << c.ask.resource_origin << " in " << c.ask.page_origin;
  }
}

TEST(AuthenticationGate, OneDialogAtATimeAndOnePerPageLoad) {
  AuthenticationGate gate;
  EXPECT_EQ(gate.asking({kService, kService}), Verdict::Ask);
  // While it is open, and after it closed (a retry, a page asking again).
  EXPECT_EQ(gate.asking({kService, kService}), Verdict::Refuse);
  gate.closed();
  EXPECT_EQ(gate.asking({kService, kService}), Verdict::Refuse);
  EXPECT_EQ(gate.asking({"https://proxy.example:3128", kService, true}), Verdict::Refuse);

  gate.page_load_started();
  EXPECT_EQ(gate.asking({kService, kService}), Verdict::Ask);
  // A new load while it is open: still the one dialog.
  gate.page_load_started();
  EXPECT_EQ(gate.asking({kService, kService}), Verdict::Refuse);
  gate.closed();
  EXPECT_EQ(gate.asking({kService, kService}), Verdict::Ask);
}

}  // namespace
}  // namespace vibrel::platform
