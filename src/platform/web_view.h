#pragma once
// A web view inside a window, and the events it reports back. Every handler is
// called on the main thread; a handler never lets an exception escape into the
// engine (the backends catch at the boundary).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/script_message.h"
#include "platform/site_permission_request.h"
#include "platform/theme.h"
#include "platform/web_view_settings.h"

namespace vibrel::platform {

enum class Frame { Main, Sub };
enum class Redirect { No, Yes };
enum class UserGesture { No, Yes };
// Who started a navigation: a page (or one of its frames), or the program's
// own load (its start page, its error, crash and placeholder pages, a reload).
enum class Initiator { Page, Program };

// A navigation about to start, as the backend saw it.
struct NavigationRequest {
  std::string uri;  // the engine's raw text
  Frame frame = Frame::Main;
  Redirect redirect = Redirect::No;
  // No where the engine says that no action of the user started it (an
  // iframe's source, a page's timer); a backend that cannot tell says Yes.
  UserGesture user_gesture = UserGesture::Yes;
  Initiator initiator = Initiator::Page;
};

// A page's request for a new window: a link or form with a new-window target,
// a modified click, `window.open`.
struct NewWindowRequest {
  std::string uri;  // the engine's raw text
  // Yes only where the engine says that the user's own action asked for it: a
  // click on a link (WebKit: a clicked link's navigation action with its
  // user-gesture flag; WebView2: NewWindowRequested's IsUserInitiated). A
  // backend that cannot tell says No.
  UserGesture user_gesture = UserGesture::No;
};

// The answer to one request for the local origin.
struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  std::vector<std::uint8_t> body;
};

// Answers one local request exactly once, from the main thread. Dropping it
// unanswered answers with an error so the engine never waits forever.
class SchemeResponder {
 public:
  virtual ~SchemeResponder() = default;
  virtual void respond(SchemeResponse response) = 0;
};

struct SchemeRequest {
  std::string uri;
  std::shared_ptr<SchemeResponder> responder;
};

struct DownloadRequest {
  std::string source_uri;
  std::string proposed_path;
};

struct DownloadDecision {
  bool allow = true;
  std::string path;
};

enum class DragKind { Entered, Over, Dropped, Left };

struct DragEvent {
  DragKind kind = DragKind::Entered;
  std::vector<std::string> paths;  // for Dropped
  double x = 0;
  double y = 0;
};

// Why the engine's process for the pages ended.
enum class ProcessEnd { Crashed, OutOfMemory, Ended };

// What a failed load ran into, in the words a user would use.
enum class LoadFailure { NoConnection, ServerNotFound, SecureConnectionFailed, Other };

// A top-level load that failed with an error worth showing. Cancelled and
// refused loads, and responses that became downloads, are no such error.
struct LoadError {
  std::string uri;
  LoadFailure failure = LoadFailure::Other;
  std::string engine_message;  // the engine's own words
};

struct WebViewHandlers {
  // Top-level navigations only: each one as it starts, each redirect hop, and
  // the response that ends it before it is shown. False cancels; the page that
  // was showing stays.
  std::function<bool(const NavigationRequest&)> navigation_starting;
  // True loads the request's `uri` in this view instead, as a navigation of its
  // own; false, or no handler, opens nothing and loads nothing. The engine's
  // request is answered as handled either way, and no new view is ever given.
  // (WebView2: NewWindowRequested, Handled set, NewWindow left unset.)
  std::function<bool(const NewWindowRequest&)> new_window_requested;
  std::function<void(SchemeRequest)> local_request;
  std::function<void(ScriptMessage)> script_message;
  std::function<DownloadDecision(const DownloadRequest&)> download_starting;
  std::function<void(bool contains_full_screen_element)> full_screen_changed;
  // The page's own top document asked to close its window (`window.close()`);
  // a frame never does.
  std::function<void()> close_requested;
  // The user pressed a key or a mouse button in the view: what the desktop
  // may be handed next must follow such an action (see HandOffGate).
  std::function<void()> user_acted;
  std::function<void(const DragEvent&)> drag;
  // The process showing the pages ended: the view shows nothing live until
  // something is loaded again.
  std::function<void(ProcessEnd)> process_ended;
  // The process showing the pages stopped answering (false), or answers again.
  std::function<void(bool responsive)> responsiveness_changed;
  // With a handler the engine shows nothing of its own for the error.
  std::function<void(const LoadError&)> load_failed;
  // A top-level page (not a program page) has started to show at `uri`.
  std::function<void(const std::string& uri)> page_committed;
  // The desktop's report that the network is (or is no longer) available.
  std::function<void(bool available)> network_changed;
  // A page asks for a site permission; unset refuses every request.
  std::function<void(SitePermissionRequest)> site_permission_requested;
  // A page asks what it would get; no answer leaves the engine's own.
  std::function<std::optional<SitePermissionState>(const SitePermissionQuery&)>
      site_permission_state;
  // The main frame shows a new page, or the page's process ended: the site
  // permission requests of the last page are withdrawn.
  std::function<void()> site_permission_page_changed;
  // The user's list of remembered answers, and a change made there.
  std::function<std::vector<RememberedSitePermission>()> remembered_site_permissions;
  std::function<void(const std::string& id, RememberedChange)> change_remembered_site_permission;
};

struct WebViewConfig {
  std::string label;
  std::string start_url;
  // Run at document start in the top frame of every page, before its own scripts.
  std::vector<std::string> page_scripts;
  // The documents the page scripts run in, as the engine's address patterns
  // ("https://host/*"); empty runs them in every top-level document.
  std::vector<std::string> page_script_documents;
  WebViewSettings settings;
  Theme preferred_color_scheme = Theme::Light;
  WebViewHandlers handlers;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual const std::string& label() const = 0;
  virtual void load_uri(const std::string& uri) = 0;
  // The address of the page shown now (the bridge judges calls by it).
  virtual std::string current_uri() const = 0;
  // Loads the page shown again; on a program page, the address it stands in for.
  virtual void reload() = 0;
  // Shows `html`, a page of the program, in place of the page at `uri`: the
  // view's address stays `uri`, and reloading loads `uri` itself. The page
  // gets no abilities of its own; its buttons are plain links.
  virtual void show_program_page(const std::string& html, const std::string& uri) = 0;
  // Ends the process showing the pages (one that hangs); process_ended follows.
  virtual void end_page_process() = 0;
};

}  // namespace vibrel::platform
