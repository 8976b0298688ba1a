// The engine environment on WebKitGTK: what reaches the disk (profile, downloads),
// the window (full screen, a page's window.close()) and the pages (language).
// The whole user environment of this process (home, XDG folders, language)
// lives in a temporary folder, set before GLib first reads it.

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "click.h"
#include "engine/create_web_view.h"
#include "engine/engine_runtime.h"
#include "engine/ensure_user_data_folder.h"
#include "https_test_server.h"
#include "keys.h"
#include "loopback_hosts.h"
#include "main_loop.h"
#include "page_script.h"
#include "platform/gtk/gtk_engine_context.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/make_gtk_platform.h"
#include "test_hosts.h"

namespace vibrel::platform {
static void PrintTo(DragKind kind, std::ostream* out) {
  constexpr const char* kNames[] = {"Entered", "Over", "Dropped", "Left"};
  *out << kNames[static_cast<int>(kind)];
}
}  // namespace vibrel::platform

namespace vibrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kIdentifier[] = "com.myvibrel.app";
constexpr char kDownloadFolderName[] = "Transferências";
// Set by the parent for its child runs (run_child_test).
constexpr char kChildVariable[] = "VIBREL_E2E_CHILD";
// Set by the parent for the child runs of the profile test.
constexpr char kPhaseVariable[] = "VIBREL_E2E_PROFILE_PHASE";
constexpr char kOriginVariable[] = "VIBREL_E2E_ORIGIN";
constexpr char kCertificateVariable[] = "VIBREL_E2E_CERTIFICATE";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class UserEnvironment {
 public:
  UserEnvironment() {
    if (std::getenv(kChildVariable)) return;  // a child run: the parent set it all
    char pattern[] = "/tmp/vibrel-e2e-engine-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "config");
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("LANGUAGE", "pt_PT", 1);
    std::ofstream(root_ / "config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/" << kDownloadFolderName << "\"\n";
  }
  ~UserEnvironment() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const UserEnvironment kUserEnvironment;

fs::path home() { return std::getenv("HOME"); }

// A window that records what its web view asks of it and passes it on: under
// Xvfb no window manager answers a full-screen request, so the request itself
// is what a test can see.
class RecordingWindow final : public platform::Window {
 public:
  explicit RecordingWindow(platform::Window& window) : window_(window) {}
  platform::LogicalSize inner_size() const override { return window_.inner_size(); }
  void set_full_screen(bool full_screen) override {
    full_screen_requests.push_back(full_screen);
    window_.set_full_screen(full_screen);
  }
  bool is_full_screen() const override { return window_.is_full_screen(); }
  void close() override { window_.close(); }
  void present() override { window_.present(); }
  std::expected<std::unique_ptr<platform::WebView>, platform::Error> create_web_view(
      platform::EngineContext& context, platform::WebViewConfig config) override {
    return window_.create_web_view(context, std::move(config));
  }
  std::vector<bool> full_screen_requests;

 private:
  platform::Window& window_;
};

class EngineEnvironmentTest : public ::testing::Test {
 protected:
  EngineEnvironmentTest() {
    route_test_hosts_to_loopback();
    platform_ = platform::make_gtk_platform();
    if (auto loop = platform_->create_event_loop(); !loop) {
      throw std::runtime_error("no display: " + loop.error().description);
    }
    runtime_.emplace(create_engine_runtime(*platform_, kIdentifier));
  }

  ~EngineEnvironmentTest() override {
    view_.reset();
    recording_.reset();
    window_.reset();
    run_for(std::chrono::milliseconds(50));
    runtime_.reset();
  }

  // The context the web views will share, made ahead of them so that it
  // trusts the test server before their first page loads.
  WebKitWebContext* prepare_context(const GTlsCertificate* certificate = nullptr) {
    auto folder = ensure_user_data_folder(*platform_, kIdentifier);
    if (!folder) throw std::runtime_error("no profile folder: " + folder.error().description);
    auto context = acquire_engine_context(*platform_, *runtime_, *folder, "test");
    if (!context) throw std::runtime_error("no engine context: " + context.error().description);
    WebKitWebContext* web_context =
        static_cast<platform::GtkEngineContext&>(**context).web_context();
    if (certificate) {
      webkit_web_context_allow_tls_certificate_for_host(web_context,
                                                        const_cast<GTlsCertificate*>(certificate),
                                                        std::string(kServiceHost).c_str());
    } else {
      trust_test_certificate(web_context, server(), kTestHosts);
    }
    return web_context;
  }

  HttpsTestServer& server() {
    if (!server_) server_ = std::make_unique<HttpsTestServer>();
    return *server_;
  }

  std::string service_url(std::string_view path) { return server().url(kServiceHost, path); }

  platform::WebView& open(WebViewRequest request) {
    platform::WindowAttributes attributes;
    attributes.title = "Vibrel";
    attributes.inner_size = {800, 600};
    attributes.destroyed = [this] { window_destroyed_ = true; };
    auto window = platform_->create_window(std::move(attributes));
    if (!window) throw std::runtime_error("no window: " + window.error().description);
    window_ = std::move(*window);
    recording_ = std::make_unique<RecordingWindow>(*window_);
    if (!request.navigation_policy) {
      request.navigation_policy = [](const platform::NavigationRequest&) { return true; };
    }
    auto view = create_web_view(*platform_, *runtime_, *recording_, platform::Theme::Light,
                                std::move(request));
    if (!view) throw std::runtime_error("no web view: " + view.error().description);
    view_ = std::move(*view);
    return *view_;
  }

  platform::WebView& open(std::string start_url) {
    WebViewRequest request;
    request.label = "main";
    request.start_url = std::move(start_url);
    return open(std::move(request));
  }

  WebKitWebView* wk() { return platform::webkit_view_of(*view_); }

  bool wait_for_script(std::string_view script, const nlohmann::json& expected,
                       std::chrono::milliseconds timeout = kDefaultTimeout) {
    return run_until(
        [&] {
          auto value = evaluate(wk(), script, std::chrono::milliseconds(2000));
          return value && *value == expected;
        },
        timeout);
  }

  std::unique_ptr<platform::Platform> platform_;
  std::optional<EngineRuntime> runtime_;
  std::unique_ptr<HttpsTestServer> server_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<RecordingWindow> recording_;
  std::unique_ptr<platform::WebView> view_;
  bool window_destroyed_ = false;
};

std::string show(const std::expected<nlohmann::json, std::string>& value) {
  return value ? value->dump() : "error: " + value.error();
}

// A left click as the window system delivers it, so that the page sees a user
// gesture.
void click(WebKitWebView* view, double x, double y) {
  ASSERT_TRUE(press_button_at(GTK_WIDGET(view), 1, x, y).has_value());
}

// Ctrl + the mouse wheel, as the window system delivers it.
void control_wheel(WebKitWebView* view, GdkScrollDirection direction) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(window));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = 100;
  event->scroll.y = 100;
  event->scroll.state = GDK_CONTROL_MASK;
  event->scroll.direction = direction;
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gdk_event_set_source_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// --- profile ---------------------------------------------------------------------

constexpr char kWritePage[] = R"(<script>localStorage.setItem("note", "kept")</script>)";

// One run of the program against the parent's server: the first stores a
// cookie and a localStorage value, the second reads them back.
TEST_F(EngineEnvironmentTest, ProfileRun) {
  const char* phase = std::getenv(kPhaseVariable);
  if (!phase) GTEST_SKIP() << "run by ProfileSurvivesARestart";
  g_autoptr(GError) error = nullptr;
  g_autoptr(GTlsCertificate) certificate =
      g_tls_certificate_new_from_file(std::getenv(kCertificateVariable), &error);
  ASSERT_TRUE(certificate) << error->message;
  prepare_context(certificate);
  std::string origin = std::getenv(kOriginVariable);

  if (std::string(phase) == "write") {
    open(origin + "/write");
    ASSERT_TRUE(wait_for_script("localStorage.getItem('note')", "kept"));
    ASSERT_TRUE(wait_for_script("document.cookie", "kept=yes"));
  } else {
    open(origin + "/read");
    ASSERT_TRUE(wait_for_script("location.pathname + ' ' + document.readyState", "/read complete"));
    EXPECT_EQ(show(evaluate(wk(), "document.cookie")), "\"kept=yes\"");
    EXPECT_EQ(show(evaluate(wk(), "localStorage.getItem('note')")), "\"kept\"");
  }
}

struct ChildRun {
  bool exited = false;
  int status = 0;
};

// Runs the test `name` of this executable in a new process with `variables`
// set, keeping the loop (and so the parent's server) running meanwhile. A
// child that has not finished by `deadline` is killed: a test that freezes the
// program fails instead of hanging the run. True when the test passed.
bool run_child_test(std::string_view name,
                    const std::vector<std::pair<std::string, std::string>>& variables,
                    std::chrono::seconds deadline, std::string& log) {
  gchar** environment = g_get_environ();
  environment = g_environ_setenv(environment, kChildVariable, "1", TRUE);
  // The loopback resolver this process preloads into its engine's processes is
  // not for the child itself, whose own engine gets it anew; a sanitized child
  // needs its sanitizer runtime to be its first library.
  environment = g_environ_unsetenv(environment, "LD_PRELOAD");
  for (const auto& [variable, value] : variables) {
    environment = g_environ_setenv(environment, variable.c_str(), value.c_str(), TRUE);
  }
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=*." + std::string(name);
  const gchar* argv[] = {self.c_str(), filter.c_str(), nullptr};
  GPid pid = 0;
  gint out = -1;
  g_autoptr(GError) error = nullptr;
  bool started = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), environment,
                                          G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                          nullptr, &out, nullptr, &error);
  g_strfreev(environment);
  if (!started) {
    log = error->message;
    return false;
  }
  ChildRun run;
  g_child_watch_add(
      pid,
      [](GPid pid, gint status, gpointer data) {
        auto* run = static_cast<ChildRun*>(data);
        run->exited = true;
        run->status = status;
        g_spawn_close_pid(pid);
      },
      &run);
  // The child's output is read as it comes, so that it never blocks on a full pipe.
  GIOChannel* channel = g_io_channel_unix_new(out);
  g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
  auto drain = [&] {
    gchar buffer[4096];
    gsize read = 0;
    while (g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr) ==
               G_IO_STATUS_NORMAL &&
           read > 0) {
      log.append(buffer, read);
    }
  };
  bool finished = run_until(
      [&] {
        drain();
        return run.exited;
      },
      deadline);
  if (!finished) {
    ::kill(pid, SIGKILL);
    run_until([&] { return run.exited; }, std::chrono::seconds(10));
    log += "\n(killed after " + std::to_string(deadline.count()) + " s)";
  }
  drain();
  g_io_channel_shutdown(channel, FALSE, nullptr);
  g_io_channel_unref(channel);
  return finished && g_spawn_check_wait_status(run.status, nullptr) &&
         log.find("[  PASSED  ] 1 test") != std::string::npos;
}

// Runs ProfileRun in a new process with `phase`, serving it meanwhile.
bool run_profile_phase(const std::string& phase, const fs::path& data_home,
                       const std::string& origin, const fs::path& certificate, std::string& log) {
  return run_child_test("ProfileRun",
                        {{kPhaseVariable, phase},
                         {kOriginVariable, origin},
                         {kCertificateVariable, certificate.string()},
                         {"XDG_DATA_HOME", data_home.string()}},
                        std::chrono::seconds(60), log);
}

TEST_F(EngineEnvironmentTest, ProfileSurvivesARestart) {
  TestResponse write;
  write.body = kWritePage;
  write.headers.emplace_back("Set-Cookie", "kept=yes; Max-Age=86400; Path=/; Secure");
  server().serve("/write", write);
  server().serve_html("/read", "<p>again</p>");
  fs::path runs = kUserEnvironment.root() / "profile-runs";
  fs::path data_home = runs / "data";
  fs::create_directories(runs);
  fs::path certificate = runs / "certificate.pem";
  {
    g_autofree gchar* pem = nullptr;
    g_object_get(server().certificate(), "certificate-pem", &pem, nullptr);
    std::ofstream(certificate) << pem;
  }
  std::string origin = server().origin(kServiceHost);

  std::string log;
  ASSERT_TRUE(run_profile_phase("write", data_home, origin, certificate, log)) << log;
  EXPECT_TRUE(fs::is_directory(data_home / kIdentifier));
  log.clear();
  EXPECT_TRUE(run_profile_phase("read", data_home, origin, certificate, log)) << log;
}

// --- downloads ---------------------------------------------------------------------

TestResponse attachment(std::string body, const std::string& name = "report.txt") {
  TestResponse response;
  response.content_type = "text/plain";
  response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
  response.body = std::move(body);
  return response;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(EngineEnvironmentTest, DownloadsLandInTheDownloadFolderWithoutReplacingAnything) {
  prepare_context();
  fs::path folder = home() / kDownloadFolderName;
  server().serve_html("/page", "<p>downloads</p>");
  server().serve("/report", attachment("first"));
  open(service_url("/page"));
  ASSERT_TRUE(wait_for_script("document.body.textContent", "downloads"));

  view_->load_uri(service_url("/report"));
  ASSERT_TRUE(run_until([&] { return read_file(folder / "report.txt") == "first"; }));
  server().serve("/report", attachment("second"));
  view_->load_uri(service_url("/report"));
  ASSERT_TRUE(run_until([&] { return read_file(folder / "report (1).txt") == "second"; }));

  run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(read_file(folder / "report.txt"), "first");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"report (1).txt", "report.txt"}));
  EXPECT_EQ(show(evaluate(wk(), "document.body.textContent")), "\"downloads\"");
}

// The user clicks a service page's link whose answer is an attachment named
// with 300 characters, more than the file system takes.
TEST_F(EngineEnvironmentTest, LongNamedDownloadRun) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by ALongNamedDownloadIsSavedUnderACutName";
  prepare_context();
  server().serve("/file", attachment("from the frame", std::string(300, 'a') + ".txt"));
  server().serve_html("/page", "<p id=text>still here</p><a id=get href=/file>get</a>");
  open(service_url("/page"));
  ASSERT_TRUE(wait_for_script("text.textContent", "still here"));
  auto clicked = click_element(wk(), "get");
  ASSERT_TRUE(clicked.has_value()) << clicked.error();

  fs::path folder = home() / kDownloadFolderName;
  // The engine's partial file "<name>.wkdownload" must fit in 255 bytes too.
  std::string saved = std::string(240, 'a') + ".txt";
  ASSERT_TRUE(run_until([&] { return read_file(folder / saved) == "from the frame"; }, 60s))
      << ::testing::PrintToString(names_in(folder));
  EXPECT_TRUE(wait_for_script("text.textContent", "still here"));
  run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{saved});
}

// The download once froze the program for good (every shorter "name (n).txt"
// was still too long, and a name the file system refused counted as taken), so
// it runs in a child process that is killed when it does not finish.
TEST_F(EngineEnvironmentTest, ALongNamedDownloadIsSavedUnderACutName) {
  fs::path run = kUserEnvironment.root() / "long-name-run";
  std::string log;
  EXPECT_TRUE(run_child_test(
      "LongNamedDownloadRun",
      {{"HOME", (run / "home").string()}, {"XDG_DATA_HOME", (run / "data").string()}}, 90s, log))
      << log;
}

// --- full screen and close ---------------------------------------------------------------

constexpr char kFullScreenPage[] = R"(<body style="margin:0">
<div id="player" style="position:fixed;inset:0;background:#123"></div>
<script>
var clicks = 0, outcome = "";
player.onclick = () => { ++clicks; player.requestFullscreen().then(() => outcome = "ok", e => outcome = String(e)); };
</script></body>)";

TEST_F(EngineEnvironmentTest, PageFullScreenTakesTheWindowAlong) {
  prepare_context();
  server().serve_html("/player", kFullScreenPage);
  open(service_url("/player"));
  ASSERT_TRUE(wait_for_script("location.pathname + ' ' + document.readyState", "/player complete"));
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(wk())); }));

  // The engine drops input that arrives before the page's first frame is on
  // screen; a user would simply click again.
  for (int attempt = 0; attempt < 20 && recording_->full_screen_requests.empty(); ++attempt) {
    click(wk(), 100, 100);
    run_until([&] { return !recording_->full_screen_requests.empty(); },
              std::chrono::milliseconds(500));
  }
  ASSERT_FALSE(recording_->full_screen_requests.empty())
      << show(evaluate(wk(), "[clicks, outcome]"));
  EXPECT_EQ(recording_->full_screen_requests, std::vector<bool>{true});
  EXPECT_TRUE(wait_for_script("document.fullscreenElement === player", true));

  ASSERT_TRUE(evaluate(wk(), "document.exitFullscreen(), 0"));
  ASSERT_TRUE(run_until([&] { return recording_->full_screen_requests.size() == 2; }));
  EXPECT_EQ(recording_->full_screen_requests, (std::vector<bool>{true, false}));
  EXPECT_TRUE(wait_for_script("document.fullscreenElement", nullptr));
  // WebKitGTK 2.50 crashes when a view goes within moments of leaving full
  // screen; the user cannot be that fast, the fixture can.
  run_for(std::chrono::milliseconds(3000));
}

// The page's own `window.close()` closes the window as its close box does; a
// framed site's `top.close()`, even on the user's click in it, closes nothing.
TEST_F(EngineEnvironmentTest, OnlyThePagesOwnCloseClosesTheWindow) {
  prepare_context();
  server().serve_html("/widget",
                      "<body style='margin:0'><button style='width:100vw;height:100vh' "
                      "onclick='top.close()'>close</button>");
  server().serve_html("/closing",
                      "<body style='margin:0'><iframe style='width:400px;"
                      "height:300px;border:0' src='" +
                          server().url(kFrameHost, "/widget") + "'></iframe>");
  int close_requests = 0;
  WebViewRequest request;
  request.label = "main";
  request.start_url = service_url("/closing");
  request.close_window = [&] { ++close_requests; };
  open(std::move(request));
  ASSERT_TRUE(run_until([&] { return server().hits(kFrameHost, "/widget") == 1; }));
  run_for(std::chrono::milliseconds(500));

  click(wk(), 200, 150);
  // Longer than the view waits for the web process's report of a close.
  run_for(std::chrono::milliseconds(6000));
  EXPECT_EQ(close_requests, 0);

  ASSERT_TRUE(evaluate(wk(), "window.close(); 0"));
  ASSERT_TRUE(run_until([&] { return close_requests == 1; }));
  run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(close_requests, 1);
}

// --- drops ------------------------------------------------------------------------

// A small window elsewhere on the screen that offers a file for dragging, the
// way a file manager does.
class FileDragSource {
 public:
  FileDragSource(std::string uri, int x, int y) : uri_(std::move(uri)) {
    window_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(window_), x, y);
    gtk_window_set_default_size(GTK_WINDOW(window_), 100, 100);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window_), box);
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_data_get), this);
    gtk_widget_show_all(window_);
  }
  ~FileDragSource() { gtk_widget_destroy(window_); }
  GtkWidget* window() const { return window_; }

 private:
  static void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                          gpointer self) {
    const gchar* uris[] = {static_cast<FileDragSource*>(self)->uri_.c_str(), nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
  }
  std::string uri_;
  GtkWidget* window_ = nullptr;
};

// Moves the real pointer (XTest) while the loop keeps running, so that both
// ends of the drag see it as the window system reports it.
bool run_pointer(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  std::vector<const gchar*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  GPid pid = 0;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, nullptr)) {
    return false;
  }
  bool done = false;
  g_child_watch_add(
      pid,
      [](GPid pid, gint, gpointer done) {
        *static_cast<bool*>(done) = true;
        g_spawn_close_pid(pid);
      },
      &done);
  return run_until([&] { return done; }, std::chrono::seconds(30));
}

constexpr char kDropPage[] = R"(<body style="margin:0;height:100vh">
<script>var drops = 0; addEventListener("dragover", e => e.preventDefault());
addEventListener("drop", e => { e.preventDefault(); ++drops; });</script></body>)";

TEST_F(EngineEnvironmentTest, DroppedFilesNeverReachTheEngineOrThePage) {
  prepare_context();
  server().serve_html("/drop", kDropPage);
  fs::path file = kUserEnvironment.root() / "dropped.txt";
  std::ofstream(file) << "kept where it is";
  g_autofree gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);

  std::vector<platform::DragEvent> drags;
  WebViewRequest request;
  request.label = "main";
  request.start_url = service_url("/drop");
  request.drag = [&](const platform::DragEvent& event) { drags.push_back(event); };
  open(std::move(request));
  ASSERT_TRUE(wait_for_script("location.pathname + ' ' + document.readyState", "/drop complete"));
  gtk_window_move(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(wk()))), 0, 0);
  FileDragSource source(uri, 500, 350);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(source.window()); }));
  run_for(std::chrono::milliseconds(500));

  ASSERT_TRUE(
      run_pointer({"mousemove", "550",   "400",       "sleep",   "0.2", "mousedown", "1",
                   "sleep",     "0.2",   "mousemove", "500",     "380", "sleep",     "0.2",
                   "mousemove", "300",   "250",       "sleep",   "0.2", "mousemove", "200",
                   "200",       "sleep", "0.3",       "mouseup", "1",   "sleep",     "0.3"}));
  run_until([&] { return !drags.empty() && drags.back().kind == platform::DragKind::Dropped; });

  ASSERT_FALSE(drags.empty());
  EXPECT_EQ(drags.front().kind, platform::DragKind::Entered);
  EXPECT_EQ(drags.back().kind, platform::DragKind::Dropped);
  EXPECT_EQ(drags.back().paths, std::vector<std::string>{file.string()});
  for (std::size_t i = 1; i + 1 < drags.size(); ++i) {
    EXPECT_EQ(drags[i].kind, platform::DragKind::Over) << i;
  }
  EXPECT_EQ(evaluate(wk(), "[location.pathname, drops]"), nlohmann::json({"/drop", 0}));
  EXPECT_EQ(read_file(file), "kept where it is");
}

// --- settings ---------------------------------------------------------------------

constexpr char kWheelPage[] = R"(<body style="margin:0;height:3000px">
<script>var wheels = 0; addEventListener("wheel", () => ++wheels);</script></body>)";

TEST_F(EngineEnvironmentTest, ControlWheelReachesThePageWithoutZooming) {
  prepare_context();
  server().serve_html("/wheel", kWheelPage);
  open(service_url("/wheel"));
  ASSERT_TRUE(wait_for_script("location.pathname + ' ' + document.readyState", "/wheel complete"));

  WebKitSettings* settings = webkit_web_view_get_settings(wk());
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_TRUE(webkit_settings_get_enable_javascript(settings));

  for (int attempt = 0; attempt < 20; ++attempt) {
    control_wheel(wk(), GDK_SCROLL_UP);
    if (wait_for_script("wheels > 0", true, std::chrono::milliseconds(500))) break;
  }
  ASSERT_EQ(evaluate(wk(), "wheels > 0"), nlohmann::json(true));
  control_wheel(wk(), GDK_SCROLL_UP);
  run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(webkit_web_view_get_zoom_level(wk()), 1.0);
  EXPECT_EQ(evaluate(wk(), "[devicePixelRatio, visualViewport.scale]"), nlohmann::json({1, 1}));
}

// --- language and runtime ------------------------------------------------------------

TEST_F(EngineEnvironmentTest, PagesSeeTheDesktopLanguage) {
  EXPECT_EQ(platform_->user_default_ui_language(), "pt-PT");
  prepare_context();
  server().serve_html("/page", "<p>olá</p>");
  open(service_url("/page"));
  EXPECT_TRUE(wait_for_script("navigator.languages[0]", "pt-PT"));
}

TEST_F(EngineEnvironmentTest, RuntimeIsFoundWithItsHelperProcesses) {
  EXPECT_TRUE(runtime_->runtime_available);
  auto version = platform_->available_engine_version();
  ASSERT_TRUE(version) << version.error().description;
  EXPECT_EQ(*version, std::to_string(webkit_get_major_version()) + "." +
                          std::to_string(webkit_get_minor_version()) + "." +
                          std::to_string(webkit_get_micro_version()));
}

}  // namespace
}  // namespace vibrel::e2e
