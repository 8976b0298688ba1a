#pragma once
// A web view inside a window, and the events it reports back. Every handler is
// called on the main thread; a handler never lets an exception escape into the
// engine (the backends catch at the boundary).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/script_message.h"
#include "platform/theme.h"
#include "platform/web_view_settings.h"

namespace vibrel::platform {

enum class Frame { Main, Sub };
enum class Redirect { No, Yes };

// A navigation about to start, as the backend saw it.
struct NavigationRequest {
  std::string uri;  // the engine's raw text
  Frame frame = Frame::Main;
  Redirect redirect = Redirect::No;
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

struct WebViewHandlers {
  // Top-level navigations only: each one as it starts, each redirect hop, and
  // the response that ends it before it is shown. False cancels; the page that
  // was showing stays.
  std::function<bool(const NavigationRequest&)> navigation_starting;
  std::function<void(SchemeRequest)> local_request;
  std::function<void(ScriptMessage)> script_message;
  std::function<DownloadDecision(const DownloadRequest&)> download_starting;
  std::function<void(bool contains_full_screen_element)> full_screen_changed;
  std::function<void()> close_requested;
  std::function<void(const DragEvent&)> drag;
};

struct WebViewConfig {
  std::string label;
  std::string start_url;
  // Run at document start in the top frame of every page, before its own scripts.
  std::vector<std::string> page_scripts;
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
};

}  // namespace vibrel::platform
