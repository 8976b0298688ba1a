#include "platform/win32/webview2_local_requests.h"

#include <shlwapi.h>

#include <string>

namespace vibrel::platform {
namespace {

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
  std::string out;
  for (const auto& [name, value] : response.headers) {
    if (name.find_first_of("\r\n") != std::string::npos) continue;
    if (value.find_first_of("\r\n") != std::string::npos) continue;
    if (!out.empty()) out += "\r\n";
    out += name + ": " + value;
  }
  return to_wide(out);
}

class WebView2SchemeResponder final : public SchemeResponder {
 public:
  WebView2SchemeResponder(ComPtr<ICoreWebView2Environment> environment,
                          ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                          ComPtr<ICoreWebView2Deferral> deferral,
                          std::shared_ptr<UiThreadQueue> ui_thread)
      : parts_(std::make_shared<Parts>(
            Parts{std::move(environment), std::move(args), std::move(deferral)})),
        ui_thread_(std::move(ui_thread)) {}

  ~WebView2SchemeResponder() override {
    if (!parts_) return;
    SchemeResponse unanswered{500, {{"Content-Type", "text/plain"}}, {}};
    const std::string text = "the request was not answered";
    unanswered.body.assign(text.begin(), text.end());
    respond(std::move(unanswered));
  }

  void respond(SchemeResponse response) override {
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

  static void finish(Parts& parts, const SchemeResponse& response) {
    ComPtr<IStream> body =
        adopt(SHCreateMemStream(response.body.empty() ? nullptr : response.body.data(),
                                static_cast<UINT>(response.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    if (body && SUCCEEDED(parts.environment->CreateWebResourceResponse(
                    body.Get(), response.status, reason_phrase(response.status),
                    header_list(response).c_str(), &answer))) {
      parts.args->put_Response(answer.Get());
    }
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
  if (!handlers.local_request) return S_OK;
  HRESULT result = view->AddWebResourceRequestedFilter(kLocalOriginFilter,
                                                       COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  if (FAILED(result)) return result;
  ComPtr<ICoreWebView2> kept(view);
  registrations.on_clear([kept] {
    kept->RemoveWebResourceRequestedFilter(kLocalOriginFilter,
                                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  });
  auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&handlers, environment = ComPtr<ICoreWebView2Environment>(environment),
       ui_thread = std::move(ui_thread)](ICoreWebView2*,
                                         ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComPtr<ICoreWebView2WebResourceRequest> request;
        HRESULT got = args->get_Request(&request);
        if (FAILED(got) || !request) return FAILED(got) ? got : E_POINTER;
        LPWSTR uri = nullptr;
        got = request->get_Uri(&uri);
        if (FAILED(got)) return got;
        std::string address = take_co_string(uri);
        ComPtr<ICoreWebView2Deferral> deferral;
        got = args->GetDeferral(&deferral);
        if (FAILED(got) || !deferral) return FAILED(got) ? got : E_POINTER;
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
