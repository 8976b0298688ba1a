/*
 * Plays the WebView2 runtime in tests: COM objects that record what the host code sets on them and
 * raise the engine's events when a test asks. A test starts at the engine object, whose
 * create_environment leads to an environment, then a controller, then a web view with its settings
 * and profile. Completions that the real engine would deliver later are posted to a hidden window
 * and run once messages are pumped. Event arguments are made per event, passed to the handlers and
 * mostly handed back to the test, which reads the host's answers from their fields.
 */
#include "scripted_webview2_engine.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vibrel::testing {
namespace {

constexpr wchar_t kQueueClass[] = L"ScriptedWebView2EngineQueue";
constexpr UINT kRunTask = WM_APP + 7;
// Set by the engine's constructor and cleared by its destructor. Code without an engine reference,
// such as the static create_environment and the web view's completions, reaches the engine through
// it, so one engine may live at a time and must outlive such calls.
ScriptedWebView2Engine* current_engine = nullptr;

// Copies the text with its terminator into memory that the caller must release with CoTaskMemFree,
// the COM rule for returned strings. A two-character text takes three wchar_t, so an empty one
// still yields a valid, terminated string.
HRESULT co_string(const std::wstring& value, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((value.size() + 1) * sizeof(wchar_t)));
  std::copy(value.c_str(), value.c_str() + value.size() + 1, *out);
  return S_OK;
}

// Hands out an object under the COM rule for out parameters: the caller receives a reference of
// its own and must release it. An empty pointer is passed on as null and still counts as success.
template <typename T, typename U>
HRESULT give(const ComPtr<T>& object, U** out) {
  if (!out) return E_POINTER;
  *out = object.Get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

// Keeps the first entries of a list ordered from oldest to newest interface, which is how a test
// imitates an older runtime. Level 2 of the settings list gives ICoreWebView2Settings and
// ICoreWebView2Settings2; level 0 gives none, and a level past the end gives the whole list.
std::vector<IID> levels(std::initializer_list<IID> all, int level) {
  std::vector<IID> out(all.begin(), all.begin() + std::min<std::size_t>(level, all.size()));
  return out;
}

// The engine's own drop target on its window, which the host must replace.
class EngineDropTarget final : public Scripted<IDropTarget> {
 public:
  // Each method below reports a test failure, so a drag that still reaches this target shows that
  // the host did not put its own in place.
  EngineDropTarget() : Scripted({IID_IDropTarget}) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override {
    return unscripted("the engine's own drop target");
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override {
    return unscripted("the engine's own drop target");
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    return unscripted("the engine's own drop target");
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override {
    return unscripted("the engine's own drop target");
  }
};

}  // namespace

// Marks the test as failed without stopping it, then answers E_NOTIMPL, so the host continues on
// its ordinary error path and the test can still clean up.
HRESULT unscripted(const char* method) {
  ADD_FAILURE() << "the glue called " << method << ", which the scripted engine does not script";
  return E_NOTIMPL;
}

// Runs until the thread's queue is empty, including messages posted by the handlers it dispatches.
// A completion that starts another asynchronous step is therefore followed to its end in one call.
void pump_pending_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// --- event arguments ----------------------------------------------------------

ScriptedNavigationStartingArgs::ScriptedNavigationStartingArgs(std::wstring uri, bool redirected,
                                                               bool user_initiated,
                                                               UINT64 navigation_id)
    : Scripted({IID_ICoreWebView2NavigationStartingEventArgs}),
      uri_(std::move(uri)),
      redirected_(redirected),
      user_initiated_(user_initiated),
      navigation_id_(navigation_id) {}
HRESULT ScriptedNavigationStartingArgs::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }
HRESULT ScriptedNavigationStartingArgs::get_NavigationId(UINT64* id) {
  *id = navigation_id_;
  return S_OK;
}
HRESULT ScriptedNavigationStartingArgs::get_IsUserInitiated(BOOL* value) {
  *value = user_initiated_;
  return S_OK;
}
HRESULT ScriptedNavigationStartingArgs::get_IsRedirected(BOOL* value) {
  *value = redirected_;
  return S_OK;
}
// Only recorded here. start_navigation reads the field as soon as the handlers have returned and
// then decides whether the source address changes.
HRESULT ScriptedNavigationStartingArgs::put_Cancel(BOOL value) {
  cancelled = value;
  return S_OK;
}
HRESULT ScriptedNavigationStartingArgs::get_Cancel(BOOL* value) {
  *value = cancelled;
  return S_OK;
}

// The presence of an HTTP status chooses the interfaces: with one the object also lists the second
// version, which has get_HttpStatusCode, and without one it looks like arguments from an older
// runtime.
ScriptedNavigationCompletedArgs::ScriptedNavigationCompletedArgs(
    UINT64 navigation_id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status,
    std::optional<int> http_status)
    : Scripted(http_status ? std::vector<IID>{IID_ICoreWebView2NavigationCompletedEventArgs,
                                              IID_ICoreWebView2NavigationCompletedEventArgs2}
                           : std::vector<IID>{IID_ICoreWebView2NavigationCompletedEventArgs}),
      navigation_id_(navigation_id),
      success_(success),
      status_(status),
      http_status_(http_status) {}
HRESULT ScriptedNavigationCompletedArgs::get_IsSuccess(BOOL* value) {
  *value = success_;
  return S_OK;
}
HRESULT ScriptedNavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) {
  *value = status_;
  return S_OK;
}
HRESULT ScriptedNavigationCompletedArgs::get_NavigationId(UINT64* value) {
  *value = navigation_id_;
  return S_OK;
}
HRESULT ScriptedNavigationCompletedArgs::get_HttpStatusCode(int* value) {
  // Reached without a status only if the host calls the newer interface although it was not
  // listed, so that is reported as a test failure.
  if (!http_status_) return unscripted("get_HttpStatusCode of an old runtime");
  *value = *http_status_;
  return S_OK;
}

// A frame source brings in the second and third interface versions together; without it only the
// first is listed. The fields are then fixed for the life of the object, apart from the handled
// flag.
ScriptedNewWindowArgs::ScriptedNewWindowArgs(std::wstring uri, bool user_initiated,
                                             std::optional<std::wstring> frame_source)
    : Scripted(frame_source ? std::vector<IID>{IID_ICoreWebView2NewWindowRequestedEventArgs,
                                               IID_ICoreWebView2NewWindowRequestedEventArgs2,
                                               IID_ICoreWebView2NewWindowRequestedEventArgs3}
                            : std::vector<IID>{IID_ICoreWebView2NewWindowRequestedEventArgs}),
      uri_(std::move(uri)),
      user_initiated_(user_initiated),
      frame_source_(std::move(frame_source)) {}
HRESULT ScriptedNewWindowArgs::get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** frame) {
  if (!frame_source_) return unscripted("get_OriginalSourceFrameInfo of an old runtime");
  // Builds a new frame info for each call. The local pointer lets go at the end of the statement,
  // and the reference added by give keeps the object alive for the caller.
  return give(make_scripted<ScriptedFrameInfo>(*frame_source_), frame);
}
HRESULT ScriptedFrameInfo::get_Name(LPWSTR* name) { return co_string(L"", name); }
HRESULT ScriptedFrameInfo::get_Source(LPWSTR* source) { return co_string(source_, source); }
HRESULT ScriptedNewWindowArgs::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }
HRESULT ScriptedNewWindowArgs::get_IsUserInitiated(BOOL* value) {
  *value = user_initiated_;
  return S_OK;
}
HRESULT ScriptedNewWindowArgs::put_Handled(BOOL value) {
  handled = value;
  return S_OK;
}
HRESULT ScriptedNewWindowArgs::get_Handled(BOOL* value) {
  *value = handled;
  return S_OK;
}

// Counts instead of setting a flag, so a test can tell a deferral completed twice from one
// completed once, or one left open.
HRESULT ScriptedDeferral::Complete() {
  ++completed;
  return S_OK;
}

HRESULT ScriptedWebResourceRequest::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }

// Reads the content while the response is being made, so the body can be inspected later without
// the stream. Reading starts at the stream's current position and moves it; a null stream leaves
// the body empty.
ScriptedWebResourceResponse::ScriptedWebResourceResponse(IStream* content, int status,
                                                         std::wstring reason, std::wstring headers)
    : Scripted({IID_ICoreWebView2WebResourceResponse}),
      status(status),
      reason(std::move(reason)),
      headers(std::move(headers)) {
  if (!content) return;
  char buffer[4096];
  ULONG read = 0;
  // The end of a stream is a success with no bytes, so both conditions are needed. A body of 5000
  // bytes arrives as 4096, then 904, then 0, which ends the loop; a failed read also ends it and
  // keeps what came before.
  while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0)
    body.append(buffer, read);
}

ScriptedWebResourceRequestedArgs::ScriptedWebResourceRequestedArgs(std::wstring uri)
    : Scripted({IID_ICoreWebView2WebResourceRequestedEventArgs}),
      request(make_scripted<ScriptedWebResourceRequest>(std::move(uri))) {}
HRESULT ScriptedWebResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** out) {
  return give(request, out);
}
HRESULT ScriptedWebResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* answer) {
  // Only what the scripted environment made can come back here.
  response = static_cast<ScriptedWebResourceResponse*>(answer);
  return S_OK;
}
HRESULT ScriptedWebResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** out) {
  // Made on the first request and handed out again on later ones. An empty field after the event
  // thus means that the host answered at once, and a single counter gathers all completions. The
  // other argument types with a deferral field follow the same pattern.
  if (!deferral) deferral = make_scripted<ScriptedDeferral>();
  return give(deferral, out);
}

HRESULT ScriptedWebMessageArgs::TryGetWebMessageAsString(LPWSTR* text) {
  // An empty optional stands for a message that was not posted as a string, which differs from an
  // empty string: that one succeeds with empty text. The out pointer is cleared first so that the
  // caller has nothing to free.
  if (!text_) {
    *text = nullptr;
    return E_INVALIDARG;  // what the engine answers for a message that is not a string
  }
  return co_string(*text_, text);
}
HRESULT ScriptedWebMessageArgs::get_Source(LPWSTR* source) { return co_string(source_, source); }

HRESULT ScriptedDownloadOperation::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }
HRESULT ScriptedDownloadOperation::get_State(COREWEBVIEW2_DOWNLOAD_STATE* value) {
  *value = state_;
  return S_OK;
}
HRESULT ScriptedDownloadOperation::get_InterruptReason(
    COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* value) {
  *value = reason_;
  return S_OK;
}
HRESULT ScriptedDownloadOperation::get_ResultFilePath(LPWSTR* path) {
  return co_string(result_file_path, path);
}
// Moves the download to its final state on behalf of a test. State and reason are stored before
// the event is raised, because handlers learn them by calling back into get_State and
// get_InterruptReason.
void ScriptedDownloadOperation::end(COREWEBVIEW2_DOWNLOAD_STATE state,
                                    COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
  state_ = state;
  reason_ = reason;
  // StateChanged has no arguments object, so a null of type IUnknown is passed; the cast gives the
  // null a type.
  StateChanged.raise(this, static_cast<IUnknown*>(nullptr));
}

ScriptedDownloadStartingArgs::ScriptedDownloadStartingArgs(std::wstring uri,
                                                           std::wstring proposed_path)
    : Scripted({IID_ICoreWebView2DownloadStartingEventArgs}),
      result_file_path(std::move(proposed_path)),
      operation_(make_scripted<ScriptedDownloadOperation>(std::move(uri))) {
  // The operation starts with the proposed path too, so both objects agree even if the host does
  // not choose another. It reads the member, since the parameter has been moved from.
  operation_->result_file_path = result_file_path;
}
HRESULT ScriptedDownloadStartingArgs::get_DownloadOperation(ICoreWebView2DownloadOperation** out) {
  return give(operation_, out);
}
HRESULT ScriptedDownloadStartingArgs::get_ResultFilePath(LPWSTR* path) {
  return co_string(result_file_path, path);
}
HRESULT ScriptedDownloadStartingArgs::put_ResultFilePath(LPCWSTR path) {
  // The path is kept in two places, here and on the operation, and both must change together: the
  // host may ask the operation for it long after these arguments are gone. The path must not be
  // null, because a string is assigned from it.
  result_file_path = path;
  operation_->result_file_path = path;
  return S_OK;
}
// Neither this nor the cancel flag affects the operation. They are only recorded, and a test that
// wants the download to end calls end on the operation itself.
HRESULT ScriptedDownloadStartingArgs::put_Handled(BOOL value) {
  handled = value;
  return S_OK;
}
HRESULT ScriptedDownloadStartingArgs::put_Cancel(BOOL value) {
  cancelled = value;
  return S_OK;
}
HRESULT ScriptedDownloadStartingArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral) deferral = make_scripted<ScriptedDeferral>();
  return give(deferral, out);
}

// A given reason adds the second interface version, the one with get_Reason. Without it the object
// offers the failure kind alone, as an older runtime would.
ScriptedProcessFailedArgs::ScriptedProcessFailedArgs(
    COREWEBVIEW2_PROCESS_FAILED_KIND kind, std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason)
    : Scripted(reason ? std::vector<IID>{IID_ICoreWebView2ProcessFailedEventArgs,
                                         IID_ICoreWebView2ProcessFailedEventArgs2}
                      : std::vector<IID>{IID_ICoreWebView2ProcessFailedEventArgs}),
      kind_(kind),
      reason_(reason) {}
HRESULT ScriptedProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
  *kind = kind_;
  return S_OK;
}
HRESULT ScriptedProcessFailedArgs::get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) {
  if (!reason_) return unscripted("ICoreWebView2ProcessFailedEventArgs2::get_Reason");
  *reason = *reason_;
  return S_OK;
}

HRESULT ScriptedBrowserProcessExitedArgs::get_BrowserProcessExitKind(
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) {
  *kind = kind_;
  return S_OK;
}
HRESULT ScriptedBrowserProcessExitedArgs::get_BrowserProcessId(UINT32* id) {
  *id = process_id_;
  return S_OK;
}

HRESULT ScriptedBasicAuthenticationResponse::get_UserName(LPWSTR* value) {
  // Reads as empty text until it is set, while the optional field lets a test tell a name that was
  // never supplied from one supplied as an empty string. The password works alike.
  return co_string(user_name.value_or(L""), value);
}
HRESULT ScriptedBasicAuthenticationResponse::put_UserName(LPCWSTR value) {
  user_name = value;
  return S_OK;
}
HRESULT ScriptedBasicAuthenticationResponse::get_Password(LPWSTR* value) {
  return co_string(password.value_or(L""), value);
}
HRESULT ScriptedBasicAuthenticationResponse::put_Password(LPCWSTR value) {
  password = value;
  return S_OK;
}

// The response exists from the start and get_Response hands out this same object, so the
// credentials the host puts on it can be read from the response field afterwards.
ScriptedBasicAuthenticationArgs::ScriptedBasicAuthenticationArgs(std::wstring uri)
    : Scripted({IID_ICoreWebView2BasicAuthenticationRequestedEventArgs}),
      response(make_scripted<ScriptedBasicAuthenticationResponse>()),
      uri_(std::move(uri)) {}
HRESULT ScriptedBasicAuthenticationArgs::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }
HRESULT ScriptedBasicAuthenticationArgs::get_Challenge(LPWSTR*) {
  // The challenge is text chosen by the site, so merely reading it fails the test. The host is
  // expected to work from the address.
  return unscripted("get_Challenge, the site's own words");
}
HRESULT ScriptedBasicAuthenticationArgs::get_Response(
    ICoreWebView2BasicAuthenticationResponse** out) {
  return give(response, out);
}
HRESULT ScriptedBasicAuthenticationArgs::get_Cancel(BOOL* value) {
  *value = cancelled;
  return S_OK;
}
HRESULT ScriptedBasicAuthenticationArgs::put_Cancel(BOOL value) {
  cancelled = value;
  return S_OK;
}
HRESULT ScriptedBasicAuthenticationArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral) deferral = make_scripted<ScriptedDeferral>();
  return give(deferral, out);
}

// --- the engine's objects -------------------------------------------------------

ScriptedSettings::ScriptedSettings(int level)
    : Scripted(levels(
          {IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2, IID_ICoreWebView2Settings3,
           IID_ICoreWebView2Settings4, IID_ICoreWebView2Settings5, IID_ICoreWebView2Settings6,
           IID_ICoreWebView2Settings7, IID_ICoreWebView2Settings8, IID_ICoreWebView2Settings9},
          level)) {}
// Common path of all the setters below. The property named in failing is refused before anything
// is stored, so values holds just the settings that were accepted, each with its latest value.
HRESULT ScriptedSettings::put(const char* property, std::wstring value) {
  if (failing == property) return E_ACCESSDENIED;
  values[property] = std::move(value);
  return S_OK;
}
// Defines one setter per flag and uses the name without its put_ prefix as the key.
// put_IsScriptEnabled(TRUE) stores L"1" under "IsScriptEnabled", and that same spelling must be
// used in failing.
#define VIBREL_SCRIPTED_FLAG(Name) \
  HRESULT ScriptedSettings::put_##Name(BOOL value) { return put(#Name, value ? L"1" : L"0"); }
VIBREL_SCRIPTED_FLAG(IsScriptEnabled)
VIBREL_SCRIPTED_FLAG(IsStatusBarEnabled)
VIBREL_SCRIPTED_FLAG(AreDevToolsEnabled)
VIBREL_SCRIPTED_FLAG(AreDefaultContextMenusEnabled)
VIBREL_SCRIPTED_FLAG(IsZoomControlEnabled)
VIBREL_SCRIPTED_FLAG(AreBrowserAcceleratorKeysEnabled)
VIBREL_SCRIPTED_FLAG(IsGeneralAutofillEnabled)
VIBREL_SCRIPTED_FLAG(IsPinchZoomEnabled)
VIBREL_SCRIPTED_FLAG(IsSwipeNavigationEnabled)
VIBREL_SCRIPTED_FLAG(IsNonClientRegionSupportEnabled)
VIBREL_SCRIPTED_FLAG(AreDefaultScriptDialogsEnabled)
VIBREL_SCRIPTED_FLAG(IsBuiltInErrorPageEnabled)
#undef VIBREL_SCRIPTED_FLAG
HRESULT ScriptedSettings::put_UserAgent(LPCWSTR value) { return put("UserAgent", value); }

// SetPermissionState belongs to the fourth version, so a profile below level 4 stands for a
// runtime in which permissions cannot be stored this way.
ScriptedProfile::ScriptedProfile(int level)
    : Scripted(levels({IID_ICoreWebView2Profile, IID_ICoreWebView2Profile2,
                       IID_ICoreWebView2Profile3, IID_ICoreWebView2Profile4},
                      level)) {}
HRESULT ScriptedProfile::put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) {
  color_scheme = value;
  return S_OK;
}
HRESULT ScriptedProfile::SetPermissionState(COREWEBVIEW2_PERMISSION_KIND kind, LPCWSTR origin,
                                            COREWEBVIEW2_PERMISSION_STATE state,
                                            ICoreWebView2SetPermissionStateCompletedHandler* done) {
  // Refused at once: nothing is recorded and the completion handler is not called.
  if (!origin) return E_INVALIDARG;
  // The request is recorded now but counted as completed only when the task runs. Before messages
  // are pumped, a test can therefore see a state that was asked for and not yet confirmed.
  permission_states.push_back({kind, origin, state});
  // The task outlives this call, so it holds the handler as well as the profile; the host may let
  // go of both right after returning.
  ComPtr<ICoreWebView2SetPermissionStateCompletedHandler> kept(done);
  ComPtr<ScriptedProfile> self(this);
  current_engine->later([kept, self] {
    ++self->permission_states_completed;
    if (kept) kept->Invoke(S_OK);
  });
  return S_OK;
}

// The three levels grow the arguments in steps: the second version adds Handled and the third adds
// SavesInProfile. The choice is independent of the web view's own level, so the two can be mixed
// in a test.
ScriptedPermissionRequestedArgs::ScriptedPermissionRequestedArgs(std::wstring uri,
                                                                 COREWEBVIEW2_PERMISSION_KIND kind,
                                                                 int level)
    : Scripted(levels({IID_ICoreWebView2PermissionRequestedEventArgs,
                       IID_ICoreWebView2PermissionRequestedEventArgs2,
                       IID_ICoreWebView2PermissionRequestedEventArgs3},
                      level)),
      uri_(std::move(uri)),
      kind_(kind) {}
HRESULT ScriptedPermissionRequestedArgs::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }
HRESULT ScriptedPermissionRequestedArgs::get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) {
  *kind = kind_;
  return S_OK;
}
// Fixed to FALSE, so each scripted permission request looks as if the page made it without a user
// gesture.
HRESULT ScriptedPermissionRequestedArgs::get_IsUserInitiated(BOOL* value) {
  *value = FALSE;
  return S_OK;
}
HRESULT ScriptedPermissionRequestedArgs::get_State(COREWEBVIEW2_PERMISSION_STATE* value) {
  *value = state;
  return S_OK;
}
// Only stores the host's decision. The test reads it from the returned arguments, after the
// deferral has completed if one was taken.
HRESULT ScriptedPermissionRequestedArgs::put_State(COREWEBVIEW2_PERMISSION_STATE value) {
  state = value;
  return S_OK;
}
HRESULT ScriptedPermissionRequestedArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral) deferral = make_scripted<ScriptedDeferral>();
  return give(deferral, out);
}
HRESULT ScriptedPermissionRequestedArgs::get_Handled(BOOL* value) {
  *value = handled;
  return S_OK;
}
HRESULT ScriptedPermissionRequestedArgs::put_Handled(BOOL value) {
  handled = value;
  return S_OK;
}
HRESULT ScriptedPermissionRequestedArgs::get_SavesInProfile(BOOL* value) {
  *value = saves_in_profile;
  return S_OK;
}
HRESULT ScriptedPermissionRequestedArgs::put_SavesInProfile(BOOL value) {
  saves_in_profile = value;
  return S_OK;
}

// PermissionRequested on a frame comes with the third version. A frame below level 3 makes the
// host rely on the web view's event alone.
ScriptedFrame::ScriptedFrame(int level)
    : Scripted(levels({IID_ICoreWebView2Frame, IID_ICoreWebView2Frame2, IID_ICoreWebView2Frame3},
                      level)) {}
HRESULT ScriptedFrameCreatedArgs::get_Frame(ICoreWebView2Frame** frame) {
  return give(frame_, frame);
}

ScriptedLaunchingExternalUriSchemeArgs::ScriptedLaunchingExternalUriSchemeArgs(
    std::wstring uri, std::wstring initiating_origin, bool user_initiated)
    : Scripted({IID_ICoreWebView2LaunchingExternalUriSchemeEventArgs}),
      uri_(std::move(uri)),
      initiating_origin_(std::move(initiating_origin)),
      user_initiated_(user_initiated) {}
HRESULT ScriptedLaunchingExternalUriSchemeArgs::get_Uri(LPWSTR* uri) {
  return co_string(uri_, uri);
}
HRESULT ScriptedLaunchingExternalUriSchemeArgs::get_InitiatingOrigin(LPWSTR* origin) {
  return co_string(initiating_origin_, origin);
}
HRESULT ScriptedLaunchingExternalUriSchemeArgs::get_IsUserInitiated(BOOL* value) {
  *value = user_initiated_;
  return S_OK;
}
HRESULT ScriptedLaunchingExternalUriSchemeArgs::get_Cancel(BOOL* value) {
  *value = cancelled;
  return S_OK;
}
HRESULT ScriptedLaunchingExternalUriSchemeArgs::put_Cancel(BOOL value) {
  cancelled = value;
  return S_OK;
}
HRESULT ScriptedLaunchingExternalUriSchemeArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral) deferral = make_scripted<ScriptedDeferral>();
  return give(deferral, out);
}

ScriptedScriptDialogOpeningArgs::ScriptedScriptDialogOpeningArgs(
    std::wstring uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring message,
    std::wstring default_text)
    : Scripted({IID_ICoreWebView2ScriptDialogOpeningEventArgs}),
      uri_(std::move(uri)),
      kind_(kind),
      message_(std::move(message)),
      default_text_(std::move(default_text)) {}
HRESULT ScriptedScriptDialogOpeningArgs::get_Uri(LPWSTR* uri) { return co_string(uri_, uri); }
HRESULT ScriptedScriptDialogOpeningArgs::get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) {
  *kind = kind_;
  return S_OK;
}
HRESULT ScriptedScriptDialogOpeningArgs::get_Message(LPWSTR* message) {
  return co_string(message_, message);
}
// Acceptance and the result text are stored separately, so text put without a call to Accept
// leaves the dialog dismissed.
HRESULT ScriptedScriptDialogOpeningArgs::Accept() {
  accepted = true;
  return S_OK;
}
HRESULT ScriptedScriptDialogOpeningArgs::get_DefaultText(LPWSTR* text) {
  return co_string(default_text_, text);
}
HRESULT ScriptedScriptDialogOpeningArgs::get_ResultText(LPWSTR* text) {
  return co_string(result_text, text);
}
HRESULT ScriptedScriptDialogOpeningArgs::put_ResultText(LPCWSTR text) {
  // A null text is taken as empty, so the host may pass none for dialogs without an input field.
  result_text = text ? text : L"";
  return S_OK;
}
HRESULT ScriptedScriptDialogOpeningArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral) deferral = make_scripted<ScriptedDeferral>();
  return give(deferral, out);
}

HRESULT ScriptedNotification::get_Title(LPWSTR* value) { return co_string(title_, value); }
HRESULT ScriptedNotification::get_Body(LPWSTR* value) { return co_string(body_, value); }
// Enforces the order of reports: the notification must be handled first, and clicked or closed
// also need an earlier shown. For a handled notification, ReportClicked before ReportShown gives
// ERROR_INVALID_STATE and records nothing; after ReportShown it succeeds and reports holds
// "shown", "clicked".
HRESULT ScriptedNotification::report(const char* what, bool needs_shown) {
  bool shown = std::find(reports.begin(), reports.end(), "shown") != reports.end();
  if (!handled || (needs_shown && !shown)) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  reports.emplace_back(what);
  return S_OK;
}
HRESULT ScriptedNotification::ReportShown() { return report("shown", false); }
HRESULT ScriptedNotification::ReportClicked() { return report("clicked", true); }
HRESULT ScriptedNotification::ReportClosed() { return report("closed", true); }

HRESULT ScriptedNotificationReceivedArgs::get_SenderOrigin(LPWSTR* value) {
  return co_string(sender_origin_, value);
}
HRESULT ScriptedNotificationReceivedArgs::get_Notification(ICoreWebView2Notification** value) {
  return give(notification_, value);
}
HRESULT ScriptedNotificationReceivedArgs::put_Handled(BOOL value) {
  // Once true it stays true, so a later FALSE does not take it back. The flag lives on the
  // notification and not on these arguments, because report checks it there.
  notification_->handled = notification_->handled || value;
  return S_OK;
}
HRESULT ScriptedNotificationReceivedArgs::get_Handled(BOOL* value) {
  if (!value) return E_POINTER;
  *value = notification_->handled;
  return S_OK;
}
HRESULT ScriptedNotificationReceivedArgs::GetDeferral(ICoreWebView2Deferral**) {
  // A notification must be settled while the event is being raised, since receive_notification
  // looks at the handled flag as soon as the handlers return.
  return unscripted("ICoreWebView2NotificationReceivedEventArgs::GetDeferral");
}

// The level picks how many of the 24 interface versions the view offers, so a test can check how
// the host copes when a newer one is absent. Settings and profile are shared with the engine
// object, through which tests read them.
ScriptedWebView::ScriptedWebView(int level, ComPtr<ScriptedSettings> settings,
                                 ComPtr<ScriptedProfile> profile)
    : Scripted(levels(
          {IID_ICoreWebView2,    IID_ICoreWebView2_2,  IID_ICoreWebView2_3,  IID_ICoreWebView2_4,
           IID_ICoreWebView2_5,  IID_ICoreWebView2_6,  IID_ICoreWebView2_7,  IID_ICoreWebView2_8,
           IID_ICoreWebView2_9,  IID_ICoreWebView2_10, IID_ICoreWebView2_11, IID_ICoreWebView2_12,
           IID_ICoreWebView2_13, IID_ICoreWebView2_14, IID_ICoreWebView2_15, IID_ICoreWebView2_16,
           IID_ICoreWebView2_17, IID_ICoreWebView2_18, IID_ICoreWebView2_19, IID_ICoreWebView2_20,
           IID_ICoreWebView2_21, IID_ICoreWebView2_22, IID_ICoreWebView2_23, IID_ICoreWebView2_24},
          level)),
      settings_(std::move(settings)),
      profile_(std::move(profile)) {}

HRESULT ScriptedWebView::get_Settings(ICoreWebView2Settings** out) { return give(settings_, out); }
HRESULT ScriptedWebView::get_Profile(ICoreWebView2Profile** out) { return give(profile_, out); }
HRESULT ScriptedWebView::get_Source(LPWSTR* uri) { return co_string(source, uri); }
// Only the address is recorded and no event follows. The test plays the navigation itself with
// run_navigation, or with start_navigation and complete_navigation when something has to happen in
// between.
HRESULT ScriptedWebView::Navigate(LPCWSTR uri) {
  navigations.emplace_back(uri);
  return S_OK;
}
HRESULT ScriptedWebView::NavigateToString(LPCWSTR html) {
  // The engine refuses a page of more than 2 MB.
  if (std::wstring_view(html).size() > 2 * 1024 * 1024) return E_INVALIDARG;
  program_pages.emplace_back(html);
  // Its navigation starts later, as any other, under the name the engine
  // gives such a page; it ends as a plain success unless the glue cancels it.
  ComPtr<ScriptedWebView> self(this);
  // The task holds the view, so it still exists when the messages are pumped even if the host has
  // dropped it. By then NavigateToString has returned, and the host must cope with an event that
  // comes after the call.
  current_engine->later([self] { self->run_navigation(L"about:blank"); });
  return S_OK;
}
HRESULT ScriptedWebView::Reload() {
  ++reloads;
  return S_OK;
}
HRESULT ScriptedWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
  scripts.emplace_back(script);
  ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> kept(done);
  // Identifiers follow the number of scripts added so far: the first gets "1", the second "2".
  std::wstring id = std::to_wstring(scripts.size());
  // What the test posts as the script is added comes before the completion.
  if (current_engine->script_added) current_engine->script_added();
  // The handler is called without a check here, so the host has to supply one.
  current_engine->later([kept, id] { kept->Invoke(S_OK, id.c_str()); });
  return S_OK;
}
HRESULT ScriptedWebView::ExecuteScript(LPCWSTR script,
                                       ICoreWebView2ExecuteScriptCompletedHandler* done) {
  // Nothing is run and the handler is not called. It is stored beside the script, which lets a
  // test choose when it is answered and with what result.
  executions.emplace_back(script, done);
  return S_OK;
}
HRESULT ScriptedWebView::PostWebMessageAsString(LPCWSTR text) {
  posted_messages.emplace_back(text);
  return S_OK;
}
HRESULT ScriptedWebView::AddWebResourceRequestedFilter(LPCWSTR uri,
                                                       COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  // Filters are modelled without a resource kind, so a narrower context cannot be represented and
  // fails the test.
  if (context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL) {
    return unscripted("AddWebResourceRequestedFilter for one kind of resource only");
  }
  filters.insert(uri);
  // Each filter is entered in two containers that have to stay in step. Here the source kinds stay
  // empty, which marks a plain filter; covers reads that as pages only.
  filter_sources.emplace(uri, std::nullopt);
  return S_OK;
}
HRESULT ScriptedWebView::RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
  auto found = filters.find(uri);
  if (found == filters.end()) return E_INVALIDARG;
  // Erases through the iterator so that one entry goes; erasing by key would take each equal one.
  filters.erase(found);
  for (auto it = filter_sources.lower_bound(uri); it != filter_sources.upper_bound(uri); ++it) {
    if (!it->second) {
      // The iterator is no longer valid after the erase, so the loop is left at once.
      filter_sources.erase(it);
      break;
    }
  }
  return S_OK;
}
HRESULT ScriptedWebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  if (context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL) {
    return unscripted("AddWebResourceRequestedFilter for one kind of resource only");
  }
  filters.insert(uri);
  filter_sources.emplace(uri, kinds);
  return S_OK;
}
// A registration is found only by the same address and exactly the same kinds. A filter added for
// documents and shared workers is not removed by naming documents alone; that call returns
// E_INVALIDARG and leaves both containers as they were. A plain filter has no kinds and does not
// match here either.
HRESULT ScriptedWebView::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  for (auto it = filter_sources.lower_bound(uri); it != filter_sources.upper_bound(uri); ++it) {
    if (it->second == kinds) {
      filter_sources.erase(it);
      filters.erase(filters.find(uri));
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

namespace {

// The engine's filter match: the whole address, '*' any run of characters.
bool matches(std::wstring_view filter, std::wstring_view uri) {
  if (filter.empty()) return uri.empty();
  // Tries each possible length for the star, the empty run and the whole rest included, and needs
  // one that lets the remaining filter match. For "a*c" against "abc", skipping nothing compares
  // "c" with "bc" and fails; skipping one character compares "c" with "c" and succeeds.
  if (filter[0] == L'*') {
    for (std::size_t skip = 0; skip <= uri.size(); ++skip) {
      if (matches(filter.substr(1), uri.substr(skip))) return true;
    }
    return false;
  }
  // An ordinary character must match exactly, with case, and consumes one character on both sides.
  return !uri.empty() && filter[0] == uri[0] && matches(filter.substr(1), uri.substr(1));
}

// Decides whether a registration applies to where a request comes from. A plain filter takes page
// requests only; one with kinds takes a worker's request if it names shared or service workers,
// and a page's if it names documents.
bool covers(const std::optional<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS>& kinds,
            RequestSource from) {
  if (!kinds) return from == RequestSource::Page;
  auto bits = static_cast<unsigned>(*kinds);
  if (from == RequestSource::Worker) {
    return bits & (COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER |
                   COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER);
  }
  return bits & COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
}

}  // namespace

// Plays a request for a resource. If no filter takes it, the result is null and no handler runs,
// as the request would go to the network without the host. Otherwise the returned arguments hold
// the response, or the deferral if the host answers later.
ComPtr<ScriptedWebResourceRequestedArgs> ScriptedWebView::request(std::wstring uri,
                                                                  RequestSource from) {
  bool taken = false;
  for (const auto& [filter, kinds] : filter_sources) {
    // Address and source must both be covered by the same registration. A matching address in one
    // and the right source in another do not add up.
    taken = taken || (matches(filter, uri) && covers(kinds, from));
  }
  if (!taken) return nullptr;
  auto args = make_scripted<ScriptedWebResourceRequestedArgs>(std::move(uri));
  WebResourceRequested.raise(this, args.Get());
  return args;
}
// Plays the first half of a navigation and returns the number to pass to complete_navigation.
// Numbers rise by one with each call, cancelled navigations included. The arguments report neither
// a redirect nor a user gesture.
UINT64 ScriptedWebView::start_navigation(std::wstring uri, bool* cancelled) {
  UINT64 id = next_navigation_id_++;
  auto args = make_scripted<ScriptedNavigationStartingArgs>(uri, false, false, id);
  NavigationStarting.raise(this, args.Get());
  if (cancelled) *cancelled = args->cancelled;
  // Changed only after the handlers have returned, so one that calls get_Source during the event
  // still sees the previous address. A cancelled navigation leaves the old address in place.
  if (!args->cancelled) source = std::move(uri);
  return id;
}
// Raises the completion with exactly what is given and does not check that the number was started,
// so a test can also send a late or unexpected one.
void ScriptedWebView::complete_navigation(UINT64 id, NavigationEnd end) {
  auto args =
      make_scripted<ScriptedNavigationCompletedArgs>(id, end.success, end.status, end.http_status);
  NavigationCompleted.raise(this, args.Get());
}
UINT64 ScriptedWebView::run_navigation(std::wstring uri, NavigationEnd end) {
  bool cancelled = false;
  UINT64 id = start_navigation(std::move(uri), &cancelled);
  // A cancelled navigation still completes, as a failure whose status says so, whatever end the
  // caller asked for. It carries no HTTP status, so the completion arguments then list only their
  // first interface version.
  if (cancelled) end = {false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, std::nullopt};
  complete_navigation(id, end);
  return id;
}
HRESULT ScriptedWebView::get_ContainsFullScreenElement(BOOL* value) {
  *value = contains_full_screen_element;
  return S_OK;
}
HRESULT ScriptedWebView::ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND kind) {
  print_dialogs.push_back(kind);
  return S_OK;
}
HRESULT ScriptedWebView::CallDevToolsProtocolMethod(
    LPCWSTR method, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) {
  // Only the method name is kept. The parameters are ignored and the completion handler is not
  // called, so the host must not wait for it.
  protocol_calls.emplace_back(method);
  return S_OK;
}
ComPtr<ScriptedNotificationReceivedArgs> ScriptedWebView::receive_notification(
    std::wstring title, std::wstring body, std::wstring origin) {
  // The title is copied and not moved, because it is needed again below when the host declines the
  // notification.
  auto notification = make_scripted<ScriptedNotification>(title, std::move(body));
  auto args = make_scripted<ScriptedNotificationReceivedArgs>(std::move(origin), notification);
  NotificationReceived.raise(this, args.Get());
  // A notification left unhandled by the host is one the engine would show itself, so its title
  // goes to this list. A test can thereby see which side displayed it.
  if (!notification->handled) engine_notifications.push_back(std::move(title));
  return args;
}

ComPtr<ScriptedFrame> ScriptedWebView::create_frame(int level) {
  auto frame = make_scripted<ScriptedFrame>(level);
  auto args = make_scripted<ScriptedFrameCreatedArgs>(frame);
  // Raised before the frame is returned, so the host has had its chance to subscribe to the
  // frame's events by the time the test uses it.
  FrameCreated.raise(this, args.Get());
  return frame;
}
// Follows the order in which the engine offers a request: first to the frame, if one is given,
// then to the web view unless a frame handler set Handled. In that case the view's event is not
// raised and raised_on_view stays as it was.
ComPtr<ScriptedPermissionRequestedArgs> ScriptedWebView::request_permission(
    std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind, ScriptedFrame* frame, int args_level) {
  auto args = make_scripted<ScriptedPermissionRequestedArgs>(std::move(uri), kind, args_level);
  if (frame) frame->PermissionRequested.raise(frame, args.Get());
  if (!args->handled) {
    ++args->raised_on_view;
    PermissionRequested.raise(this, args.Get());
  }
  return args;
}

// Sums the handlers on the view's own events, so a test can check that the host removes each one
// it added. An event added to this class must be added here too, or a handler left on it goes
// unnoticed. Events of frames, downloads, the controller and the environment are not included.
std::size_t ScriptedWebView::registered_handlers() const {
  return NavigationStarting.registered() + NavigationCompleted.registered() +
         FrameNavigationStarting.registered() + NewWindowRequested.registered() +
         WebResourceRequested.registered() + WebMessageReceived.registered() +
         ContainsFullScreenElementChanged.registered() + WindowCloseRequested.registered() +
         ProcessFailed.registered() + DownloadStarting.registered() + ContentLoading.registered() +
         BasicAuthenticationRequested.registered() + LaunchingExternalUriScheme.registered() +
         ScriptDialogOpening.registered() + NotificationReceived.registered() +
         PermissionRequested.registered() + FrameCreated.registered();
}

// Offers both interface versions unconditionally, unlike the arguments that take a level, so the
// second version's switch for the browser's own accelerator keys is available for each key.
ScriptedAcceleratorKeyPressedArgs::ScriptedAcceleratorKeyPressedArgs(
    COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, INT lparam, COREWEBVIEW2_PHYSICAL_KEY_STATUS status)
    : Scripted({IID_ICoreWebView2AcceleratorKeyPressedEventArgs,
                IID_ICoreWebView2AcceleratorKeyPressedEventArgs2}),
      kind_(kind),
      key_(key),
      lparam_(lparam),
      status_(status) {}
HRESULT ScriptedAcceleratorKeyPressedArgs::get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) {
  if (!kind) return E_POINTER;
  *kind = kind_;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::get_VirtualKey(UINT* key) {
  if (!key) return E_POINTER;
  *key = key_;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::get_KeyEventLParam(INT* lparam) {
  if (!lparam) return E_POINTER;
  *lparam = lparam_;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::get_PhysicalKeyStatus(
    COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) {
  if (!status) return E_POINTER;
  *status = status_;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::get_Handled(BOOL* value) {
  if (!value) return E_POINTER;
  *value = handled;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::put_Handled(BOOL value) {
  // BOOL is an integer in which any nonzero value means true; the comparison reduces it to one of
  // two values.
  handled = value != FALSE;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::get_IsBrowserAcceleratorKeyEnabled(BOOL* value) {
  if (!value) return E_POINTER;
  *value = browser_accelerator_key_enabled;
  return S_OK;
}
HRESULT ScriptedAcceleratorKeyPressedArgs::put_IsBrowserAcceleratorKeyEnabled(BOOL value) {
  browser_accelerator_key_enabled = value != FALSE;
  return S_OK;
}

// Gives the host a real child window with a drop target already registered on it, since finding
// that window and replacing the target is part of what is tested. RegisterDragDrop works only on a
// thread where OLE has been initialised.
ScriptedController::ScriptedController(HWND parent, ComPtr<ScriptedWebView> view)
    : Scripted({IID_ICoreWebView2Controller, IID_ICoreWebView2Controller2,
                IID_ICoreWebView2Controller3, IID_ICoreWebView2Controller4}),
      parent(parent),
      view_(std::move(view)) {
  engine_window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
  engine_drop_target = platform::adopt<IDropTarget>(new EngineDropTarget());
  if (engine_window) RegisterDragDrop(engine_window, engine_drop_target.Get());
}
ScriptedController::~ScriptedController() {
  // Destroying the parent also destroys its children, so the handle may be dead by the time the
  // controller goes; IsWindow covers that case.
  if (engine_window && IsWindow(engine_window)) DestroyWindow(engine_window);
}
HRESULT ScriptedController::put_IsVisible(BOOL value) {
  visible = value;
  return S_OK;
}
HRESULT ScriptedController::put_Bounds(RECT value) {
  // Each rectangle is appended, so a test can see the order of the changes and repeated ones, and
  // not just the last.
  bounds.push_back(value);
  return S_OK;
}
HRESULT ScriptedController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  // Only focus given by the program is modelled. A move in the tab order fails the test.
  if (reason != COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC) return unscripted("MoveFocus by tab");
  ++focus_moves;
  return S_OK;
}
HRESULT ScriptedController::NotifyParentWindowPositionChanged() {
  ++parent_moves;
  return S_OK;
}
HRESULT ScriptedController::Close() {
  // Only the flag is set. The engine window stays until the controller itself is destroyed, and
  // the web view can still be used by the test.
  closed = true;
  return S_OK;
}
HRESULT ScriptedController::get_CoreWebView2(ICoreWebView2** out) { return give(view_, out); }
HRESULT ScriptedController::put_AllowExternalDrop(BOOL value) {
  allow_external_drop = value != FALSE;
  return S_OK;
}

// Plays one key event as the host would meet it: the arguments describe the key, and the thread's
// keyboard state agrees with them while the handlers run. The host's answer is read from the
// returned arguments.
ComPtr<ScriptedAcceleratorKeyPressedArgs> ScriptedController::press_key(UINT key, HeldKeys held,
                                                                     bool released) {
  // Windows reports keys pressed with Alt as system keys, so Alt selects the other pair of kinds.
  COREWEBVIEW2_KEY_EVENT_KIND kind =
      held.alt ? (released ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP
                           : COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN)
               : (released ? COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP
                           : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN);
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
  status.RepeatCount = 1;
  status.ScanCode = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  status.IsMenuKeyDown = held.alt;
  // A release follows a press, so the key was down before; a press is played as the first one and
  // not as a repeat.
  status.WasKeyDown = released;
  status.IsKeyReleased = released;
  // As WM_KEYDOWN and the like carry it.
  auto lparam = static_cast<INT>(status.RepeatCount | (status.ScanCode << 16) |
                                 (held.alt ? 1u << 29 : 0u) | (released ? 3u << 30 : 0u));
  // Handlers may ask GetKeyState for the modifiers, so the state is altered for the duration of
  // the event and the original is kept for restoring. On the packed value below: scan code 0x1E
  // pressed with Alt gives 0x201E0001, and released without Alt it gives 0xC01E0001.
  BYTE before[256] = {};
  GetKeyboardState(before);
  BYTE during[256];
  std::copy(std::begin(before), std::end(before), std::begin(during));
  // The high bit, 0x80, means that the key is down. Both the general and the left-hand code of
  // each modifier are set, because a handler may query either. The pressed key is set last, so its
  // own state wins if it is itself a modifier.
  auto set = [&](int which, bool down) { during[which] = down ? 0x80 : 0; };
  set(VK_CONTROL, held.control);
  set(VK_LCONTROL, held.control);
  set(VK_MENU, held.alt);
  set(VK_LMENU, held.alt);
  set(VK_SHIFT, held.shift);
  set(VK_LSHIFT, held.shift);
  set(static_cast<int>(key), !released);
  SetKeyboardState(during);
  auto args = make_scripted<ScriptedAcceleratorKeyPressedArgs>(kind, key, lparam, status);
  AcceleratorKeyPressed.raise(this, args.Get());
  // Put back before returning, so the held keys do not leak into whatever the thread does next.
  SetKeyboardState(before);
  return args;
}

HRESULT ScriptedControllerOptions::put_IsInPrivateModeEnabled(BOOL value) {
  in_private = value != FALSE;
  return S_OK;
}

// Two levels matter elsewhere in this code: the fifth version has BrowserProcessExited, and the
// tenth creates controller options. A lower level makes the host do without them.
ScriptedEnvironment::ScriptedEnvironment(ScriptedWebView2Engine& engine, int level)
    : Scripted(levels({IID_ICoreWebView2Environment, IID_ICoreWebView2Environment2,
                       IID_ICoreWebView2Environment3, IID_ICoreWebView2Environment4,
                       IID_ICoreWebView2Environment5, IID_ICoreWebView2Environment6,
                       IID_ICoreWebView2Environment7, IID_ICoreWebView2Environment8,
                       IID_ICoreWebView2Environment9, IID_ICoreWebView2Environment10},
                      level)),
      engine_(engine) {}

HRESULT ScriptedEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> kept(done);
  // The controller is made during the call even if the result is set to fail, so a failing test
  // still finds the engine's controller and view fields filled. The host then receives a null
  // pointer with the error.
  auto controller = engine_.make_controller(parent);
  // Read now and captured, so changing controller_result afterwards affects only the next
  // creation, not one that is already queued.
  HRESULT result = engine_.controller_result;
  engine_.later([kept, controller, result] {
    kept->Invoke(result, SUCCEEDED(result) ? controller.Get() : nullptr);
  });
  return S_OK;
}
HRESULT ScriptedEnvironment::CreateCoreWebView2ControllerOptions(
    ICoreWebView2ControllerOptions** out) {
  // Each call replaces the remembered options, which are then the only ones
  // CreateCoreWebView2ControllerWithOptions accepts. Through this field a test reads whether
  // private mode was asked for.
  controller_options = make_scripted<ScriptedControllerOptions>();
  return give(controller_options, out);
}
HRESULT ScriptedEnvironment::CreateCoreWebView2ControllerWithOptions(
    HWND parent, ICoreWebView2ControllerOptions* options,
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
  if (options != controller_options.Get()) return unscripted("controller options of its own");
  return CreateCoreWebView2Controller(parent, done);
}
HRESULT ScriptedEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers,
                                                       ICoreWebView2WebResourceResponse** out) {
  // Lets a test make the creation of a response fail for one chosen status while others succeed.
  if (status == refuse_responses_with_status) return E_INVALIDARG;
  // The constructor drains the stream before this returns. A null reason or header text becomes an
  // empty string.
  auto response = make_scripted<ScriptedWebResourceResponse>(content, status, reason ? reason : L"",
                                                             headers ? headers : L"");
  return give(response, out);
}

ScriptedWebView2Engine::ScriptedWebView2Engine() {
  current_engine = this;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // A window class can be registered once per process under a given name, while each test may make
  // an engine of its own. Later engines find the class and reuse it.
  if (!GetClassInfoExW(instance, kQueueClass, &window_class)) {
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = kQueueClass;
    RegisterClassExW(&window_class);
  }
  // A message-only window: it is not shown and gets no broadcasts, and serves only to receive the
  // posted tasks on this thread.
  window_ =
      CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

ScriptedWebView2Engine::~ScriptedWebView2Engine() {
  MSG message;
  // Tasks that were not pumped are still owned by their messages. They are deleted without being
  // run, which also releases the handlers and objects they captured; this must come before
  // DestroyWindow, which discards the messages but not the memory they point to.
  while (PeekMessageW(&message, window_, kRunTask, kRunTask, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
  DestroyWindow(window_);
  current_engine = nullptr;
}

// Queues a task to run when messages are next pumped, in the order of posting. The host thus gets
// its completions after the call that asked for them has returned, as with the real engine.
// Ownership of the heap copy passes to the message and ends in window_procedure or in the
// destructor.
void ScriptedWebView2Engine::later(std::function<void()> task) {
  PostMessageW(window_, kRunTask, 0,
               reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

LRESULT CALLBACK ScriptedWebView2Engine::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                          LPARAM lparam) {
  if (message != kRunTask) return DefWindowProcW(window, message, wparam, lparam);
  auto* task = reinterpret_cast<std::function<void()>*>(lparam);
  (*task)();
  // Deleted only after it has run, since the captured objects have to live through the call. The
  // task may queue others meanwhile; they arrive as messages of their own.
  delete task;
  return 0;
}

// Has the shape of the loader's environment function, with no room for a context argument, so it
// works on current_engine and needs a live engine. What the host passed is recorded first, so a
// test can check it even when the start fails.
HRESULT STDAPICALLTYPE ScriptedWebView2Engine::create_environment(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  ScriptedWebView2Engine& engine = *current_engine;
  ++engine.environments_created;
  // A null folder keeps the value already there, so a test cannot tell it from a folder that was
  // not passed.
  if (browser_folder) engine.browser_folder = browser_folder;
  if (user_data_folder) engine.user_data_folder = user_data_folder;
  engine.options = options;
  // Failure has two paths. A failing start_result is returned at once and the handler is not
  // called; a failing environment_result lets this call succeed and reaches the handler later,
  // with a null environment.
  if (FAILED(engine.start_result)) return engine.start_result;
  engine.environment = make_scripted<ScriptedEnvironment>(engine, engine.environment_level);
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> kept(done);
  // The task holds this particular environment, so a second call that replaces the engine's field
  // does not change what the first handler receives.
  ComPtr<ScriptedEnvironment> environment = engine.environment;
  HRESULT result = engine.environment_result;
  engine.later([kept, environment, result] {
    kept->Invoke(result, SUCCEEDED(result) ? environment.Get() : nullptr);
  });
  return S_OK;
}

// Plays a crash of the browser process: the view's ProcessFailed first, then the environment's
// BrowserProcessExited. Either step is skipped if its object does not exist yet.
void ScriptedWebView2Engine::browser_process_exits() {
  // The host may react by building a new environment and view, which replaces the engine's fields
  // while the events are still being raised. These copies keep the old objects alive and make sure
  // the second event goes to the environment that died.
  ComPtr<ScriptedWebView> dead_view = view;
  ComPtr<ScriptedEnvironment> dead_environment = environment;
  if (dead_view) {
    auto failed = make_scripted<ScriptedProcessFailedArgs>(
        COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
        COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
    dead_view->ProcessFailed.raise(dead_view.Get(), failed.Get());
  }
  // BrowserProcessExited came with the fifth interface version, so an older environment stays
  // silent and the host learns of the exit from the view alone.
  if (dead_environment && environment_level >= 5) {
    auto exited = make_scripted<ScriptedBrowserProcessExitedArgs>(
        COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED, 4242);
    dead_environment->BrowserProcessExited.raise(dead_environment.Get(), exited.Get());
  }
}

// Builds the objects from the inside out, since the view takes settings and profile and the
// controller takes the view. The levels are read at this moment, so a test sets them beforehand.
// Each call overwrites the engine's fields, which then refer to the newest controller and its
// parts.
ComPtr<ScriptedController> ScriptedWebView2Engine::make_controller(HWND parent) {
  settings = make_scripted<ScriptedSettings>(settings_level);
  // Copied before the host can reach the settings, so even its first setter call meets the chosen
  // failure.
  settings->failing = failing_setting;
  profile = make_scripted<ScriptedProfile>(profile_level);
  view = make_scripted<ScriptedWebView>(web_view_level, settings, profile);
  controller = make_scripted<ScriptedController>(parent, view);
  return controller;
}

}  // namespace vibrel::testing
