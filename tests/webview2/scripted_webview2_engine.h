#pragma once
// A scripted stand-in for the WebView2 engine, at the SDK's own COM
// interfaces: environment, controller, web view, settings, profile and the
// event arguments are objects deriving from the SDK's interfaces, so the glue
// calls them through the real vtables. They do what the glue asks and record
// it; a test raises the engine's events through them. Whatever the glue calls
// that no test scripts fails the test (unscripted_webview2.h).

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/webview2_com.h"
#include "unscripted_webview2.h"

namespace vibrel::testing {

using platform::ComPtr;

// IUnknown for a scripted object that answers the interface ids given.
template <typename Base>
class Scripted : public Base {
 public:
  explicit Scripted(std::vector<IID> iids) : iids_(std::move(iids)) {}
  virtual ~Scripted() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) {
      bool known = false;
      for (const IID& answered : iids_) known = known || IsEqualIID(iid, answered);
      if (!known) return E_NOINTERFACE;
    }
    *out = static_cast<Base*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    release_threads_.insert(GetCurrentThreadId());
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  ULONG references() const { return references_; }
  // Every thread a reference was given back on: the engine's objects belong
  // to the user-interface thread.
  const std::set<DWORD>& release_threads() const { return release_threads_; }

 protected:
  std::vector<IID> iids_;

 private:
  std::atomic<ULONG> references_ = 1;
  std::set<DWORD> release_threads_;
};

template <typename T, typename... Args>
ComPtr<T> make_scripted(Args&&... args) {
  return platform::adopt(new T(std::forward<Args>(args)...));
}

// One event of the engine: the handlers registered with it, by token.
template <typename Handler>
class ScriptedEvent {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = ++next_;
    handlers_[token->value] = handler;
    ++added_;
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    if (handlers_.erase(token.value) == 0) return E_INVALIDARG;
    ++removed_;
    return S_OK;
  }
  // Calls every handler, as the engine does, keeping each alive meanwhile.
  template <typename... Args>
  void raise(Args... args) {
    auto copy = handlers_;
    for (auto& [token, handler] : copy) handler->Invoke(args...);
  }
  std::size_t registered() const { return handlers_.size(); }
  int added() const { return added_; }
  int removed() const { return removed_; }

 private:
  std::map<INT64, ComPtr<Handler>> handlers_;
  INT64 next_ = 0;
  int added_ = 0;
  int removed_ = 0;
};

// --- event arguments ----------------------------------------------------------

class ScriptedNavigationStartingArgs final
    : public Scripted<UnscriptedICoreWebView2NavigationStartingEventArgs> {
 public:
  // A redirect hop keeps the id of the navigation it belongs to.
  ScriptedNavigationStartingArgs(std::wstring uri, bool redirected, bool user_initiated,
                                 UINT64 navigation_id = 1);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override;
  bool cancelled = false;

 private:
  std::wstring uri_;
  bool redirected_;
  bool user_initiated_;
  UINT64 navigation_id_;
};

// The end of a navigation, as the engine reports it: a success, or a failure
// with the engine's status (a navigation cancelled in NavigationStarting, or
// overtaken by another, ends with COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED).
// With an HTTP status the arguments are those of runtimes that report it.
class ScriptedNavigationCompletedArgs final
    : public Scripted<ICoreWebView2NavigationCompletedEventArgs2> {
 public:
  ScriptedNavigationCompletedArgs(UINT64 navigation_id, bool success,
                                  COREWEBVIEW2_WEB_ERROR_STATUS status,
                                  std::optional<int> http_status = std::nullopt);
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override;
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* value) override;

 private:
  UINT64 navigation_id_;
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  std::optional<int> http_status_;
};

// The frame a request came from, as the engine describes it.
class ScriptedFrameInfo final : public Scripted<ICoreWebView2FrameInfo> {
 public:
  explicit ScriptedFrameInfo(std::wstring source)
      : Scripted({IID_ICoreWebView2FrameInfo}), source_(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;

 private:
  std::wstring source_;
};

class ScriptedNewWindowArgs final
    : public Scripted<UnscriptedICoreWebView2NewWindowRequestedEventArgs3> {
 public:
  // Without the frame's address, the arguments are those of runtimes that
  // cannot name the frame that asked.
  ScriptedNewWindowArgs(std::wstring uri, bool user_initiated,
                        std::optional<std::wstring> frame_source = std::nullopt);
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** frame) override;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  bool handled = false;

 private:
  std::wstring uri_;
  bool user_initiated_;
  std::optional<std::wstring> frame_source_;
};

class ScriptedDeferral final : public Scripted<UnscriptedICoreWebView2Deferral> {
 public:
  ScriptedDeferral() : Scripted({IID_ICoreWebView2Deferral}) {}
  HRESULT STDMETHODCALLTYPE Complete() override;
  int completed = 0;
};

class ScriptedWebResourceRequest final
    : public Scripted<UnscriptedICoreWebView2WebResourceRequest> {
 public:
  explicit ScriptedWebResourceRequest(std::wstring uri)
      : Scripted({IID_ICoreWebView2WebResourceRequest}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;

 private:
  std::wstring uri_;
};

// What CreateWebResourceResponse was given; the body is read out at once.
class ScriptedWebResourceResponse final
    : public Scripted<UnscriptedICoreWebView2WebResourceResponse> {
 public:
  ScriptedWebResourceResponse(IStream* content, int status, std::wstring reason,
                              std::wstring headers);
  std::string body;
  int status;
  std::wstring reason;
  std::wstring headers;
};

class ScriptedWebResourceRequestedArgs final
    : public Scripted<UnscriptedICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ScriptedWebResourceRequestedArgs(std::wstring uri);
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  ComPtr<ScriptedWebResourceRequest> request;
  ComPtr<ScriptedDeferral> deferral;
  ComPtr<ScriptedWebResourceResponse> response;  // as put by the glue
};

class ScriptedWebMessageArgs final
    : public Scripted<UnscriptedICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // A message posted as a string, or (no string) as some other JSON value, by
  // the document at `source`.
  explicit ScriptedWebMessageArgs(std::optional<std::wstring> text,
                                  std::wstring source = L"https://myvibrel.com/dashboard")
      : Scripted({IID_ICoreWebView2WebMessageReceivedEventArgs}),
        text_(std::move(text)),
        source_(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;

 private:
  std::optional<std::wstring> text_;
  std::wstring source_;
};

class ScriptedDownloadOperation final : public Scripted<UnscriptedICoreWebView2DownloadOperation> {
 public:
  explicit ScriptedDownloadOperation(std::wstring uri)
      : Scripted({IID_ICoreWebView2DownloadOperation}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* value) override;
  HRESULT STDMETHODCALLTYPE
  get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* value) override;
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override;
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                             EventRegistrationToken* token) override {
    return StateChanged.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) override {
    return StateChanged.remove(token);
  }
  // The download ends (completed, or interrupted for `reason`), as the engine tells it.
  void end(COREWEBVIEW2_DOWNLOAD_STATE state, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason =
                                                  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE);
  ScriptedEvent<ICoreWebView2StateChangedEventHandler> StateChanged;
  std::wstring result_file_path;  // the path the download was given when it started

 private:
  std::wstring uri_;
  COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
};

class ScriptedDownloadStartingArgs final
    : public Scripted<UnscriptedICoreWebView2DownloadStartingEventArgs> {
 public:
  ScriptedDownloadStartingArgs(std::wstring uri, std::wstring proposed_path);
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override;
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override;
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  std::wstring result_file_path;
  bool handled = false;
  bool cancelled = false;
  ComPtr<ScriptedDeferral> deferral;  // once the glue asked for one
  ScriptedDownloadOperation& operation() { return *operation_.Get(); }

 private:
  ComPtr<ScriptedDownloadOperation> operation_;
};

// A new top-level document starts to load (a download's navigation never gets this far).
class ScriptedContentLoadingArgs final : public Scripted<ICoreWebView2ContentLoadingEventArgs> {
 public:
  ScriptedContentLoadingArgs() : Scripted({IID_ICoreWebView2ContentLoadingEventArgs}) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = 1;
    return S_OK;
  }
};

class ScriptedProcessFailedArgs final
    : public Scripted<UnscriptedICoreWebView2ProcessFailedEventArgs2> {
 public:
  // Without a reason, the arguments have only the first interface, as on old runtimes.
  ScriptedProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                            std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason);
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) override;

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
  std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason_;
};

class ScriptedBrowserProcessExitedArgs final
    : public Scripted<ICoreWebView2BrowserProcessExitedEventArgs> {
 public:
  ScriptedBrowserProcessExitedArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 process_id)
      : Scripted({IID_ICoreWebView2BrowserProcessExitedEventArgs}),
        kind_(kind),
        process_id_(process_id) {}
  HRESULT STDMETHODCALLTYPE
  get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) override;

 private:
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind_;
  UINT32 process_id_;
};

// The answer the glue fills in for a sign-in request.
class ScriptedBasicAuthenticationResponse final
    : public Scripted<ICoreWebView2BasicAuthenticationResponse> {
 public:
  ScriptedBasicAuthenticationResponse()
      : Scripted({IID_ICoreWebView2BasicAuthenticationResponse}) {}
  HRESULT STDMETHODCALLTYPE get_UserName(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_UserName(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Password(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Password(LPCWSTR value) override;
  std::optional<std::wstring> user_name;
  std::optional<std::wstring> password;
};

// A server's request for a user name and password. Its challenge (the realm
// text) is the site's own words: the glue reading it fails the test.
class ScriptedBasicAuthenticationArgs final
    : public Scripted<ICoreWebView2BasicAuthenticationRequestedEventArgs> {
 public:
  explicit ScriptedBasicAuthenticationArgs(std::wstring uri);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_Challenge(LPWSTR* challenge) override;
  HRESULT STDMETHODCALLTYPE
  get_Response(ICoreWebView2BasicAuthenticationResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  bool cancelled = false;
  ComPtr<ScriptedBasicAuthenticationResponse> response;
  ComPtr<ScriptedDeferral> deferral;  // once the glue asked for one

 private:
  std::wstring uri_;
};

// The engine about to launch an external scheme's handler on its own.
class ScriptedLaunchingExternalUriSchemeArgs final
    : public Scripted<ICoreWebView2LaunchingExternalUriSchemeEventArgs> {
 public:
  ScriptedLaunchingExternalUriSchemeArgs(std::wstring uri, std::wstring initiating_origin,
                                         bool user_initiated);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* origin) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  bool cancelled = false;
  ComPtr<ScriptedDeferral> deferral;  // once the glue asked for one

 private:
  std::wstring uri_;
  std::wstring initiating_origin_;
  bool user_initiated_;
};

// A page's alert, confirm, prompt or leave-page question. `uri` is the
// address of the document that asked (a frame's, for a framed one). The
// engine takes the answer once the handler returns, or once the deferral the
// handler took is completed.
class ScriptedScriptDialogOpeningArgs final
    : public Scripted<ICoreWebView2ScriptDialogOpeningEventArgs> {
 public:
  ScriptedScriptDialogOpeningArgs(std::wstring uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind,
                                  std::wstring message, std::wstring default_text = L"");
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) override;
  HRESULT STDMETHODCALLTYPE Accept() override;
  HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* text) override;
  HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* text) override;
  HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  bool accepted = false;
  std::wstring result_text;
  ComPtr<ScriptedDeferral> deferral;  // once the glue asked for one

 private:
  std::wstring uri_;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
  std::wstring message_;
  std::wstring default_text_;
};

// A page's notification, as the engine hands it to the host. Reports on it
// fail with HRESULT_FROM_WIN32(ERROR_INVALID_STATE) until its event is
// handled, and a click or a close also until it was reported shown.
class ScriptedNotification final : public Scripted<UnscriptedICoreWebView2Notification> {
 public:
  ScriptedNotification(std::wstring title, std::wstring body)
      : Scripted({IID_ICoreWebView2Notification}),
        title_(std::move(title)),
        body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE ReportShown() override;
  HRESULT STDMETHODCALLTYPE ReportClicked() override;
  HRESULT STDMETHODCALLTYPE ReportClosed() override;
  HRESULT STDMETHODCALLTYPE
  add_CloseRequested(ICoreWebView2NotificationCloseRequestedEventHandler* handler,
                     EventRegistrationToken* token) override {
    return CloseRequested.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventRegistrationToken token) override {
    return CloseRequested.remove(token);
  }
  // The page closes it (notification.close()).
  void close_from_page() { CloseRequested.raise(this, nullptr); }

  ScriptedEvent<ICoreWebView2NotificationCloseRequestedEventHandler> CloseRequested;
  bool handled = false;              // its event's Handled, as last put
  std::vector<std::string> reports;  // "shown", "clicked", "closed": those that took

 private:
  HRESULT report(const char* what, bool needs_shown);
  std::wstring title_;
  std::wstring body_;
};

// NotificationReceived's arguments. Once the handler returns, the engine
// shows the notification itself unless Handled was put; Handled, once put,
// cannot be taken back.
class ScriptedNotificationReceivedArgs final
    : public Scripted<ICoreWebView2NotificationReceivedEventArgs> {
 public:
  ScriptedNotificationReceivedArgs(std::wstring sender_origin,
                                   ComPtr<ScriptedNotification> notification)
      : Scripted({IID_ICoreWebView2NotificationReceivedEventArgs}),
        sender_origin_(std::move(sender_origin)),
        notification_(std::move(notification)) {}
  HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  ScriptedNotification& notification() { return *notification_.Get(); }

 private:
  std::wstring sender_origin_;
  ComPtr<ScriptedNotification> notification_;
};

// A page's request for a permission. The engine raises it on the frame that
// asks (when the runtime reports that frame) and then on the view, unless a
// frame handler put Handled. It goes by State once the handlers return, or,
// when a deferral was taken, once that is completed; DEFAULT leaves it to the
// engine's own prompt. Unless SavesInProfile was put to FALSE, the engine
// keeps an ALLOW or DENY in the profile for later requests.
class ScriptedPermissionRequestedArgs final
    : public Scripted<ICoreWebView2PermissionRequestedEventArgs3> {
 public:
  // `level`: the arguments answer ICoreWebView2PermissionRequestedEventArgs
  // up to ICoreWebView2PermissionRequestedEventArgs<level> (1 to 3).
  ScriptedPermissionRequestedArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind,
                                  int level = 3);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override;
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL value) override;
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  bool handled = false;
  bool saves_in_profile = true;
  ComPtr<ScriptedDeferral> deferral;  // once the glue asked for one
  int raised_on_view = 0;             // how often the view's handlers heard it

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
};

// A key the engine hands to the host before the page (AcceleratorKeyPressed):
// one with Ctrl or Alt held, or a function key. The modifiers are in the
// thread's key state while the handlers run, as the key's own message would
// leave them. A handler that puts Handled keeps the key from the page.
class ScriptedAcceleratorKeyPressedArgs final
    : public Scripted<ICoreWebView2AcceleratorKeyPressedEventArgs2> {
 public:
  ScriptedAcceleratorKeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, INT lparam,
                                    COREWEBVIEW2_PHYSICAL_KEY_STATUS status);
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override;
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override;
  HRESULT STDMETHODCALLTYPE
  get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsBrowserAcceleratorKeyEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsBrowserAcceleratorKeyEnabled(BOOL value) override;
  bool handled = false;
  bool browser_accelerator_key_enabled = true;

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT key_;
  INT lparam_;
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status_;
};

struct HeldKeys {
  bool control = false;
  bool alt = false;
  bool shift = false;
};

// An iframe of the page, as FrameCreated hands it over.
class ScriptedFrame final : public Scripted<UnscriptedICoreWebView2Frame3> {
 public:
  // Answers ICoreWebView2Frame up to ICoreWebView2Frame<level> (1 to 3).
  explicit ScriptedFrame(int level);
  HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler,
                                          EventRegistrationToken* token) override {
    return Destroyed.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override {
    return Destroyed.remove(token);
  }
  HRESULT STDMETHODCALLTYPE
  add_PermissionRequested(ICoreWebView2FramePermissionRequestedEventHandler* handler,
                          EventRegistrationToken* token) override {
    return PermissionRequested.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override {
    return PermissionRequested.remove(token);
  }
  // The iframe is removed from its page.
  void destroy() { Destroyed.raise(this, static_cast<IUnknown*>(nullptr)); }

  ScriptedEvent<ICoreWebView2FrameDestroyedEventHandler> Destroyed;
  ScriptedEvent<ICoreWebView2FramePermissionRequestedEventHandler> PermissionRequested;
};

class ScriptedFrameCreatedArgs final : public Scripted<ICoreWebView2FrameCreatedEventArgs> {
 public:
  explicit ScriptedFrameCreatedArgs(ComPtr<ScriptedFrame> frame)
      : Scripted({IID_ICoreWebView2FrameCreatedEventArgs}), frame_(std::move(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override;

 private:
  ComPtr<ScriptedFrame> frame_;
};

// What SetPermissionState was given.
struct PermissionStateSet {
  COREWEBVIEW2_PERMISSION_KIND kind;
  std::wstring origin;
  COREWEBVIEW2_PERMISSION_STATE state;
  bool operator==(const PermissionStateSet&) const = default;
};

// --- the engine's objects -------------------------------------------------------

class ScriptedSettings final : public Scripted<UnscriptedICoreWebView2Settings9> {
 public:
  // Answers ICoreWebView2Settings up to ICoreWebView2Settings<level>.
  explicit ScriptedSettings(int level);
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override;

  std::map<std::string, std::wstring> values;  // property -> "1", "0" or the text
  std::string failing;                         // a property whose put fails

 private:
  HRESULT put(const char* property, std::wstring value);
};

class ScriptedProfile final : public Scripted<UnscriptedICoreWebView2Profile4> {
 public:
  // Answers ICoreWebView2Profile up to ICoreWebView2Profile<level> (1 to 4).
  explicit ScriptedProfile(int level = 4);
  HRESULT STDMETHODCALLTYPE
  put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override;
  // Completes later, as the engine does.
  HRESULT STDMETHODCALLTYPE SetPermissionState(
      COREWEBVIEW2_PERMISSION_KIND kind, LPCWSTR origin, COREWEBVIEW2_PERMISSION_STATE state,
      ICoreWebView2SetPermissionStateCompletedHandler* done) override;
  std::optional<COREWEBVIEW2_PREFERRED_COLOR_SCHEME> color_scheme;
  std::vector<PermissionStateSet> permission_states;  // in order
  int permission_states_completed = 0;
};

// How a navigation that goes ahead ends.
struct NavigationEnd {
  bool success = true;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  std::optional<int> http_status;  // none: a runtime that does not report it
};

// Where a request comes from, as the engine's filters tell them apart.
enum class RequestSource { Page, CrossOriginFrame, Worker };

class ScriptedWebView final : public Scripted<UnscriptedICoreWebView2_24> {
 public:
  ScriptedWebView(int level, ComPtr<ScriptedSettings> settings, ComPtr<ScriptedProfile> profile);

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** profile) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;

  // A request of the page, as the engine makes it: WebResourceRequested is
  // raised only when a filter matches the whole address ('*' any run of
  // characters) and covers where it comes from; the filters of the older
  // call leave out frames of another origin and workers. Null when no
  // filter took it, and the request goes to the network.
  ComPtr<ScriptedWebResourceRequestedArgs> request(std::wstring uri,
                                                   RequestSource from = RequestSource::Page);
  // One main-frame navigation as the engine runs it, with an id of its own:
  // NavigationStarting; one the glue cancels then ends with
  // COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED and the source stays;
  // any other becomes the source and ends as `end` says. Returns its id.
  UINT64 run_navigation(std::wstring uri, NavigationEnd end = {});
  // The same for a navigation already started (one the test overtakes, say).
  UINT64 start_navigation(std::wstring uri, bool* cancelled = nullptr);
  void complete_navigation(UINT64 id, NavigationEnd end);

  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override;
  // The engine's print dialog shows (nothing in the double); each kind asked, in order.
  HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND kind) override;
  std::vector<COREWEBVIEW2_PRINT_DIALOG_KIND> print_dialogs;
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR parameters,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* done) override;

#define VIBREL_SCRIPTED_EVENT(Name, Handler)                                                       \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    return Name.add(handler, token);                                                               \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    return Name.remove(token);                                                                     \
  }                                                                                                \
  ScriptedEvent<Handler> Name;
  VIBREL_SCRIPTED_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  VIBREL_SCRIPTED_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  VIBREL_SCRIPTED_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  VIBREL_SCRIPTED_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  VIBREL_SCRIPTED_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  VIBREL_SCRIPTED_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  VIBREL_SCRIPTED_EVENT(ContainsFullScreenElementChanged,
                        ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  VIBREL_SCRIPTED_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
  VIBREL_SCRIPTED_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  VIBREL_SCRIPTED_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
  VIBREL_SCRIPTED_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  VIBREL_SCRIPTED_EVENT(BasicAuthenticationRequested,
                        ICoreWebView2BasicAuthenticationRequestedEventHandler)
  VIBREL_SCRIPTED_EVENT(LaunchingExternalUriScheme,
                        ICoreWebView2LaunchingExternalUriSchemeEventHandler)
  VIBREL_SCRIPTED_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
  VIBREL_SCRIPTED_EVENT(NotificationReceived, ICoreWebView2NotificationReceivedEventHandler)
  VIBREL_SCRIPTED_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  VIBREL_SCRIPTED_EVENT(FrameCreated, ICoreWebView2FrameCreatedEventHandler)
#undef VIBREL_SCRIPTED_EVENT

  // The page makes an iframe: FrameCreated, with a frame of `level`.
  ComPtr<ScriptedFrame> create_frame(int level = 3);
  // A document at `uri` asks for `kind`: PermissionRequested on `frame` (an
  // iframe's request, when the runtime reported the frame), then on the view
  // unless a frame handler put Handled.
  ComPtr<ScriptedPermissionRequestedArgs> request_permission(std::wstring uri,
                                                             COREWEBVIEW2_PERMISSION_KIND kind,
                                                             ScriptedFrame* frame = nullptr,
                                                             int args_level = 3);

  // A page of `origin` shows a notification: NotificationReceived, and then,
  // unless the host handled it, the engine's own (engine_notifications).
  ComPtr<ScriptedNotificationReceivedArgs> receive_notification(
      std::wstring title, std::wstring body, std::wstring origin = L"https://myvibrel.com");

  // Every registration still in place, by event.
  std::size_t registered_handlers() const;

  std::wstring source = L"https://myvibrel.com/dashboard";  // get_Source
  std::vector<std::wstring> navigations;                    // Navigate, in order
  // NavigateToString, in order; each one's navigation (run_navigation of
  // "about:blank") is raised when messages are next dispatched.
  std::vector<std::wstring> program_pages;
  std::vector<std::wstring> scripts;          // added, in order
  std::vector<std::wstring> posted_messages;  // PostWebMessageAsString, in order
  // ExecuteScript: the script and its completion, which the test gives (as the
  // page's process would, once it runs the script).
  std::vector<std::pair<std::wstring, ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>>>
      executions;
  std::multiset<std::wstring> filters;
  // Each filter's sources; the older call's filters have none.
  std::multimap<std::wstring, std::optional<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS>>
      filter_sources;
  std::vector<std::wstring> protocol_calls;
  std::vector<std::wstring> engine_notifications;  // titles the engine showed itself
  int reloads = 0;
  bool contains_full_screen_element = false;

 private:
  ComPtr<ScriptedSettings> settings_;
  ComPtr<ScriptedProfile> profile_;
  UINT64 next_navigation_id_ = 100;
};

class ScriptedController final : public Scripted<UnscriptedICoreWebView2Controller4> {
 public:
  ScriptedController(HWND parent, ComPtr<ScriptedWebView> view);
  ~ScriptedController() override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
      EventRegistrationToken* token) override {
    return AcceleratorKeyPressed.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    return AcceleratorKeyPressed.remove(token);
  }

  // The user presses `key` (a virtual key) with `held` down in the page, or
  // lets it go: AcceleratorKeyPressed, a system key's with Alt held.
  ComPtr<ScriptedAcceleratorKeyPressedArgs> press_key(UINT key, HeldKeys held,
                                                      bool released = false);
  ScriptedEvent<ICoreWebView2AcceleratorKeyPressedEventHandler> AcceleratorKeyPressed;

  HWND parent;
  // The engine's own window inside the host, with the engine's drop target on it.
  HWND engine_window = nullptr;
  ComPtr<IDropTarget> engine_drop_target;
  std::vector<RECT> bounds;
  bool visible = false;
  int focus_moves = 0;
  int parent_moves = 0;
  bool closed = false;
  std::optional<bool> allow_external_drop;

 private:
  ComPtr<ScriptedWebView> view_;
};

class ScriptedControllerOptions final : public Scripted<UnscriptedICoreWebView2ControllerOptions> {
 public:
  ScriptedControllerOptions() : Scripted({IID_ICoreWebView2ControllerOptions}) {}
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override;
  std::optional<bool> in_private;
};

class ScriptedWebView2Engine;

class ScriptedEnvironment final : public Scripted<UnscriptedICoreWebView2Environment10> {
 public:
  ScriptedEnvironment(ScriptedWebView2Engine& engine, int level);
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override;

  HRESULT STDMETHODCALLTYPE
  add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                           EventRegistrationToken* token) override {
    return BrowserProcessExited.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override {
    return BrowserProcessExited.remove(token);
  }

  ComPtr<ScriptedControllerOptions> controller_options;
  // A status whose responses CreateWebResourceResponse fails to make.
  int refuse_responses_with_status = 0;
  ScriptedEvent<ICoreWebView2BrowserProcessExitedEventHandler> BrowserProcessExited;

 private:
  ScriptedWebView2Engine& engine_;
};

// The engine as a test scripts it. One at a time: the glue reaches it through
// `create_environment`, a plain function with the loader's signature.
class ScriptedWebView2Engine {
 public:
  ScriptedWebView2Engine();
  ~ScriptedWebView2Engine();
  ScriptedWebView2Engine(const ScriptedWebView2Engine&) = delete;
  ScriptedWebView2Engine& operator=(const ScriptedWebView2Engine&) = delete;

  static HRESULT STDAPICALLTYPE create_environment(
      PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

  // Runs `task` when the thread's messages are next dispatched, as the engine
  // completes its asynchronous calls.
  void later(std::function<void()> task);

  // The browser process fails, as the engine tells it: ProcessFailed
  // (COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) on the view, and
  // once all of its processes have ended, BrowserProcessExited on the
  // environment, where the runtime has that event. The view and the
  // environment stay dead: a new environment is the glue's to make.
  void browser_process_exits();

  // --- the script ---
  HRESULT start_result = S_OK;        // what create_environment returns
  HRESULT environment_result = S_OK;  // what its completion reports
  HRESULT controller_result = S_OK;
  int environment_level = 10;  // ICoreWebView2Environment.. up to this
  int web_view_level = 24;     // ICoreWebView2, ICoreWebView2_2.. up to this
  int settings_level = 9;
  int profile_level = 4;
  std::string failing_setting;  // a settings property whose put fails
  // Run as each page script is added, before the engine completes the call:
  // what it posts is dispatched during the glue's wait for the completion.
  std::function<void()> script_added;

  // --- what the glue did ---
  int environments_created = 0;
  std::optional<std::wstring> browser_folder;
  std::optional<std::wstring> user_data_folder;
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  ComPtr<ScriptedEnvironment> environment;
  ComPtr<ScriptedController> controller;
  ComPtr<ScriptedWebView> view;
  ComPtr<ScriptedSettings> settings;
  ComPtr<ScriptedProfile> profile;

  ComPtr<ScriptedController> make_controller(HWND parent);

 private:
  static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
  HWND window_ = nullptr;
};

// Dispatches the thread's pending messages (the glue's posted answers, the
// engine's completions).
void pump_pending_messages();

}  // namespace vibrel::testing
