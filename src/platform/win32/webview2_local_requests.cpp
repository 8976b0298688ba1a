/*
 * Answers the engine's requests for the local host from inside the program. Attaching installs two
 * address filters and then one event handler, which sorts what they catch: an address with a port
 * gets a 404 on the spot, while another is wrapped with its deferral in a responder and passed to
 * the view's handler. The responder posts the finished response to the user-interface thread,
 * where it is put on the request before the deferral completes. Dropping the responder unanswered
 * takes the same path with a 500.
 */
#include "platform/win32/webview2_local_requests.h"

#include <shlwapi.h>

#include <cctype>
#include <string>
#include <string_view>

namespace vibrel::platform {
namespace {

// The engine takes the reason text apart from the number; a status not listed here keeps its
// number and goes out with an empty reason.
const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 404:
      return L"Not Found";
    case 500:
      return L"Internal Server Error";
    default:
      return L"";
  }
}

// "Name: value" lines joined by CR LF, in order. A header that would break
// the list (a line break inside it) is left out.
std::wstring header_list(const SchemeResponse& response) {
  // Two headers A: 1 and B: 2 become "A: 1", CR LF, "B: 2", with no break at the end. Repeated
  // names stay as separate lines, and no headers give an empty string.
  std::string out;
  for (const auto& [name, value] : response.headers) {
    if (name.find_first_of("\r\n") != std::string::npos) continue;
    if (value.find_first_of("\r\n") != std::string::npos) continue;
    if (!out.empty()) out += "\r\n";
    out += name + ": " + value;
  }
  return to_wide(out);
}

// Puts `response` on the request. A deferral completed without one lets the
// request go to the network, so when the answer cannot be made, a bare error
// takes its place.
void answer_request(ICoreWebView2Environment* environment,
                    ICoreWebView2WebResourceRequestedEventArgs* args,
                    const SchemeResponse& response) {
  // The stream takes its own copy of the bytes, so the response need not outlive this call. An
  // empty body is passed as null with size zero, which still makes a stream, so a null result here
  // means failure and leads to the bare error below.
  ComPtr<IStream> body =
      adopt(SHCreateMemStream(response.body.empty() ? nullptr : response.body.data(),
                              static_cast<UINT>(response.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> answer;
  if (body &&
      SUCCEEDED(environment->CreateWebResourceResponse(body.Get(), response.status,
                                                       reason_phrase(response.status),
                                                       header_list(response).c_str(), &answer)) &&
      answer && SUCCEEDED(args->put_Response(answer.Get()))) {
    return;
  }
  answer.Reset();
  // The substitute needs neither a stream nor the handler's headers, so whatever spoiled the first
  // attempt in those does not affect it.
  if (SUCCEEDED(
          environment->CreateWebResourceResponse(nullptr, 500, reason_phrase(500), L"", &answer)) &&
      answer) {
    args->put_Response(answer.Get());
  }
}

bool ported_local(const std::string& address) {
  constexpr std::string_view prefix = "http://vibrel.localhost:";
  if (address.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
  }
  return true;
}

// Every request of the local origin, from any document, frame or worker: the
// older filter call leaves out workers and frames of other origins, whose
// requests would then reach the network.
HRESULT add_filter(ICoreWebView2* view, const wchar_t* filter, EventRegistrations& registrations) {
  ComPtr<ICoreWebView2> kept(view);
  if (auto view22 = query<ICoreWebView2_22>(view, IID_ICoreWebView2_22)) {
    HRESULT result = view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
        filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    if (FAILED(result)) return result;
    // The removal must name the same filter, context and source kinds as the addition. The filter
    // is captured as a bare pointer, so callers must pass text that lives until the registrations
    // are cleared, as the header's constants do.
    registrations.on_clear([view22, filter] {
      view22->RemoveWebResourceRequestedFilterWithRequestSourceKinds(
          filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
          COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    });
    return S_OK;
  }
  HRESULT result =
      view->AddWebResourceRequestedFilter(filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  if (FAILED(result)) return result;
  registrations.on_clear([kept, filter] {
    kept->RemoveWebResourceRequestedFilter(filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  });
  return S_OK;
}

// Holds one request open until it is answered. A non-null parts_ means no answer has been given
// yet.
class WebView2SchemeResponder final : public SchemeResponder {
 public:
  WebView2SchemeResponder(ComPtr<ICoreWebView2Environment> environment,
                          ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                          ComPtr<ICoreWebView2Deferral> deferral,
                          std::shared_ptr<UiThreadQueue> ui_thread)
      : parts_(std::make_shared<Parts>(
            Parts{std::move(environment), std::move(args), std::move(deferral)})),
        ui_thread_(std::move(ui_thread)) {}

  // Reached with parts_ still set when the last holder lets go without answering, for instance
  // when the handler returns without keeping the responder. After a respond there is nothing left
  // to do.
  ~WebView2SchemeResponder() override {
    if (!parts_) return;
    SchemeResponse unanswered{500, {{"Content-Type", "text/plain"}}, {}};
    const std::string text = "the request was not answered";
    unanswered.body.assign(text.begin(), text.end());
    respond(std::move(unanswered));
  }

  void respond(SchemeResponse response) override {
    // Emptying parts_ makes the first answer the one that counts: a second call, or the destructor
    // after it, finds null and returns, so the deferral is not completed twice.
    auto parts = std::exchange(parts_, nullptr);
    if (!parts) return;
    // The engine's objects are touched on the user-interface thread only;
    // they are released there too.
    ui_thread_->post([parts, response = std::move(response)]() mutable {
      finish(*parts, response);
      parts.reset();
    });
  }

 private:
  struct Parts {
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
  };

  // The order matters: completing the deferral tells the engine to go on with whatever response
  // the request holds at that moment.
  static void finish(Parts& parts, const SchemeResponse& response) {
    answer_request(parts.environment.Get(), parts.args.Get(), response);
    parts.deferral->Complete();
  }

  std::shared_ptr<Parts> parts_;
  std::shared_ptr<UiThreadQueue> ui_thread_;
};

}  // namespace

HRESULT attach_webview2_local_requests(ICoreWebView2* view, ICoreWebView2Environment* environment,
                                       const WebViewHandlers& handlers,
                                       std::shared_ptr<UiThreadQueue> ui_thread,
                                       EventRegistrations& registrations) {
  // Without a handler no filter is installed either, so the engine treats these addresses like
  // others.
  if (!handlers.local_request) return S_OK;
  // Neither pattern covers the other: the first needs a slash right after the host, the second a
  // colon.
  for (const wchar_t* filter : {kLocalOriginFilter, kPortedLocalFilter}) {
    if (HRESULT result = add_filter(view, filter, registrations); FAILED(result)) return result;
  }
  // The handlers are captured by reference and must outlive the registration; the environment and
  // the queue are held by the closure itself.
  auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&handlers, environment = ComPtr<ICoreWebView2Environment>(environment),
       ui_thread = std::move(ui_thread)](ICoreWebView2*,
                                         ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComPtr<ICoreWebView2WebResourceRequest> request;
        HRESULT got = args->get_Request(&request);
        // A call that succeeds but yields no object is turned into a failure, as there is nothing
        // to answer.
        if (FAILED(got) || !request) return FAILED(got) ? got : E_POINTER;
        LPWSTR uri = nullptr;
        got = request->get_Uri(&uri);
        if (FAILED(got)) return got;
        std::string address = take_co_string(uri);
        if (ported_local(address)) {
          // Answered before the event returns, so no deferral is needed.
          answer_request(environment.Get(), args, SchemeResponse{404, {}, {}});
          return S_OK;
        }
        ComPtr<ICoreWebView2Deferral> deferral;
        got = args->GetDeferral(&deferral);
        if (FAILED(got) || !deferral) return FAILED(got) ? got : E_POINTER;
        // The local reference ends with this event. A handler that means to answer later must keep
        // a copy of the responder, otherwise the 500 is sent as soon as this function returns.
        auto responder =
            std::make_shared<WebView2SchemeResponder>(environment, args, deferral, ui_thread);
        run_guarded("the local-content handler", [&] {
          handlers.local_request(SchemeRequest{address, responder});
        });
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_WebResourceRequested,
                                          &ICoreWebView2::remove_WebResourceRequested, requested);
}

}  // namespace vibrel::platform
