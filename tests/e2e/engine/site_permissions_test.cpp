// Site permission requests on the real engine, through the program's own view
// code: the prompt in the window, answers kept in the profile folder across a
// restart, a corrupt answers file, a flood of requests, requests of a site the
// dashboard frames (frame.test) taken as that site's own, through whatever
// frame and way of asking it uses, and notifications of an allowed page
// reaching the desktop's notification service on a real session bus (the test
// runs under dbus-run-session with a notification service of its own on it).
// The prompt is also attacked as a user meets it: a double click with the
// real pointer on a framed site's button where Allow will appear, typing into
// the page as a prompt appears, sixty framed sites asking over and over, and a
// prompt left behind by a page the user has left.

#include "engine/site_permissions.h"

#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "click.h"
#include "engine/create_web_view.h"
#include "engine/engine_runtime.h"
#include "engine/ensure_user_data_folder.h"
#include "engine/site_permission_store.h"
#include "https_test_server.h"
#include "keys.h"
#include "load_watcher.h"
#include "loopback_hosts.h"
#include "main_loop.h"
#include "notification_service.h"
#include "page_script.h"
#include "platform/gtk/gtk_engine_context.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/make_gtk_platform.h"
#include "real_pointer.h"
#include "temp_folder.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kIdentifier[] = "com.myvibrel.app";

// The user's data folder lives in a temporary folder, set before GLib reads it.
class DataHome {
 public:
  DataHome() { ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1); }
  fs::path profile() const { return folder_.path() / kIdentifier; }

 private:
  TempFolder folder_{"vibrel-e2e-site-permissions"};
};

const DataHome kDataHome;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void collect_info_bars(GtkWidget* widget, std::vector<GtkInfoBar*>& out) {
  if (GTK_IS_INFO_BAR(widget)) {
    if (gtk_widget_get_visible(widget)) out.push_back(GTK_INFO_BAR(widget));
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) {
    collect_info_bars(GTK_WIDGET(child->data), out);
  }
  g_list_free(children);
}

GtkWidget* find_widget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& wanted) {
  if (wanted(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child && !found; child = child->next) {
    found = find_widget(GTK_WIDGET(child->data), wanted);
  }
  g_list_free(children);
  return found;
}

std::string prompt_text(GtkInfoBar* bar) {
  GtkWidget* label =
      find_widget(gtk_info_bar_get_content_area(bar), [](GtkWidget* w) { return GTK_IS_LABEL(w); });
  return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

GtkButton* prompt_button(GtkInfoBar* bar, const std::string& text) {
  return GTK_BUTTON(find_widget(GTK_WIDGET(bar), [&](GtkWidget* w) {
    return GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
           text == gtk_button_get_label(GTK_BUTTON(w));
  }));
}

// A prompt answers nothing until it has been on screen for a while: waits for
// that, then clicks `text`.
bool click_when_answerable(GtkInfoBar* bar, const std::string& text) {
  GtkWidget* button = GTK_WIDGET(prompt_button(bar, text));
  if (!button ||
      !run_until([&] { return gtk_widget_get_sensitive(button); }, std::chrono::seconds(10))) {
    return false;
  }
  gtk_button_clicked(GTK_BUTTON(button));
  return true;
}

// Where `widget`'s middle is in its window.
std::pair<int, int> middle_in_window(GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget),
                                   gtk_widget_get_allocated_width(widget) / 2,
                                   gtk_widget_get_allocated_height(widget) / 2, &x, &y);
  return {x, y};
}

bool covers(GtkWidget* widget, std::pair<int, int> point) {
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(gtk_widget_get_toplevel(widget), widget, point.first,
                                        point.second, &x, &y)) {
    return false;
  }
  return x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(widget) &&
         y < gtk_widget_get_allocated_height(widget);
}

// Types `text` into whatever has the keyboard in `widget`'s window.
void type(GtkWidget* widget, std::string_view text) {
  for (char c : text) {
    (void)press_key(widget, c == ' ' ? GDK_KEY_space : gdk_unicode_to_keyval(c));
    run_for(std::chrono::milliseconds(30));
  }
}

class SitePermissionsTest : public ::testing::Test {
 protected:
  SitePermissionsTest() {
    route_test_hosts_to_loopback();
    platform_ = platform::make_gtk_platform();
    if (auto loop = platform_->create_event_loop(); !loop) {
      throw std::runtime_error("no display: " + loop.error().description);
    }
    server_.serve_html("/dashboard", "<title>Dashboard</title><p>dashboard</p>");
    start();
  }

  ~SitePermissionsTest() override {
    stop();
    std::error_code ignored;
    fs::remove_all(kDataHome.profile(), ignored);
  }

  // A start of the program: a new engine runtime and context on the same
  // profile folder, and the main window's web view on the dashboard.
  void start() {
    runtime_.emplace(create_engine_runtime(*platform_, kIdentifier));
    auto folder = ensure_user_data_folder(*platform_, kIdentifier);
    if (!folder) throw std::runtime_error("no profile folder: " + folder.error().description);
    auto context = acquire_engine_context(*platform_, *runtime_, *folder, "main");
    if (!context) throw std::runtime_error("no engine context: " + context.error().description);
    trust_test_certificate(static_cast<platform::GtkEngineContext&>(**context).web_context(),
                           server_, kTestHosts);
    platform::WindowAttributes attributes;
    attributes.title = "Vibrel";
    attributes.inner_size = {800, 600};
    auto window = platform_->create_window(std::move(attributes));
    if (!window) throw std::runtime_error("no window: " + window.error().description);
    window_ = std::move(*window);
    WebViewRequest request;
    request.label = "main";
    request.start_url = server_.url(kServiceHost, "/dashboard");
    request.navigation_policy = [](const platform::NavigationRequest&) { return true; };
    auto view = create_web_view(*platform_, *runtime_, *window_, platform::Theme::Light,
                                std::move(request));
    if (!view) throw std::runtime_error("no web view: " + view.error().description);
    view_ = std::move(*view);
    if (!run_until([&] { return page_ready(); }, std::chrono::seconds(60))) {
      throw std::runtime_error("the dashboard did not load");
    }
  }

  // The end of a run, as the program ends it.
  void stop() {
    view_.reset();
    window_.reset();
    run_for(std::chrono::milliseconds(100));
    finish_writes(*runtime_);
    runtime_.reset();
    run_for(std::chrono::milliseconds(100));
  }

  void restart() {
    stop();
    start();
  }

  // A start on a profile that remembers `answers` and nothing else.
  void restart_remembering(const std::vector<std::pair<SitePermissionKey, SiteAnswer>>& answers) {
    stop();
    std::error_code ignored;
    fs::remove_all(kDataHome.profile(), ignored);
    fs::create_directories(kDataHome.profile());
    auto store =
        SitePermissionStore::open(*platform_, kDataHome.profile() / kSitePermissionFileName);
    for (const auto& [key, answer] : answers) store.remember(key, answer);
    store.finish_writes();
    start();
  }

  // A site of the test server, as prompts name it.
  std::string site_of(std::string_view host) const {
    return std::string(host) + ":" + std::to_string(server_.port());
  }

  std::string origin_of(std::string_view host) const { return "https://" + site_of(host); }

  // Puts the framed site's page at `path` in the dashboard, in a frame of
  // 400 by 200 with the id "widget", delegated `allow`; what its frames post
  // to the dashboard is kept in `answers`.
  void embed_framed_site(const std::string& path, const std::string& allow) {
    ASSERT_EQ(script("window.answers = []; onmessage = e => answers.push(e.data);"
                     "const f = document.createElement('iframe'); f.id = 'widget';"
                     "f.style = 'width: 400px; height: 200px; border: 0';"
                     "f.allow = " +
                     nlohmann::json(allow).dump() +
                     "; f.src = " + nlohmann::json(server_.url(kFrameHost, path)).dump() +
                     "; document.body.append(f); true"),
              true);
    ASSERT_TRUE(wait_for_script("window.answers.includes('ready')", true));
  }

  bool page_ready() {
    auto state =
        evaluate(wk(), "location.pathname + ' ' + document.readyState", std::chrono::seconds(5));
    return state && *state == "/dashboard complete";
  }

  WebKitWebView* wk() { return platform::webkit_view_of(*view_); }
  GtkWidget* toplevel() { return gtk_widget_get_toplevel(GTK_WIDGET(wk())); }

  std::vector<GtkInfoBar*> prompts() {
    std::vector<GtkInfoBar*> out;
    collect_info_bars(toplevel(), out);
    return out;
  }

  // The one prompt up, once it is there.
  GtkInfoBar* wait_for_prompt() {
    if (!run_until([&] { return !prompts().empty(); }, std::chrono::seconds(30))) return nullptr;
    return prompts().front();
  }

  // Waits for the one prompt, checks what it reads (when `text` is given) and
  // clicks `button` once it takes clicks.
  testing::AssertionResult answer_prompt(const char* button, const std::string& text = {}) {
    GtkInfoBar* prompt = wait_for_prompt();
    if (!prompt) return testing::AssertionFailure() << "no prompt";
    if (!text.empty() && prompt_text(prompt) != text) {
      return testing::AssertionFailure() << "the prompt reads \"" << prompt_text(prompt) << '"';
    }
    if (!click_when_answerable(prompt, button)) {
      return testing::AssertionFailure() << button << " took no click";
    }
    return testing::AssertionSuccess();
  }

  GtkWidget* focus() { return gtk_window_get_focus(GTK_WINDOW(toplevel())); }

  // The remembered answers, as "<origin>: <answer> <kind>".
  std::vector<std::string> remembered() {
    std::vector<std::string> out;
    auto kept = nlohmann::json::parse(read_file(kDataHome.profile() / kSitePermissionFileName),
                                      nullptr, false);
    if (kept.is_discarded() || !kept.contains("answers")) return out;
    for (const auto& answer : kept["answers"]) {
      out.push_back(answer.value("origin", "") + ": " + answer.value("answer", "") + " " +
                    answer.value("kind", ""));
    }
    return out;
  }

  void load(const std::string& uri, std::string_view ready_script) {
    LoadWatcher watcher(wk());
    webkit_web_view_load_uri(wk(), uri.c_str());
    ASSERT_TRUE(watcher.wait_for_finished()) << uri;
    ASSERT_TRUE(wait_for_script(ready_script, true)) << uri;
  }

  // The one prompt up, once it is laid out in the window.
  GtkInfoBar* wait_for_laid_out_prompt() {
    GtkInfoBar* prompt = wait_for_prompt();
    if (!prompt) return nullptr;
    GtkWidget* allow = GTK_WIDGET(prompt_button(prompt, "Allow"));
    if (!run_until(
            [&] {
              return gtk_widget_get_mapped(allow) && gtk_widget_get_allocated_width(allow) > 1;
            },
            std::chrono::seconds(10))) {
      return nullptr;
    }
    return prompt;
  }

  nlohmann::json script(std::string_view text) {
    auto value = evaluate(wk(), text);
    return value ? *value : nlohmann::json("error: " + value.error());
  }

  bool wait_for_script(std::string_view text, const nlohmann::json& expected) {
    return run_until([&] { return script(text) == expected; }, std::chrono::seconds(30));
  }

  // Without a notification service the engine refuses notifications
  // without asking. One for the whole run, as on a desktop: the engine keeps
  // its connection to the service it found first.
  static test::NotificationService& notification_service() {
    static test::NotificationService service;
    return service;
  }

  test::NotificationService& service_ = notification_service();
  HttpsTestServer server_;
  std::unique_ptr<platform::Platform> platform_;
  std::optional<EngineRuntime> runtime_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::WebView> view_;
};

constexpr char kAskNotifications[] =
    "Notification.requestPermission().then(r => (window.notifications = r)); true";
constexpr char kAskLocation[] =
    "navigator.geolocation.getCurrentPosition(() => (window.location_answer = 'granted'),"
    " e => (window.location_answer = 'error ' + e.code)); true";

TEST_F(SitePermissionsTest, AllowIsRememberedAcrossARestart) {
  EXPECT_EQ(script("Notification.permission"), "default");
  ASSERT_EQ(script(kAskNotifications), true);
  GtkInfoBar* prompt = wait_for_prompt();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt_text(prompt), site_of(kServiceHost) + " wants to show notifications");
  // The keyboard stays on the page, and the page's question stays open while
  // the prompt is up.
  EXPECT_EQ(focus(), GTK_WIDGET(wk()));
  run_for(std::chrono::seconds(3));
  EXPECT_EQ(script("window.notifications ?? 'unanswered'"), "unanswered");
  EXPECT_EQ(script("Notification.permission"), "default");

  ASSERT_TRUE(click_when_answerable(prompt, "Allow"));
  ASSERT_TRUE(wait_for_script("window.notifications ?? 'unanswered'", "granted"));
  EXPECT_TRUE(prompts().empty());
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(toplevel())), GTK_WIDGET(wk()));

  restart();
  // Known before the page asks, and asking gets no prompt.
  EXPECT_EQ(script("Notification.permission"), "granted");
  ASSERT_EQ(script(kAskNotifications), true);
  ASSERT_TRUE(wait_for_script("window.notifications ?? 'unanswered'", "granted"));
  EXPECT_TRUE(prompts().empty());
  auto state = evaluate_async(wk(),
                              "return (await navigator.permissions.query({name: "
                              "'notifications'})).state");
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(*state, "granted");
}

TEST_F(SitePermissionsTest, BlockFromTheKeyboardIsRememberedAcrossARestart) {
  ASSERT_EQ(script(kAskLocation), true);
  GtkInfoBar* prompt = wait_for_prompt();
  ASSERT_TRUE(prompt) << script(
      "[window.location_answer, isSecureContext, location.href, Notification.permission]");
  EXPECT_EQ(prompt_text(prompt), site_of(kServiceHost) + " wants to know your location");
  // F6 takes the keyboard to the prompt, onto Block: Enter refuses.
  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_F6));
  ASSERT_TRUE(run_until([&] { return focus() == GTK_WIDGET(prompt_button(prompt, "Block")); },
                        std::chrono::seconds(10)));
  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_Return));
  ASSERT_TRUE(wait_for_script("window.location_answer ?? 'unanswered'", "error 1"));
  EXPECT_TRUE(prompts().empty());

  restart();
  ASSERT_EQ(script(kAskLocation), true);
  ASSERT_TRUE(wait_for_script("window.location_answer ?? 'unanswered'", "error 1"));
  EXPECT_TRUE(prompts().empty());
  auto state = evaluate_async(wk(),
                              "return (await navigator.permissions.query({name: "
                              "'geolocation'})).state");
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(*state, "denied");
}

TEST_F(SitePermissionsTest, ANotificationOfAnAllowedPageReachesTheDesktop) {
  ASSERT_EQ(script(kAskNotifications), true);
  ASSERT_TRUE(answer_prompt("Allow"));
  ASSERT_TRUE(wait_for_script("window.notifications ?? 'unanswered'", "granted"));

  ASSERT_EQ(script("new Notification('Build finished', {body: 'All 12 checks passed'}); true"),
            true);
  ASSERT_TRUE(run_until([&] { return service_.find("Build finished").has_value(); },
                        std::chrono::seconds(60)));
  EXPECT_EQ(service_.find("Build finished")->body, "All 12 checks passed");
}

TEST_F(SitePermissionsTest, EscapeRefusesUntilThePageIsLeft) {
  ASSERT_EQ(script(kAskLocation), true);
  GtkInfoBar* prompt = wait_for_prompt();
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_F6));
  ASSERT_TRUE(run_until([&] { return focus() == GTK_WIDGET(prompt_button(prompt, "Block")); },
                        std::chrono::seconds(10)));
  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_Escape));
  ASSERT_TRUE(wait_for_script("window.location_answer ?? 'unanswered'", "error 1"));
  EXPECT_TRUE(prompts().empty());
  EXPECT_EQ(focus(), GTK_WIDGET(wk()));
  // The same page asking again is refused without a prompt.
  ASSERT_EQ(script("delete window.location_answer; " + std::string(kAskLocation)), true);
  ASSERT_TRUE(wait_for_script("window.location_answer ?? 'unanswered'", "error 1"));
  EXPECT_TRUE(prompts().empty());
  // The next page is asked again; nothing was remembered.
  webkit_web_view_reload(wk());
  ASSERT_TRUE(
      run_until([&] { return page_ready() && script("window.location_answer ?? 'new'") == "new"; },
                std::chrono::seconds(30)));
  ASSERT_EQ(script(kAskLocation), true);
  EXPECT_TRUE(wait_for_prompt());
  EXPECT_TRUE(remembered().empty());
}

TEST_F(SitePermissionsTest, ACorruptAnswersFileIsSurvivedAndReplaced) {
  stop();
  fs::path file = kDataHome.profile() / kSitePermissionFileName;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << "{\"version\": 1, \"answers\": [\0\xff";
  start();
  ASSERT_EQ(script(kAskNotifications), true);
  ASSERT_TRUE(answer_prompt("Allow"));
  ASSERT_TRUE(wait_for_script("window.notifications ?? 'unanswered'", "granted"));
  finish_writes(*runtime_);
  auto kept = nlohmann::json::parse(read_file(file), nullptr, false);
  ASSERT_FALSE(kept.is_discarded()) << read_file(file);
  EXPECT_EQ(kept["answers"][0]["kind"], "notifications");
  EXPECT_EQ(kept["answers"][0]["answer"], "allow");
}

TEST_F(SitePermissionsTest, AFloodGetsOnePromptAtATime) {
  ASSERT_EQ(script("window.answers = [];"
                   "for (let i = 0; i < 30; ++i) {"
                   "  Notification.requestPermission().then(r => answers.push('n ' + r));"
                   "  navigator.geolocation.getCurrentPosition(() => answers.push('l ok'),"
                   "                                           e => answers.push('l ' + e.code));"
                   "}"
                   "true"),
            true);
  ASSERT_TRUE(wait_for_prompt());
  // Time for every request to arrive; still one prompt.
  run_for(std::chrono::seconds(2));
  ASSERT_EQ(prompts().size(), 1u);
  std::string first = prompt_text(prompts().front());
  ASSERT_TRUE(click_when_answerable(prompts().front(), "Block"));

  ASSERT_TRUE(
      run_until([&] { return prompts().size() == 1 && prompt_text(prompts().front()) != first; },
                std::chrono::seconds(30)));
  run_for(std::chrono::seconds(1));
  EXPECT_EQ(prompts().size(), 1u);
  ASSERT_TRUE(click_when_answerable(prompts().front(), "Block"));
  ASSERT_TRUE(wait_for_script("window.answers.length", 60));
  EXPECT_TRUE(prompts().empty());
  EXPECT_EQ(script("[...new Set(window.answers)].sort()"), nlohmann::json({"l 1", "n denied"}));
}

// An embedded frame of another site is refused by the engine itself unless the
// page delegates the feature to it; then the prompt names the frame's own
// site, and its answer is kept for that site.
TEST_F(SitePermissionsTest, AnEmbeddedFrameOfAnotherSiteAsksInItsOwnName) {
  server_.serve_html(
      "/frame",
      "<script>"
      "Notification.requestPermission().then(r => parent.postMessage('n ' + r, '*'));"
      "navigator.geolocation.getCurrentPosition(() => parent.postMessage('l ok', '*'),"
      "  e => parent.postMessage('l ' + e.code, '*'));"
      "</script>");
  std::string frame = server_.url(kFrameHost, "/frame");
  ASSERT_EQ(script("window.answers = []; onmessage = e => answers.push(e.data);"
                   "const f = document.createElement('iframe'); f.src = '" +
                   frame +
                   "';"
                   "document.body.append(f); true"),
            true);
  ASSERT_TRUE(wait_for_script("window.answers.sort()", nlohmann::json({"l 1", "n denied"})));
  EXPECT_TRUE(prompts().empty());

  ASSERT_EQ(script("answers.length = 0; const g = document.createElement('iframe');"
                   "g.allow = 'geolocation'; g.src = '" +
                   frame + "'; document.body.append(g); true"),
            true);
  const std::string frame_site = site_of(kFrameHost);
  ASSERT_TRUE(answer_prompt("Block", frame_site + " wants to know your location"));
  ASSERT_TRUE(wait_for_script("window.answers.sort()", nlohmann::json({"l 1", "n denied"})));
  finish_writes(*runtime_);  // the answer is written in the background
  auto kept = nlohmann::json::parse(read_file(kDataHome.profile() / kSitePermissionFileName),
                                    nullptr, false);
  ASSERT_FALSE(kept.is_discarded());
  EXPECT_EQ(kept["answers"][0]["origin"], "https://" + frame_site);

  // The page itself is still asked in its own name.
  ASSERT_EQ(script(kAskLocation), true);
  GtkInfoBar* prompt = wait_for_prompt();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt_text(prompt), site_of(kServiceHost) + " wants to know your location");
}

// The framed site's page: a button centred at (?x, ?y) that asks for the
// location when clicked; the page it is framed in collects what it reports.
constexpr char kButtonFrame[] = R"(<body style="margin:0">
<button id=b style="position:absolute;width:140px;height:48px">Play</button>
<script>
const q = new URLSearchParams(location.search);
b.style.left = (q.get("x") - 70) + "px";
b.style.top = (q.get("y") - 24) + "px";
b.onclick = () => {
  parent.postMessage("asked", "*");
  navigator.geolocation.getCurrentPosition(() => parent.postMessage("l ok", "*"),
                                           e => parent.postMessage("l " + e.code, "*"));
};
onload = () => parent.postMessage("ready", "*");
</script>)";

// A page framing `frame_path` of frame.test over the whole view, with the
// location delegated to it, passing on its own query.
std::string framing_page(const std::string& frame_url) {
  return R"(<body style="margin:0"><script>
window.answers = [];
addEventListener("message", e => answers.push(e.data));
const f = document.createElement("iframe");
f.allow = "geolocation";
f.src = ")" +
         frame_url + R"(" + location.search;
f.style = "position:fixed;left:0;top:0;width:100%;height:100%;border:0";
document.body.append(f);
</script>)";
}

// A framed site puts a button where the prompt's Allow button will appear;
// the user double-clicks it. The first click asks, the prompt pushes the page
// down, and the second click lands on Allow: it must answer nothing.
TEST_F(SitePermissionsTest, ADoubleClickOnAFramedButtonAnswersNothing) {
  // Where Allow appears, measured on a prompt of the page's own.
  std::pair<int, int> view_corner{0, 0};
  gtk_widget_translate_coordinates(GTK_WIDGET(wk()), toplevel(), 0, 0, &view_corner.first,
                                   &view_corner.second);
  ASSERT_EQ(script(kAskNotifications), true);
  GtkInfoBar* measured = wait_for_laid_out_prompt();
  ASSERT_TRUE(measured);
  const auto allow = middle_in_window(GTK_WIDGET(prompt_button(measured, "Allow")));
  const std::string query = "?x=" + std::to_string(allow.first - view_corner.first) +
                            "&y=" + std::to_string(allow.second - view_corner.second);
  server_.serve_html("/button", kButtonFrame);
  server_.serve_html("/framing", framing_page(server_.url(kFrameHost, "/button")));
  const std::string frame_site = site_of(kFrameHost);

  RealPointer pointer(toplevel());
  for (int gap_ms : {150, 300}) {
    SCOPED_TRACE(std::to_string(gap_ms) + " ms between the clicks");
    // Leaving the page took its prompt down.
    ASSERT_NO_FATAL_FAILURE(
        load(server_.url(kServiceHost, "/framing") + query, "window.answers?.includes('ready')"));
    ASSERT_TRUE(prompts().empty());
    pointer.move_to(allow);
    auto first = std::chrono::steady_clock::now();
    pointer.click();
    // The second click comes `gap_ms` after the first, or as soon as the
    // prompt is there if it comes later.
    run_until([&] { return !prompts().empty(); }, std::chrono::milliseconds(gap_ms));
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        first + std::chrono::milliseconds(gap_ms) - std::chrono::steady_clock::now());
    if (left.count() > 0) run_for(left);
    GtkInfoBar* prompt = wait_for_laid_out_prompt();
    ASSERT_TRUE(prompt) << script("window.answers");
    ASSERT_EQ(prompt_text(prompt), frame_site + " wants to know your location");
    ASSERT_TRUE(covers(GTK_WIDGET(prompt_button(prompt, "Allow")), allow))
        << "the second click would not land on Allow";
    pointer.click();
    run_for(std::chrono::milliseconds(300));

    EXPECT_EQ(prompts().size(), 1u);
    EXPECT_EQ(script("window.answers"), nlohmann::json({"ready", "asked"}));
    EXPECT_TRUE(remembered().empty());
  }

  // Once the user has had it before their eyes, a click on Allow answers.
  GtkInfoBar* prompt = prompts().front();
  GtkWidget* allow_button = GTK_WIDGET(prompt_button(prompt, "Allow"));
  ASSERT_TRUE(
      run_until([&] { return gtk_widget_get_sensitive(allow_button); }, std::chrono::seconds(10)));
  pointer.click();
  ASSERT_TRUE(run_until([&] { return !remembered().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(remembered(), std::vector<std::string>{"https://" + frame_site + ": allow location"});
  EXPECT_TRUE(prompts().empty());
}

// The page asks while the user types into it: the prompt must not take the
// keyboard, so the next space goes into the text and answers nothing.
TEST_F(SitePermissionsTest, TypingIntoThePageAsAPromptAppearsAnswersNothing) {
  server_.serve_html("/typing", R"(<body><textarea id=t></textarea><script>
t.focus();
let asked = false;
t.addEventListener("input", () => {
  if (asked || !t.value.endsWith("hello")) return;
  asked = true;
  navigator.geolocation.getCurrentPosition(() => (window.answer = "granted"),
                                           e => (window.answer = "error " + e.code));
});
</script>)");
  ASSERT_NO_FATAL_FAILURE(
      load(server_.url(kServiceHost, "/typing"), "document.readyState == 'complete'"));
  type(toplevel(), "hello");
  GtkInfoBar* prompt = wait_for_prompt();
  ASSERT_TRUE(prompt) << script("t.value");
  type(toplevel(), " world");
  EXPECT_TRUE(wait_for_script("t.value", "hello world")) << script("t.value");
  EXPECT_EQ(focus(), GTK_WIDGET(wk()));
  EXPECT_EQ(prompts().size(), 1u);
  EXPECT_EQ(script("window.answer ?? 'unanswered'"), "unanswered");

  // Later too, keys go to the page until the user moves to the prompt.
  ASSERT_TRUE(run_until(
      [&] { return gtk_widget_get_sensitive(GTK_WIDGET(prompt_button(prompt, "Block"))); },
      std::chrono::seconds(10)));
  type(toplevel(), "!");
  EXPECT_TRUE(wait_for_script("t.value", "hello world!")) << script("t.value");
  EXPECT_EQ(prompts().size(), 1u);
  EXPECT_TRUE(remembered().empty());

  // F6 moves to it; there a space answers, and the keyboard goes back.
  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_F6));
  ASSERT_EQ(focus(), GTK_WIDGET(prompt_button(prompt, "Block")));
  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_space));
  ASSERT_TRUE(wait_for_script("window.answer ?? 'unanswered'", "error 1"));
  // The answer reaches the file from the background.
  ASSERT_TRUE(run_until([&] { return !remembered().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(remembered(),
            std::vector<std::string>{server_.origin(kServiceHost) + ": block location"});
  EXPECT_EQ(focus(), GTK_WIDGET(wk()));
  type(toplevel(), "?");
  EXPECT_TRUE(wait_for_script("t.value", "hello world!?")) << script("t.value");
}

// Sixty framed sites ask for the location and ask again after each refusal.
// The user dismisses each prompt; the prompts stop after a few, while the page
// itself can still ask.
TEST_F(SitePermissionsTest, SixtyFramedSitesAskingOverAndOverGetAFewPrompts) {
  server_.serve_html("/asker", R"(<script>
let asked = 0;
function ask() {
  ++asked;
  navigator.geolocation.getCurrentPosition(() => {}, () => setTimeout(ask, 200));
}
ask();
onmessage = e => e.source.postMessage(asked, "*");
</script>)");
  std::string frames;
  for (int port : server_.listen_on_more_ports(60)) {
    frames += "'https://" + std::string(kFrameHost) + ":" + std::to_string(port) + "/asker',";
  }
  server_.serve_html("/sixty", "<body><script>const sources = [" + frames + R"(];
for (const src of sources) {
  const f = document.createElement("iframe");
  f.allow = "geolocation";
  f.src = src;
  f.width = f.height = 20;
  document.body.append(f);
}
window.asked = 0;
addEventListener("message", e => (window.asked += e.data));
function count() { window.asked = 0; for (let i = 0; i < sources.length; ++i) window.frames[i].postMessage("count", "*"); }
</script>)");
  ASSERT_NO_FATAL_FAILURE(
      load(server_.url(kServiceHost, "/sixty"), "document.readyState == 'complete'"));

  std::vector<std::string> shown;
  auto quiet_since = std::chrono::steady_clock::now();
  while (shown.size() <= 2 * kMaxWaitingSites &&
         std::chrono::steady_clock::now() - quiet_since < std::chrono::seconds(5)) {
    run_for(std::chrono::milliseconds(100));
    if (prompts().empty()) continue;
    GtkInfoBar* prompt = prompts().front();
    shown.push_back(prompt_text(prompt));
    GtkWidget* allow = GTK_WIDGET(prompt_button(prompt, "Allow"));
    ASSERT_TRUE(
        run_until([&] { return gtk_widget_get_sensitive(allow); }, std::chrono::seconds(10)));
    gtk_info_bar_response(prompt, GTK_RESPONSE_CLOSE);  // the close box
    quiet_since = std::chrono::steady_clock::now();
  }
  EXPECT_GE(shown.size(), 1u);
  EXPECT_LE(shown.size(), kMaxWaitingSites) << testing::PrintToString(shown);
  // They kept asking all the while.
  ASSERT_EQ(script("count(); true"), true);
  ASSERT_TRUE(run_until([&] { return script("window.asked").get<int>() > 60 * 5; },
                        std::chrono::seconds(30)))
      << script("window.asked");
  EXPECT_TRUE(remembered().empty());

  // The page's own request still reaches the user.
  ASSERT_EQ(script(kAskNotifications), true);
  ASSERT_TRUE(run_until(
      [&] {
        return !prompts().empty() &&
               prompt_text(prompts().front()).starts_with(std::string(kServiceHost));
      },
      std::chrono::seconds(30)));
}

// A prompt is taken down, unanswered, when the page that asked is left; what
// waited behind it is never shown.
TEST_F(SitePermissionsTest, LeavingThePageWithdrawsItsPrompts) {
  ASSERT_EQ(script(kAskLocation), true);
  ASSERT_EQ(script(kAskNotifications), true);
  GtkInfoBar* prompt = wait_for_prompt();
  ASSERT_TRUE(prompt);
  GtkWidget* allow = GTK_WIDGET(prompt_button(prompt, "Allow"));
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_sensitive(allow); }, std::chrono::seconds(10)));
  server_.serve_html("/next", "<title>Next</title><p>next</p>");
  ASSERT_NO_FATAL_FAILURE(
      load(server_.url(kServiceHost, "/next"), "document.readyState == 'complete'"));
  EXPECT_TRUE(prompts().empty());
  // What waited behind it is not shown either, and nothing was remembered.
  run_for(std::chrono::seconds(2));
  EXPECT_TRUE(prompts().empty());
  EXPECT_TRUE(remembered().empty());

  // The next page asks afresh.
  ASSERT_EQ(script(kAskLocation), true);
  prompt = wait_for_prompt();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt_text(prompt), site_of(kServiceHost) + " wants to know your location");
}

// The framed site pastes in its own click handler, with execCommand. Before
// the engine hands it what another program copied, the user is asked in the
// framed site's name, or its remembered answer holds; the service's answer
// never does.
constexpr char kPastingWidget[] = R"js(<!doctype html>
<style>html, body { margin: 0; height: 100% } textarea { width: 100%; height: 100% }</style>
<textarea id="box"></textarea>
<script>
addEventListener("click", () => {
  box.value = "";
  box.focus();
  document.execCommand("paste");
  parent.postMessage("pasted " + JSON.stringify(box.value), "*");
});
parent.postMessage("ready", "*");
</script>)js";

constexpr char kCopiedText[] = "copied in another program";

void copy_to_clipboard(const char* text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text, -1);
}

TEST_F(SitePermissionsTest, AFramedSitesPasteIsAskedInItsOwnName) {
  server_.serve_html("/widget", kPastingWidget);
  const std::string service = origin_of(kServiceHost);
  const std::string framed = origin_of(kFrameHost);
  using Kind = platform::SitePermissionKind;
  struct Case {
    std::vector<std::pair<SitePermissionKey, SiteAnswer>> remembered;
    bool prompted;       // then the user picks Block
    std::string pasted;  // what the framed site got
  } cases[] = {
      {{{{service, Kind::Clipboard, {}}, SiteAnswer::Allow},
        {{framed, Kind::Clipboard, {}}, SiteAnswer::Block}},
       false,
       ""},
      {{}, true, ""},
      {{{{framed, Kind::Clipboard, {}}, SiteAnswer::Allow}}, false, kCopiedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered.size());
    restart_remembering(c.remembered);
    embed_framed_site("/widget", "clipboard-read; clipboard-write");
    copy_to_clipboard(kCopiedText);
    ASSERT_TRUE(click_element(wk(), "widget"));
    if (c.prompted) {
      ASSERT_TRUE(answer_prompt(
          "Block", site_of(kFrameHost) + " wants to see text and images copied to the clipboard"));
    }
    ASSERT_TRUE(
        wait_for_script("window.answers.filter(a => a.startsWith('pasted'))",
                        nlohmann::json::array({"pasted " + nlohmann::json(c.pasted).dump()})))
        << script("window.answers");
    EXPECT_TRUE(prompts().empty());
  }
}

// A read that fails before it asks (no user action) leaves nothing behind to
// name the next request of its kind.
TEST_F(SitePermissionsTest, AReadThatFailsBeforeAskingNamesNoLaterRequest) {
  server_.serve_html("/widget", kPastingWidget);
  embed_framed_site("/widget", "clipboard-read; clipboard-write");
  // The script the test runs counts as a user action for a few seconds.
  ASSERT_EQ(script("setTimeout(() => navigator.clipboard.readText().then(() => (window.read ="
                   " 'read'), e => (window.read = 'failed ' + e.name)), 6000); true"),
            true);
  ASSERT_TRUE(wait_for_script("window.read", "failed NotAllowedError"));
  copy_to_clipboard(kCopiedText);
  ASSERT_TRUE(click_element(wk(), "widget"));
  ASSERT_TRUE(answer_prompt(
      "Block", site_of(kFrameHost) + " wants to see text and images copied to the clipboard"));
  ASSERT_TRUE(wait_for_script("window.answers.filter(a => a.startsWith('pasted'))",
                              nlohmann::json::array({"pasted \"\""})));
}

// The framed site, delegated the location by the service, asks through an
// about:blank child and a srcdoc child of its own: both ask as the framed site.
constexpr char kLocationChildren[] = R"js(<!doctype html><body><script>
const ask = (who) => "navigator.geolocation.getCurrentPosition(" +
    "() => top.postMessage('" + who + " ok', '*')," +
    "e => top.postMessage('" + who + " ' + e.code, '*'))";
const blank = document.createElement("iframe");
document.body.append(blank);
blank.contentDocument.write("<script>" + ask("blank") + "<\/script>");
blank.contentDocument.close();
const srcdoc = document.createElement("iframe");
srcdoc.srcdoc = "<script>" + ask("srcdoc") + "<\/script>";
document.body.append(srcdoc);
parent.postMessage("ready", "*");
</script>)js";

TEST_F(SitePermissionsTest, AboutBlankAndSrcdocChildrenAskAsTheSiteThatMadeThem) {
  server_.serve_html("/children", kLocationChildren);
  using Kind = platform::SitePermissionKind;
  restart_remembering({{{origin_of(kServiceHost), Kind::Location, {}}, SiteAnswer::Allow},
                       {{origin_of(kFrameHost), Kind::Location, {}}, SiteAnswer::Block}});
  embed_framed_site("/children", "geolocation");
  ASSERT_TRUE(wait_for_script("window.answers.filter(a => a != 'ready').sort()",
                              nlohmann::json({"blank 1", "srcdoc 1"})))
      << script("window.answers");
  EXPECT_TRUE(prompts().empty());

  // On a fresh profile both are put to the user in the framed site's name.
  restart_remembering({});
  embed_framed_site("/children", "geolocation");
  ASSERT_TRUE(answer_prompt("Block", site_of(kFrameHost) + " wants to know your location"));
  ASSERT_TRUE(wait_for_script("window.answers.filter(a => a != 'ready').sort()",
                              nlohmann::json({"blank 1", "srcdoc 1"})));
  EXPECT_TRUE(prompts().empty());
}

// Frames with an opaque origin (a data: document, a sandboxed frame) name no
// site an answer could be kept for: every kind they ask for is refused
// without a prompt, even with the service's answers all Allow.
constexpr char kOpaqueAsker[] = R"js(<!doctype html>
<style>html, body { margin: 0; height: 100% }</style>
<script>
const tell = (what) => top.postMessage(what, "*");
const settle = (kind, promise) =>
    promise.then(r => tell(kind + " " + (r === "denied" ? "refused" : "granted")),
                 () => tell(kind + " refused"));
const media = (kind, constraints, method) =>
    settle(kind, navigator.mediaDevices[method || "getUserMedia"](constraints));
// A way of asking the frame does not have refuses as well.
const attempt = (kind, ask) => {
  try {
    ask();
  } catch (e) {
    tell(kind + " refused");
  }
};
addEventListener("click", () => {
  attempt("notifications", () => settle("notifications", Notification.requestPermission()));
  attempt("location", () => navigator.geolocation.getCurrentPosition(
      () => tell("location granted"),
      e => tell("location " + (e.code == 1 ? "refused" : "error " + e.code))));
  attempt("camera", () => media("camera", {video: true}));
  attempt("microphone", () => media("microphone", {audio: true}));
  attempt("screen", () => media("screen", {video: true}, "getDisplayMedia"));
  attempt("clipboard", () => settle("clipboard", navigator.clipboard.readText()));
});
tell("ready");
</script>)js";

TEST_F(SitePermissionsTest, FramesOfAnOpaqueOriginAreRefusedWithoutAPrompt) {
  using Kind = platform::SitePermissionKind;
  std::vector<std::pair<SitePermissionKey, SiteAnswer>> allowed;
  for (Kind kind :
       {Kind::Notifications, Kind::Location, Kind::Camera, Kind::Microphone, Kind::Clipboard}) {
    allowed.push_back({{origin_of(kServiceHost), kind, {}}, SiteAnswer::Allow});
  }
  restart_remembering(allowed);
  const std::string all =
      "geolocation *; camera *; microphone *; display-capture *;"
      " clipboard-read *; clipboard-write *";
  g_autofree gchar* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(kOpaqueAsker), sizeof kOpaqueAsker - 1);
  g_autofree gchar* escaped = g_markup_escape_text(kOpaqueAsker, -1);
  struct Case {
    std::string name;
    std::string frame;  // the iframe's attributes
  } cases[] = {
      {"data", "src=\"data:text/html;base64," + std::string(encoded) + "\""},
      {"sandboxed", "sandbox=\"allow-scripts\" srcdoc=\"" + std::string(escaped) + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(script("window.answers = []; onmessage = e => answers.push(e.data);"
                     "document.body.innerHTML = '<iframe id=\"widget\" allow=\"" +
                     all + "\" style=\"width: 400px; height: 200px; border: 0\" ' + " +
                     nlohmann::json(c.frame).dump() + " + '></iframe>'; true"),
              true);
    ASSERT_TRUE(wait_for_script("window.answers.includes('ready')", true));
    ASSERT_TRUE(click_element(wk(), "widget"));
    ASSERT_TRUE(wait_for_script(
        "window.answers.filter(a => a != 'ready').sort()",
        nlohmann::json({"camera refused", "clipboard refused", "location refused",
                        "microphone refused", "notifications refused", "screen refused"})))
        << script("window.answers");
    EXPECT_TRUE(prompts().empty());
  }
}

// A remembered answer is changed inside the program: Ctrl+I, or the page's
// context menu, opens the list of answers, and "Ask next time" forgets one.
TEST_F(SitePermissionsTest, TheUserForgetsARememberedAnswerInTheList) {
  ASSERT_EQ(script(kAskLocation), true);
  ASSERT_TRUE(answer_prompt("Block"));
  ASSERT_TRUE(wait_for_script("window.location_answer ?? 'unanswered'", "error 1"));

  // The context menu offers the list.
  std::vector<std::string> menu;
  gulong watch = g_signal_connect(
      wk(), "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* context_menu, GdkEvent*,
                     WebKitHitTestResult*, gpointer data) {
        for (GList* item = webkit_context_menu_get_items(context_menu); item; item = item->next) {
          GAction* action =
              webkit_context_menu_item_get_gaction(static_cast<WebKitContextMenuItem*>(item->data));
          if (action)
            static_cast<std::vector<std::string>*>(data)->push_back(g_action_get_name(action));
        }
        return TRUE;  // not shown
      }),
      &menu);
  ASSERT_TRUE(press_button(GTK_WIDGET(wk()), 3));
  ASSERT_TRUE(run_until([&] { return !menu.empty(); }, std::chrono::seconds(10)));
  g_signal_handler_disconnect(wk(), watch);
  EXPECT_THAT(menu, ::testing::Contains("site-permissions"));

  ASSERT_TRUE(press_key(toplevel(), GDK_KEY_i, GDK_CONTROL_MASK));
  GtkWidget* list = nullptr;
  ASSERT_TRUE(run_until(
      [&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
          if (gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
              g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), "Site Permissions") == 0) {
            list = GTK_WIDGET(w->data);
          }
        }
        g_list_free(windows);
        return list != nullptr;
      },
      std::chrono::seconds(10)));
  auto* choice = GTK_COMBO_BOX(find_widget(list, [](GtkWidget* w) { return GTK_IS_COMBO_BOX(w); }));
  ASSERT_TRUE(choice);
  EXPECT_STREQ(gtk_combo_box_get_active_id(choice), "block");
  gtk_combo_box_set_active_id(choice, "ask");
  EXPECT_TRUE(run_until([&] { return remembered().empty(); }));
  gtk_dialog_response(GTK_DIALOG(list), GTK_RESPONSE_CLOSE);

  // The site is asked again, on the next page.
  webkit_web_view_reload(wk());
  ASSERT_TRUE(
      run_until([&] { return page_ready() && script("window.location_answer ?? 'new'") == "new"; },
                std::chrono::seconds(30)));
  ASSERT_EQ(script(kAskLocation), true);
  EXPECT_TRUE(wait_for_prompt());
}

}  // namespace
}  // namespace vibrel::e2e
