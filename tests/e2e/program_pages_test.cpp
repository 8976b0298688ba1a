// Pages of the program in the real engine: which failed loads reach the
// program (and as what), which do not (refused navigations, downloads), what
// a program page is to the engine (its address, a reload, its button), and
// the end of the web process.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "click.h"
#include "engine_test.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "navigation/judge_navigation.h"
#include "page_script.h"
#include "platform/gtk/gtk_program_pages.h"
#include "shell_recorder.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

using namespace std::chrono_literals;
using platform::LoadError;
using platform::LoadFailure;

// Drives one web view per test: open() installs handlers that write what the engine reports into
// the fixture's fields, and the test turns the main loop until the entry it waits for appears.
// Things that must not happen, such as an extra error, are checked after the awaited event,
// sometimes after a further fixed wait. Navigations pass through judge_navigation with a recording
// shell, so a link sent out of the program shows up in shell_.opened(). The table test of
// classify_load_error needs no view and stands apart from the fixture.
class ProgramPagesTest : public EngineTest {
 protected:
  WebKitWebView* open(const std::string& url) {
    platform::WebViewHandlers handlers;
    handlers.navigation_starting = [this](const platform::NavigationRequest& navigation) {
      return judge_navigation(shell_, navigation.uri);
    };
    handlers.load_failed = [this](const LoadError& error) { errors_.push_back(error); };
    handlers.process_ended = [this](platform::ProcessEnd why) { ended_ = why; };
    handlers.page_committed = [this](const std::string& uri) { committed_.push_back(uri); };
    // Declines each download with an empty path, so a test that triggers one leaves no file
    // behind.
    handlers.download_starting = [](const platform::DownloadRequest&) {
      return platform::DownloadDecision{.allow = false, .path = {}};
    };
    // The view is kept as well as returned: tests call show_program_page and reload on view_, and
    // run scripts and clicks on the engine's own view.
    view_ = &open_web_view(url, std::move(handlers));
    return webkit_view(*view_);
  }

  // Built from platform(), which the base class constructor has already created by the time this
  // member is initialised.
  ShellRecorder shell_{platform()};
  platform::WebView* view_ = nullptr;
  std::vector<LoadError> errors_;
  std::vector<std::string> committed_;
  // Empty until the engine reports an end, so waiting on has_value() cannot mistake a default
  // value for a report.
  std::optional<platform::ProcessEnd> ended_;
};

TEST(ClassifyLoadError, NamesTheFailureOrLeavesItUnshown) {
  struct Case {
    GQuark domain;
    int code;
    std::optional<LoadFailure> expected;
  } cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::NoConnection},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::NoConnection},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::NoConnection},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::ServerNotFound},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, LoadFailure::ServerNotFound},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, LoadFailure::NoConnection},
      {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, LoadFailure::NoConnection},
      {G_TLS_ERROR, G_TLS_ERROR_EOF, LoadFailure::NoConnection},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::SecureConnectionFailed},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, LoadFailure::SecureConnectionFailed},
      {G_TLS_ERROR, G_TLS_ERROR_MISC, LoadFailure::SecureConnectionFailed},
      {G_IO_ERROR, G_IO_ERROR_FAILED, LoadFailure::Other},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadFailure::Other},
      // Not errors to show: a cancelled load, a refused one, a download.
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
       std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, std::nullopt},
  };
  for (const Case& c : cases) {
    g_autoptr(GError) error = g_error_new_literal(c.domain, c.code, "text");
    // A GError code has a meaning only within its domain, so a failing row prints both to tell
    // which of the table's rows it was.
    EXPECT_EQ(platform::classify_load_error(error), c.expected)
        << g_quark_to_string(c.domain) << " " << c.code;
  }
}

TEST_F(ProgramPagesTest, ARefusedServerIsNoConnectionAndTheEngineShowsNothingOfItsOwn) {
  // A port nothing listens on.
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free port; the bound address then tells which one it was.
  g_autoptr(GSocketAddress) any = g_inet_socket_address_new(loopback, 0);
  ASSERT_TRUE(g_socket_bind(socket, any, TRUE, nullptr));
  g_autoptr(GSocketAddress) bound = g_socket_get_local_address(socket, nullptr);
  int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  // The socket was bound but never listened, and dropping its last reference closes it, so a
  // connection to this port is refused.
  g_object_unref(socket);

  std::string url = "https://" + std::string(kServiceHost) + ":" + std::to_string(port) + "/";
  WebKitWebView* view = open(url);
  ASSERT_TRUE(run_until([&] { return !errors_.empty(); }, 30s));
  EXPECT_EQ(errors_[0].uri, url);
  EXPECT_EQ(errors_[0].failure, LoadFailure::NoConnection) << errors_[0].engine_message;
  // An error page of the engine's own could arrive after the failure is reported, so the text is
  // read only after a pause.
  run_for(500ms);
  // No text of the engine's took the page's place.
  auto text = evaluate(view, "document.body ? document.body.innerText : ''");
  // A script that failed to run must not pass for an empty page.
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "");
}

TEST_F(ProgramPagesTest, AServerThatHangsUpAtOnceIsNoConnection) {
  // It accepts every connection on loopback and closes it before a word.
  struct HangUp {
    static gboolean incoming(GSocketService*, GSocketConnection* connection, GObject*,
                             gpointer accepted) {
      // The service emits its signal from the main loop the test itself turns, so a plain int is
      // enough as the counter.
      ++*static_cast<int*>(accepted);
      g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
      return TRUE;
    }
  };
  int accepted = 0;
  g_autoptr(GSocketService) service = g_socket_service_new();
  g_signal_connect(service, "incoming", G_CALLBACK(HangUp::incoming), &accepted);
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) any = g_inet_socket_address_new(loopback, 0);
  g_autoptr(GSocketAddress) bound = nullptr;
  ASSERT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(service), any, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr));
  g_socket_service_start(service);
  int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));

  std::string url = "https://" + std::string(kServiceHost) + ":" + std::to_string(port) + "/";
  open(url);
  ASSERT_TRUE(run_until([&] { return !errors_.empty(); }, 30s));
  g_socket_service_stop(service);
  g_socket_listener_close(G_SOCKET_LISTENER(service));
  // A refused connection also counts as NoConnection; the counter shows that this failure came
  // after a connection was accepted.
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(errors_[0].uri, url);
  EXPECT_EQ(errors_[0].failure, LoadFailure::NoConnection) << errors_[0].engine_message;
}

TEST_F(ProgramPagesTest, AnUntrustedCertificateIsASecureConnectionFailureWithNoWayPast) {
  // The fixture has its context trust the certificate of server(), not the one this second server
  // presents.
  HttpsTestServer impostor;  // its own certificate, which nothing trusts
  impostor.serve_html("/dashboard", "<title>impostor</title>");
  std::string url = impostor.url(kServiceHost, "/dashboard");
  open(url);
  ASSERT_TRUE(run_until([&] { return !errors_.empty(); }, 30s));
  EXPECT_EQ(errors_[0].uri, url);
  EXPECT_EQ(errors_[0].failure, LoadFailure::SecureConnectionFailed);
  // No hit means the load stopped at the handshake, before the page was requested.
  EXPECT_EQ(impostor.hits(kServiceHost, "/dashboard"), 0);
}

TEST_F(ProgramPagesTest, RefusedNavigationsAndDownloadsAreNoErrors) {
  TestResponse attachment;
  attachment.content_type = "text/plain";
  attachment.headers.emplace_back("Content-Disposition", "attachment; filename=\"a.txt\"");
  attachment.body = "file";
  server().serve("/file", attachment);
  server().serve_html("/start", "<title>start</title><a id=away href='" +
                                    server().url(kOtherHost, "/") + "'>away</a>");
  WebKitWebView* view = open(server().url(kServiceHost, "/start"));
  ASSERT_TRUE(wait_for_title(view, "start"));

  ASSERT_TRUE(evaluate(view, "location.href = '" + server().url(kServiceHost, "/file") + "'; 0"));
  // The hit shows the attachment was really requested, so the missing error below is not due to a
  // load that never began.
  ASSERT_TRUE(run_until([&] { return server().hits(kServiceHost, "/file") > 0; }));
  auto clicked = click_element(view, "away");
  ASSERT_TRUE(clicked) << clicked.error();
  ASSERT_TRUE(run_until([&] { return !shell_.opened().empty(); }));
  run_for(1s);
  // The message reads errors_[0] only when the check fails, which is when the list has an entry.
  EXPECT_TRUE(errors_.empty()) << errors_[0].uri;
  EXPECT_EQ(webkit_web_view_get_uri(view), server().url(kServiceHost, "/start"));
}

TEST_F(ProgramPagesTest, AProgramPageStandsInForItsAddressAndItsButtonLoadsIt) {
  server().serve_html("/dashboard", "<title>dashboard</title>");
  const std::string url = server().url(kServiceHost, "/dashboard");
  WebKitWebView* view = open(url);
  ASSERT_TRUE(wait_for_title(view, "dashboard"));
  ASSERT_EQ(committed_.size(), 1u);

  const std::string page = "<title>program page</title><a id=retry href='" + url + "'>Retry</a>";
  // The text is shown under the address of the site's page, without a request to the server.
  view_->show_program_page(page, url);
  ASSERT_TRUE(wait_for_title(view, "program page"));
  EXPECT_EQ(view_->current_uri(), url);
  EXPECT_EQ(committed_.size(), 1u) << "the program page counted as a page of the site";

  // The engine's reload goes to the address, not to the program's text.
  view_->reload();
  // The title was "program page" until now, so this wait cannot be met by the earlier dashboard.
  ASSERT_TRUE(wait_for_title(view, "dashboard"));
  // One hit from the first load and one from the reload; showing the program page added none.
  EXPECT_EQ(server().hits(kServiceHost, "/dashboard"), 2);
  EXPECT_EQ(committed_.size(), 2u);

  // The button is a plain link: a navigation the policy judges like any other.
  view_->show_program_page(page, url);
  ASSERT_TRUE(wait_for_title(view, "program page"));
  auto clicked = click_element(view, "retry");
  ASSERT_TRUE(clicked) << clicked.error();
  ASSERT_TRUE(wait_for_title(view, "dashboard"));
  EXPECT_EQ(server().hits(kServiceHost, "/dashboard"), 3);
}

TEST_F(ProgramPagesTest, AKilledWebProcessIsReportedAsACrash) {
  server().serve_html("/dashboard", "<title>dashboard</title>");
  WebKitWebView* view = open(server().url(kServiceHost, "/dashboard"));
  ASSERT_TRUE(wait_for_title(view, "dashboard"));
  // This test's own web processes: children of this process, by name.
  int killed = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries without a readable stat file, and processes that ended since the listing, are
    // skipped.
    if (!std::getline(stat, line)) continue;
    // The name stands in parentheses and may itself hold spaces or parentheses, hence the last
    // closing one. In "812 (WebKitWebProces) S 790" open is 4 and close is 20: the name is the 15
    // characters from 5, and the rest from 22 reads "S 790".
    auto close = line.rfind(')');
    auto open = line.find('(');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    // The kernel cuts process names to 15 characters, so the final "s" is missing. The parent
    // check spares the web processes of other programs, and also passes over /proc/self, whose
    // name std::stoi could not parse.
    if (parent == getpid() && line.substr(open + 1, close - open - 1) == "WebKitWebProces") {
      ::kill(std::stoi(entry.path().filename().string()), SIGKILL);
      ++killed;
    }
  }
  // Without a killed process the wait below would run its full 30 seconds for a report that has no
  // cause.
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(run_until([&] { return ended_.has_value(); }, 30s));
  EXPECT_EQ(*ended_, platform::ProcessEnd::Crashed);
  EXPECT_TRUE(errors_.empty()) << "the crash also showed as a load error";
}

}  // namespace
}  // namespace vibrel::e2e
