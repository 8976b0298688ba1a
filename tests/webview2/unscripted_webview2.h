/*
 * Gives each SDK interface below a class whose overrides all do one thing: pass a fixed label to
 * unscripted() and return its result. A test derives a scripted class from one of these,
 * implements IUnknown, and overrides just the methods its scenario needs; calls to the rest land
 * in the bodies below. The stubs hold no state, ignore their arguments and write no output, so the
 * order of calls does not matter to them. Scripted objects link up as in WebView2 itself:
 * environment to controller, controller to web view, and web view to settings, profile, frames and
 * event arguments.
 */
#pragma once
// Every method of the engine's interfaces that the scripted engine stands in
// for, failing the test that reaches it: the glue may call only what a test
// has scripted. Written out from the SDK's WebView2.h (1.0.4314.35); the
// interfaces of a published SDK never change, so newer SDKs keep these.
// clang-format off

#include "platform/win32/webview2_com.h"

namespace vibrel::testing {

// Records a test failure naming `method`, and answers E_NOTIMPL.
HRESULT unscripted(const char* method);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// QueryInterface, AddRef and Release are not overridden here, so the class stays abstract and a
// subclass has to supply them. The environment interfaces inherit from one another in a line, so
// one object serves them all, from ICoreWebView2Environment up to version 10, and QueryInterface
// can answer for their IIDs with the same pointer. No virtual destructor is declared either: a
// subclass's Release has to delete through its own type, not through an interface pointer.
class UnscriptedICoreWebView2Environment10 : public ICoreWebView2Environment10 {
 public:
  // The completion handler is neither kept nor invoked, so the returned E_NOTIMPL is the sole sign
  // that no controller will come. Code that waits for the handler without looking at the HRESULT
  // would wait forever. A scripted override that calls the handler after returning must AddRef it
  // first and Release it afterwards, as COM requires of a pointer kept beyond the call.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler *handler) override { return unscripted("ICoreWebView2Environment::CreateCoreWebView2Controller"); }
  // A scripted override returns an object built on UnscriptedICoreWebView2WebResourceResponse,
  // with one reference added for the caller. The stub leaves *response as it was, so the caller's
  // pointer stays null only if it was null before the call. The stream, the status and the header
  // text are dropped here; a test that wants to check them has to record them in its override.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream *content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers, ICoreWebView2WebResourceResponse **response) override { return unscripted("ICoreWebView2Environment::CreateWebResourceResponse"); }
  // String getters in this API hand over memory that the caller releases with CoTaskMemFree, so a
  // scripted override has to allocate with CoTaskMemAlloc and must not return a literal. The stub
  // never writes *versionInfo: a caller that began with nullptr has nothing to free, while one
  // that left the pointer uninitialised would go on to free garbage.
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR *versionInfo) override { return unscripted("ICoreWebView2Environment::get_BrowserVersionString"); }
  // Like the other add_ methods, this leaves *token unwritten and does not hold the handler. A
  // token member that began as zero is still zero afterwards, so code that later removes the
  // handler should depend on whether the add succeeded, not on the token alone. A scripted
  // override has to keep its own reference to the handler until the matching remove_ call.
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Environment::add_NewBrowserVersionAvailable"); }
  // Tokens come in by value, so nothing links this call to the earlier add_ except the number in
  // the struct. The stub reports every removal, even of a token that no add_ produced. A test that
  // scripts an add_ therefore usually needs the remove_ scripted too if the glue unregisters
  // during teardown.
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) override { return unscripted("ICoreWebView2Environment::remove_NewBrowserVersionAvailable"); }
  // The label moves on to ICoreWebView2Environment2 because that interface introduced the method,
  // though the class implements version 10. This holds throughout: the prefix shows which
  // interface the caller needed, not which class of this header was hit.
  HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR Method, IStream *postData, LPCWSTR Headers, ICoreWebView2WebResourceRequest **value) override { return unscripted("ICoreWebView2Environment2::CreateWebResourceRequest"); }
  // Takes another handler type than CreateCoreWebView2Controller, so one scripted handler cannot
  // serve both. Because each creation method has its own stub, a test that scripts windowed
  // creation still fails if the glue turns to composition hosting.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(HWND ParentWindow, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler *handler) override { return unscripted("ICoreWebView2Environment3::CreateCoreWebView2CompositionController"); }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo **value) override { return unscripted("ICoreWebView2Environment3::CreateCoreWebView2PointerInfo"); }
  // The result is typed as plain IUnknown, so a caller has to QueryInterface it before use. Since
  // the stub writes nothing, the caller must look at the HRESULT before it touches *value.
  HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND hwnd, IUnknown **value) override { return unscripted("ICoreWebView2Environment4::GetAutomationProviderForWindow"); }
  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Environment5::add_BrowserProcessExited"); }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override { return unscripted("ICoreWebView2Environment5::remove_BrowserProcessExited"); }
  // The settings object made here is what PrintToPdf, Print and PrintToPdfStream on the web view
  // take as their printSettings argument. Nothing in this header implements
  // ICoreWebView2PrintSettings, so a test that scripts this method has to bring its own object for
  // it.
  HRESULT STDMETHODCALLTYPE CreatePrintSettings(ICoreWebView2PrintSettings **value) override { return unscripted("ICoreWebView2Environment6::CreatePrintSettings"); }
  HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR *value) override { return unscripted("ICoreWebView2Environment7::get_UserDataFolder"); }
  // Process events are split over two interface versions: the exit of the browser process belongs
  // to version 5 and changes in the process list to version 8. Scripting one pair leaves the other
  // pair failing, so a test shows exactly which of the two notices the glue subscribed to.
  HRESULT STDMETHODCALLTYPE add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Environment8::add_ProcessInfosChanged"); }
  HRESULT STDMETHODCALLTYPE remove_ProcessInfosChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2Environment8::remove_ProcessInfosChanged"); }
  HRESULT STDMETHODCALLTYPE GetProcessInfos(ICoreWebView2ProcessInfoCollection **value) override { return unscripted("ICoreWebView2Environment8::GetProcessInfos"); }
  // Label, icon and kind are input and the item comes back through value. The capital letters in
  // some parameter names follow the SDK header; parameter names play no part in overriding, so the
  // compiler would not notice if they differed.
  HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR Label, IStream *iconStream, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND Kind, ICoreWebView2ContextMenuItem **value) override { return unscripted("ICoreWebView2Environment9::CreateContextMenuItem"); }
  // First step of creation with options: the object returned here is filled in through its put_
  // methods and then passed to one of the two WithOptions methods below. A scripted override can
  // return a subclass of UnscriptedICoreWebView2ControllerOptions, with a reference added for the
  // caller.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions **value) override { return unscripted("ICoreWebView2Environment10::CreateCoreWebView2ControllerOptions"); }
  // Shares its handler type with CreateCoreWebView2Controller, so a scripted completion works for
  // both routes. The stub does not fall back to the method without options: a test that scripted
  // only the plain one fails here, which shows that the glue took the options route.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(HWND ParentWindow, ICoreWebView2ControllerOptions *options, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler *handler) override { return unscripted("ICoreWebView2Environment10::CreateCoreWebView2ControllerWithOptions"); }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionControllerWithOptions(HWND ParentWindow, ICoreWebView2ControllerOptions *options, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler *handler) override { return unscripted("ICoreWebView2Environment10::CreateCoreWebView2CompositionControllerWithOptions"); }
};

// Covers the first version of the options interface, with its two properties as get and put pairs.
// A subclass has no methods for later versions, so its QueryInterface must answer E_NOINTERFACE
// for them; handing out the same pointer would make the caller jump through a vtable that is too
// short.
class UnscriptedICoreWebView2ControllerOptions : public ICoreWebView2ControllerOptions {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR *value) override { return unscripted("ICoreWebView2ControllerOptions::get_ProfileName"); }
  // Takes a read-only string that belongs to the caller. A scripted override that wants to compare
  // the name after the call has to copy the characters, since keeping the pointer could leave it
  // dangling.
  HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) override { return unscripted("ICoreWebView2ControllerOptions::put_ProfileName"); }
  // BOOL is an int in Win32, so a caller has to pass the address of a BOOL and not of a C++ bool.
  // A scripted override should store TRUE or FALSE, and the stub stores neither.
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL *value) override { return unscripted("ICoreWebView2ControllerOptions::get_IsInPrivateModeEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override { return unscripted("ICoreWebView2ControllerOptions::put_IsInPrivateModeEnabled"); }
};

// Serves ICoreWebView2Controller and its versions 2 to 4 from one object, as the label prefixes
// below show. The override keyword on each method makes the compiler compare it with the SDK
// header, so a wrong signature stops the build instead of quietly adding a second method beside
// the inherited one. A method left out would stay pure virtual and show up as an error where a
// subclass is created.
class UnscriptedICoreWebView2Controller4 : public ICoreWebView2Controller4 {
 public:
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL *isVisible) override { return unscripted("ICoreWebView2Controller::get_IsVisible"); }
  // Setting and reading are separate stubs with no value shared between them. A test that scripts
  // only put_IsVisible still fails when the glue reads visibility back, so a scripted pair has to
  // keep the value in a member of its own.
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override { return unscripted("ICoreWebView2Controller::put_IsVisible"); }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT *bounds) override { return unscripted("ICoreWebView2Controller::get_Bounds"); }
  // The rectangle comes by value while get_Bounds fills one through a pointer, so the setter can
  // be recorded by a simple copy. After a stubbed get_Bounds the caller's RECT holds whatever it
  // held before, which makes a zeroed RECT look like an empty area if the HRESULT is ignored.
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override { return unscripted("ICoreWebView2Controller::put_Bounds"); }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double *zoomFactor) override { return unscripted("ICoreWebView2Controller::get_ZoomFactor"); }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override { return unscripted("ICoreWebView2Controller::put_ZoomFactor"); }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Controller::add_ZoomFactorChanged"); }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2Controller::remove_ZoomFactorChanged"); }
  // Does not forward to put_Bounds or put_ZoomFactor, although it covers both values. With those
  // two scripted and this one not, glue that switches to the combined call fails here rather than
  // passing by way of the other overrides.
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override { return unscripted("ICoreWebView2Controller::SetBoundsAndZoomFactor"); }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override { return unscripted("ICoreWebView2Controller::MoveFocus"); }
  // Focus is spread over three independent events: a request to move focus, gaining it and losing
  // it. GotFocus and LostFocus share one handler type, so a scripted class that stores both must
  // keep them in separate fields or it cannot tell which event to raise.
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Controller::add_MoveFocusRequested"); }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2Controller::remove_MoveFocusRequested"); }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Controller::add_GotFocus"); }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override { return unscripted("ICoreWebView2Controller::remove_GotFocus"); }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Controller::add_LostFocus"); }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override { return unscripted("ICoreWebView2Controller::remove_LostFocus"); }
  // A scripted override that raises this event has to supply the event arguments itself, because
  // this header has no class for accelerator key arguments. The same goes for several other events
  // below, whose argument interfaces have no class here either.
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Controller::add_AcceleratorKeyPressed"); }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override { return unscripted("ICoreWebView2Controller::remove_AcceleratorKeyPressed"); }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND *parentWindow) override { return unscripted("ICoreWebView2Controller::get_ParentWindow"); }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override { return unscripted("ICoreWebView2Controller::put_ParentWindow"); }
  // Takes no arguments, so a scripted override can only count or order its calls. Glue that
  // forwards window moves needs this scripted in tests that move the parent window, or the first
  // move fails the test.
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return unscripted("ICoreWebView2Controller::NotifyParentWindowPositionChanged"); }
  // If the glue closes its controller during teardown, this stub is reached even by tests that are
  // about something else, so a scripted controller then needs an override. Close does not stand
  // for Release: the subclass's reference count still decides when the object is destroyed.
  HRESULT STDMETHODCALLTYPE Close() override { return unscripted("ICoreWebView2Controller::Close"); }
  // Yields the first version of the web view interface, whatever the object behind it supports. To
  // reach newer methods the glue has to QueryInterface that pointer, so the scripted web view's
  // QueryInterface decides which of them the glue can see. A scripted override has to AddRef the
  // web view before it returns it.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2 **coreWebView2) override { return unscripted("ICoreWebView2Controller::get_CoreWebView2"); }
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR *value) override { return unscripted("ICoreWebView2Controller2::get_DefaultBackgroundColor"); }
  // COREWEBVIEW2_COLOR is passed by value as a small struct of four byte-sized channels, with
  // alpha first. Glue written with braces, such as {255, 0, 0, 0}, therefore sets opaque black; a
  // scripted override that compares the fields by name is less likely to mix up their order.
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override { return unscripted("ICoreWebView2Controller2::put_DefaultBackgroundColor"); }
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double *scale) override { return unscripted("ICoreWebView2Controller3::get_RasterizationScale"); }
  // Scale, monitor detection and bounds mode all arrived with ICoreWebView2Controller3. If a
  // test's QueryInterface refuses version 3 and later, none of these stubs can be reached through
  // a proper COM call, which is how a test can act as an older runtime.
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override { return unscripted("ICoreWebView2Controller3::put_RasterizationScale"); }
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL *value) override { return unscripted("ICoreWebView2Controller3::get_ShouldDetectMonitorScaleChanges"); }
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override { return unscripted("ICoreWebView2Controller3::put_ShouldDetectMonitorScaleChanges"); }
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Controller3::add_RasterizationScaleChanged"); }
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2Controller3::remove_RasterizationScaleChanged"); }
  HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE *boundsMode) override { return unscripted("ICoreWebView2Controller3::get_BoundsMode"); }
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) override { return unscripted("ICoreWebView2Controller3::put_BoundsMode"); }
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL *value) override { return unscripted("ICoreWebView2Controller4::get_AllowExternalDrop"); }
  // The one property that version 4 adds. Glue that sets it has to ask for
  // ICoreWebView2Controller4 first and needs a path for the case where that request fails.
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override { return unscripted("ICoreWebView2Controller4::put_AllowExternalDrop"); }
};

// The largest of these classes: one object answers for ICoreWebView2 and its versions 2 to 24, and
// the labels follow that order down the class. The order of the overrides here has no effect on
// the vtable, which the SDK's interface declarations fix, so methods can be regrouped without
// changing what a caller reaches. Going beyond version 24 means changing the base interface and
// adding overrides for what the newer one declares.
class UnscriptedICoreWebView2_24 : public ICoreWebView2_24 {
 public:
  // Hands out the first version of the settings interface, so glue that wants properties from
  // later versions has to QueryInterface the result. A scripted override normally returns one
  // settings object for the life of the web view, with a reference added on each call.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings **settings) override { return unscripted("ICoreWebView2::get_Settings"); }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR *uri) override { return unscripted("ICoreWebView2::get_Source"); }
  // Starts nothing: no NavigationStarting, ContentLoading or NavigationCompleted event follows,
  // because the stub has no handlers to call. A scripted override that imitates a page load has to
  // raise those events itself, in the order the test wants to check.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override { return unscripted("ICoreWebView2::Navigate"); }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override { return unscripted("ICoreWebView2::NavigateToString"); }
  // The handler given here later receives an ICoreWebView2NavigationStartingEventArgs, for which
  // this header has a class. The handler keeps its place only through the scripted override: the
  // stub drops the pointer, so a test cannot raise the event unless it has overridden this method.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_NavigationStarting"); }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_NavigationStarting"); }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_ContentLoading"); }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_ContentLoading"); }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_SourceChanged"); }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_SourceChanged"); }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_HistoryChanged"); }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_HistoryChanged"); }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_NavigationCompleted"); }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_NavigationCompleted"); }
  // Uses the same handler type as add_NavigationStarting, so the compiler cannot catch a
  // main-frame handler registered here by mistake. The separate label is what tells the two
  // registrations apart when one of them is not scripted.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_FrameNavigationStarting"); }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_FrameNavigationStarting"); }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_FrameNavigationCompleted"); }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_FrameNavigationCompleted"); }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_ScriptDialogOpening"); }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_ScriptDialogOpening"); }
  // The web view's permission event and the frame's event of the same name take different handler
  // types. Scripting this one has no effect on UnscriptedICoreWebView2Frame3, where the method has
  // a stub of its own.
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_PermissionRequested"); }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_PermissionRequested"); }
  // The handler is called with the first version of the failure arguments. The reason, exit code
  // and process description are on version 2, so a test that wants the glue to read them has to
  // raise the event with an object whose QueryInterface answers for both.
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_ProcessFailed"); }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_ProcessFailed"); }
  // Completes through a handler that receives an id, and that id is what
  // RemoveScriptToExecuteOnDocumentCreated takes. The stub calls no handler, so no id ever exists.
  // A scripted override that hands out ids has to make them distinct if the test registers more
  // than one script and removes one of them.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler *handler) override { return unscripted("ICoreWebView2::AddScriptToExecuteOnDocumentCreated"); }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override { return unscripted("ICoreWebView2::RemoveScriptToExecuteOnDocumentCreated"); }
  // The result would arrive as JSON text through the handler, not through the HRESULT, which only
  // says whether the script was accepted. Here the handler stays silent, so whatever state the
  // caller set up for the result has to be undone on the failure path.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler *handler) override { return unscripted("ICoreWebView2::ExecuteScript"); }
  // Leaves the caller's stream untouched and the handler uncalled. A scripted override has to
  // write the image bytes into the stream before it invokes the handler, because the handler is
  // the caller's cue to read them.
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream *imageStream, ICoreWebView2CapturePreviewCompletedHandler *handler) override { return unscripted("ICoreWebView2::CapturePreview"); }
  HRESULT STDMETHODCALLTYPE Reload() override { return unscripted("ICoreWebView2::Reload"); }
  // Separate from PostWebMessageAsString because the page receives the message differently: JSON
  // arrives as a parsed value, the other as a plain string. The stubs check neither argument, so
  // malformed JSON is noticed only if a scripted override looks for it.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override { return unscripted("ICoreWebView2::PostWebMessageAsJson"); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override { return unscripted("ICoreWebView2::PostWebMessageAsString"); }
  // Messages from the page reach the glue through this handler, with
  // UnscriptedICoreWebView2WebMessageReceivedEventArgs as the base for the arguments. Frames have
  // their own event with another handler type, so a test that covers both has to script both
  // registrations.
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler *handler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_WebMessageReceived"); }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_WebMessageReceived"); }
  // The reply comes back through the handler as JSON text, after the call itself has returned.
  // CallDevToolsProtocolMethodForSession further down takes the same handler type with a session
  // id in front, and is a separate stub.
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler *handler) override { return unscripted("ICoreWebView2::CallDevToolsProtocolMethod"); }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32 *value) override { return unscripted("ICoreWebView2::get_BrowserProcessId"); }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL *canGoBack) override { return unscripted("ICoreWebView2::get_CanGoBack"); }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL *canGoForward) override { return unscripted("ICoreWebView2::get_CanGoForward"); }
  HRESULT STDMETHODCALLTYPE GoBack() override { return unscripted("ICoreWebView2::GoBack"); }
  HRESULT STDMETHODCALLTYPE GoForward() override { return unscripted("ICoreWebView2::GoForward"); }
  // Returns an object that has to be subscribed to in a further step, so scripting this method
  // alone is not enough. This header has no class for the receiver interface, and the test has to
  // write one out in full.
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver **receiver) override { return unscripted("ICoreWebView2::GetDevToolsProtocolEventReceiver"); }
  HRESULT STDMETHODCALLTYPE Stop() override { return unscripted("ICoreWebView2::Stop"); }
  // A scripted web view keeps this handler and calls it with one of the two NewWindowRequested
  // argument classes below. Which of the two it uses decides whether the glue can read the
  // window's name and source frame.
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_NewWindowRequested"); }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_NewWindowRequested"); }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_DocumentTitleChanged"); }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_DocumentTitleChanged"); }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR *title) override { return unscripted("ICoreWebView2::get_DocumentTitle"); }
  // The VARIANT stays the caller's property and is not copied or cleared here. A scripted override
  // that keeps the host object has to take its own copy with VariantCopy, which adds the reference
  // that a plain struct copy would lack.
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT *object) override { return unscripted("ICoreWebView2::AddHostObjectToScript"); }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override { return unscripted("ICoreWebView2::RemoveHostObjectFromScript"); }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return unscripted("ICoreWebView2::OpenDevToolsWindow"); }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_ContainsFullScreenElementChanged"); }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_ContainsFullScreenElementChanged"); }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL *containsFullScreenElement) override { return unscripted("ICoreWebView2::get_ContainsFullScreenElement"); }
  // In WebView2 this event is raised only for requests that match an added filter, so glue that
  // intercepts requests calls both this method and a filter method. A test has to script both;
  // otherwise the filter call fails even though the handler was accepted.
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_WebResourceRequested"); }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_WebResourceRequested"); }
  // The const on both parameters mirrors the SDK. At the top level const is not part of a
  // function's type, so the override would match without it; it only keeps a body from changing
  // its own copies.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override { return unscripted("ICoreWebView2::AddWebResourceRequestedFilter"); }
  // Must be given the same pattern and context as the matching add. A scripted pair should store
  // the two values together and look for both, since a comparison by pattern alone would remove
  // the filter of another resource kind.
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override { return unscripted("ICoreWebView2::RemoveWebResourceRequestedFilter"); }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2::add_WindowCloseRequested"); }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2::remove_WindowCloseRequested"); }
  HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_2::add_WebResourceResponseReceived"); }
  HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) override { return unscripted("ICoreWebView2_2::remove_WebResourceResponseReceived"); }
  HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest *request) override { return unscripted("ICoreWebView2_2::NavigateWithWebResourceRequest"); }
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_2::add_DOMContentLoaded"); }
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override { return unscripted("ICoreWebView2_2::remove_DOMContentLoaded"); }
  HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager **cookieManager) override { return unscripted("ICoreWebView2_2::get_CookieManager"); }
  // Leads back from the web view to the environment that made it, typed as the first version. A
  // scripted override should return the same environment object the test began with, so that
  // responses created through either route come from one place.
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment **environment) override { return unscripted("ICoreWebView2_2::get_Environment"); }
  // Success is reported through the handler, and the HRESULT only covers the start of the attempt.
  // Resume and get_IsSuspended are independent stubs, so a test of suspension has to script all
  // three that the glue uses and keep the suspended flag itself.
  HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler *handler) override { return unscripted("ICoreWebView2_3::TrySuspend"); }
  HRESULT STDMETHODCALLTYPE Resume() override { return unscripted("ICoreWebView2_3::Resume"); }
  HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL *isSuspended) override { return unscripted("ICoreWebView2_3::get_IsSuspended"); }
  // Maps a host name to a folder without involving the WebResourceRequested stubs. Glue that
  // serves its pages by this route needs this scripted instead of a filter and a response, and a
  // failure with this label shows that it chose the mapping.
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) override { return unscripted("ICoreWebView2_3::SetVirtualHostNameToFolderMapping"); }
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) override { return unscripted("ICoreWebView2_3::ClearVirtualHostNameToFolderMapping"); }
  // Frames are met only through this event, whose arguments carry the frame. The class for the
  // frame itself is UnscriptedICoreWebView2Frame3, but the argument object that wraps it has no
  // class here, so a test has to implement it.
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_4::add_FrameCreated"); }
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override { return unscripted("ICoreWebView2_4::remove_FrameCreated"); }
  // The arguments raised here lead on to the download operation, giving three linked objects to
  // script: the web view that keeps the handler, the starting arguments, and the operation they
  // return.
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_4::add_DownloadStarting"); }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override { return unscripted("ICoreWebView2_4::remove_DownloadStarting"); }
  HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested(ICoreWebView2ClientCertificateRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_5::add_ClientCertificateRequested"); }
  HRESULT STDMETHODCALLTYPE remove_ClientCertificateRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2_5::remove_ClientCertificateRequested"); }
  HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() override { return unscripted("ICoreWebView2_6::OpenTaskManagerWindow"); }
  HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR ResultFilePath, ICoreWebView2PrintSettings *printSettings, ICoreWebView2PrintToPdfCompletedHandler *handler) override { return unscripted("ICoreWebView2_7::PrintToPdf"); }
  HRESULT STDMETHODCALLTYPE add_IsMutedChanged(ICoreWebView2IsMutedChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_8::add_IsMutedChanged"); }
  HRESULT STDMETHODCALLTYPE remove_IsMutedChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2_8::remove_IsMutedChanged"); }
  HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL *value) override { return unscripted("ICoreWebView2_8::get_IsMuted"); }
  HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL value) override { return unscripted("ICoreWebView2_8::put_IsMuted"); }
  HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged(ICoreWebView2IsDocumentPlayingAudioChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_8::add_IsDocumentPlayingAudioChanged"); }
  HRESULT STDMETHODCALLTYPE remove_IsDocumentPlayingAudioChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2_8::remove_IsDocumentPlayingAudioChanged"); }
  HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL *value) override { return unscripted("ICoreWebView2_8::get_IsDocumentPlayingAudio"); }
  // Names its parameter handler where most registrations say eventHandler. As elsewhere this is
  // only the SDK's wording, and the rules for the token and the handler's reference are the same.
  HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged(ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler *handler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_9::add_IsDefaultDownloadDialogOpenChanged"); }
  HRESULT STDMETHODCALLTYPE remove_IsDefaultDownloadDialogOpenChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2_9::remove_IsDefaultDownloadDialogOpenChanged"); }
  HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL *value) override { return unscripted("ICoreWebView2_9::get_IsDefaultDownloadDialogOpen"); }
  HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() override { return unscripted("ICoreWebView2_9::OpenDefaultDownloadDialog"); }
  HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() override { return unscripted("ICoreWebView2_9::CloseDefaultDownloadDialog"); }
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT *value) override { return unscripted("ICoreWebView2_9::get_DefaultDownloadDialogCornerAlignment"); }
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT value) override { return unscripted("ICoreWebView2_9::put_DefaultDownloadDialogCornerAlignment"); }
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin(POINT *value) override { return unscripted("ICoreWebView2_9::get_DefaultDownloadDialogMargin"); }
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT value) override { return unscripted("ICoreWebView2_9::put_DefaultDownloadDialogMargin"); }
  HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested(ICoreWebView2BasicAuthenticationRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_10::add_BasicAuthenticationRequested"); }
  HRESULT STDMETHODCALLTYPE remove_BasicAuthenticationRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2_10::remove_BasicAuthenticationRequested"); }
  // Three of the four parameters are strings of the same type, so swapping the session id and the
  // method name would compile. A scripted override that checks each one by name is the place where
  // such a mix-up would show.
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession(LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler *handler) override { return unscripted("ICoreWebView2_11::CallDevToolsProtocolMethodForSession"); }
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_11::add_ContextMenuRequested"); }
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2_11::remove_ContextMenuRequested"); }
  HRESULT STDMETHODCALLTYPE add_StatusBarTextChanged(ICoreWebView2StatusBarTextChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_12::add_StatusBarTextChanged"); }
  HRESULT STDMETHODCALLTYPE remove_StatusBarTextChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2_12::remove_StatusBarTextChanged"); }
  HRESULT STDMETHODCALLTYPE get_StatusBarText(LPWSTR *value) override { return unscripted("ICoreWebView2_12::get_StatusBarText"); }
  // Returns the first version of the profile interface. This header has two classes for what a
  // scripted override may return: one limited to that version, and one that also covers versions 2
  // to 4.
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile **value) override { return unscripted("ICoreWebView2_13::get_Profile"); }
  HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(ICoreWebView2ServerCertificateErrorDetectedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_14::add_ServerCertificateErrorDetected"); }
  HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected(EventRegistrationToken token) override { return unscripted("ICoreWebView2_14::remove_ServerCertificateErrorDetected"); }
  HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions(ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler *handler) override { return unscripted("ICoreWebView2_14::ClearServerCertificateErrorActions"); }
  HRESULT STDMETHODCALLTYPE add_FaviconChanged(ICoreWebView2FaviconChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_15::add_FaviconChanged"); }
  HRESULT STDMETHODCALLTYPE remove_FaviconChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2_15::remove_FaviconChanged"); }
  HRESULT STDMETHODCALLTYPE get_FaviconUri(LPWSTR *value) override { return unscripted("ICoreWebView2_15::get_FaviconUri"); }
  // Works through its completion handler, which would receive the image as a stream. The format
  // argument picks the encoding, so a scripted override that ignores it cannot show whether the
  // glue asked for the right one.
  HRESULT STDMETHODCALLTYPE GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT format, ICoreWebView2GetFaviconCompletedHandler *completedHandler) override { return unscripted("ICoreWebView2_15::GetFavicon"); }
  HRESULT STDMETHODCALLTYPE Print(ICoreWebView2PrintSettings *printSettings, ICoreWebView2PrintCompletedHandler *handler) override { return unscripted("ICoreWebView2_16::Print"); }
  HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) override { return unscripted("ICoreWebView2_16::ShowPrintUI"); }
  HRESULT STDMETHODCALLTYPE PrintToPdfStream(ICoreWebView2PrintSettings *printSettings, ICoreWebView2PrintToPdfStreamCompletedHandler *handler) override { return unscripted("ICoreWebView2_16::PrintToPdfStream"); }
  // The access argument decides whether the page may write to the buffer. The stub does not look
  // at it or at the buffer, so a test that cares about read-only sharing has to record the value
  // in its override.
  HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer *sharedBuffer, COREWEBVIEW2_SHARED_BUFFER_ACCESS access, LPCWSTR additionalDataAsJson) override { return unscripted("ICoreWebView2_17::PostSharedBufferToScript"); }
  HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(ICoreWebView2LaunchingExternalUriSchemeEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_18::add_LaunchingExternalUriScheme"); }
  HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventRegistrationToken token) override { return unscripted("ICoreWebView2_18::remove_LaunchingExternalUriScheme"); }
  HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL *value) override { return unscripted("ICoreWebView2_19::get_MemoryUsageTargetLevel"); }
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL value) override { return unscripted("ICoreWebView2_19::put_MemoryUsageTargetLevel"); }
  HRESULT STDMETHODCALLTYPE get_FrameId(UINT32 *value) override { return unscripted("ICoreWebView2_20::get_FrameId"); }
  // Takes a different handler type from ExecuteScript, one that gives a result object rather than
  // bare JSON. The stub does not fall back to the older method, so a test that scripted only
  // ExecuteScript fails here once the glue moves to this call.
  HRESULT STDMETHODCALLTYPE ExecuteScriptWithResult(LPCWSTR javaScript, ICoreWebView2ExecuteScriptWithResultCompletedHandler *handler) override { return unscripted("ICoreWebView2_21::ExecuteScriptWithResult"); }
  // A filter added here is separate, in the stubs, from one added with
  // AddWebResourceRequestedFilter. A test that accepts either route has to override both methods
  // and, if the glue also removes its filters, both of their counterparts.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds) override { return unscripted("ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds"); }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds) override { return unscripted("ICoreWebView2_22::RemoveWebResourceRequestedFilterWithRequestSourceKinds"); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJsonWithAdditionalObjects(LPCWSTR webMessageAsJson, ICoreWebView2ObjectCollectionView *additionalObjects) override { return unscripted("ICoreWebView2_23::PostWebMessageAsJsonWithAdditionalObjects"); }
  // The event arguments carry the notification, for which this header has a class, but the
  // arguments themselves have none. A subclass that answers for ICoreWebView2_24 exposes this stub
  // to glue that asks for notifications, so such a test has to script it.
  HRESULT STDMETHODCALLTYPE add_NotificationReceived(ICoreWebView2NotificationReceivedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2_24::add_NotificationReceived"); }
  HRESULT STDMETHODCALLTYPE remove_NotificationReceived(EventRegistrationToken token) override { return unscripted("ICoreWebView2_24::remove_NotificationReceived"); }
};

// Covers ICoreWebView2Settings and its versions 2 to 9 in 18 get and put pairs. No value is
// stored, so a setter has no effect on its getter. A scripted class can record the setters and
// check them at the end; those it leaves out fail the test as soon as the glue touches them, so a
// newly changed setting cannot go unnoticed.
class UnscriptedICoreWebView2Settings9 : public ICoreWebView2Settings9 {
 public:
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL *isScriptEnabled) override { return unscripted("ICoreWebView2Settings::get_IsScriptEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL isScriptEnabled) override { return unscripted("ICoreWebView2Settings::put_IsScriptEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL *isWebMessageEnabled) override { return unscripted("ICoreWebView2Settings::get_IsWebMessageEnabled"); }
  // Glue that relies on messages from the page needs this property on, so a test of messaging may
  // have to script it along with add_WebMessageReceived. The stubs do not link the two: turning
  // messages off here would not stop a scripted web view from raising the event.
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL isWebMessageEnabled) override { return unscripted("ICoreWebView2Settings::put_IsWebMessageEnabled"); }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL *areDefaultScriptDialogsEnabled) override { return unscripted("ICoreWebView2Settings::get_AreDefaultScriptDialogsEnabled"); }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL areDefaultScriptDialogsEnabled) override { return unscripted("ICoreWebView2Settings::put_AreDefaultScriptDialogsEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL *isStatusBarEnabled) override { return unscripted("ICoreWebView2Settings::get_IsStatusBarEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL isStatusBarEnabled) override { return unscripted("ICoreWebView2Settings::put_IsStatusBarEnabled"); }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL *areDevToolsEnabled) override { return unscripted("ICoreWebView2Settings::get_AreDevToolsEnabled"); }
  // Takes a BOOL by value, so a C++ bool converts to 0 or 1 without a warning. A scripted override
  // should compare with FALSE, or store value != FALSE, because a BOOL counts as true for every
  // non-zero number.
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL areDevToolsEnabled) override { return unscripted("ICoreWebView2Settings::put_AreDevToolsEnabled"); }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL *enabled) override { return unscripted("ICoreWebView2Settings::get_AreDefaultContextMenusEnabled"); }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override { return unscripted("ICoreWebView2Settings::put_AreDefaultContextMenusEnabled"); }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL *allowed) override { return unscripted("ICoreWebView2Settings::get_AreHostObjectsAllowed"); }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) override { return unscripted("ICoreWebView2Settings::put_AreHostObjectsAllowed"); }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL *enabled) override { return unscripted("ICoreWebView2Settings::get_IsZoomControlEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override { return unscripted("ICoreWebView2Settings::put_IsZoomControlEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL *enabled) override { return unscripted("ICoreWebView2Settings::get_IsBuiltInErrorPageEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) override { return unscripted("ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled"); }
  // The first property outside the base interface, so the prefix changes to
  // ICoreWebView2Settings2. Glue has to QueryInterface for that version, and a test can act as an
  // older runtime by refusing it; the stubs from here on are then out of reach through COM.
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR *value) override { return unscripted("ICoreWebView2Settings2::get_UserAgent"); }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override { return unscripted("ICoreWebView2Settings2::put_UserAgent"); }
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL *value) override { return unscripted("ICoreWebView2Settings3::get_AreBrowserAcceleratorKeysEnabled"); }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override { return unscripted("ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL *value) override { return unscripted("ICoreWebView2Settings4::get_IsPasswordAutosaveEnabled"); }
  // Password saving and general autofill are two properties of one interface version, each with
  // its own stub. Glue that turns off only one of them leaves the other setter uncalled, which the
  // stubs do not report: they notice a call too many, not a call too few.
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) override { return unscripted("ICoreWebView2Settings4::put_IsPasswordAutosaveEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL *value) override { return unscripted("ICoreWebView2Settings4::get_IsGeneralAutofillEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) override { return unscripted("ICoreWebView2Settings4::put_IsGeneralAutofillEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL *value) override { return unscripted("ICoreWebView2Settings5::get_IsPinchZoomEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) override { return unscripted("ICoreWebView2Settings5::put_IsPinchZoomEnabled"); }
  HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL *value) override { return unscripted("ICoreWebView2Settings6::get_IsSwipeNavigationEnabled"); }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) override { return unscripted("ICoreWebView2Settings6::put_IsSwipeNavigationEnabled"); }
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS *value) override { return unscripted("ICoreWebView2Settings7::get_HiddenPdfToolbarItems"); }
  // The argument is a set of flags from an enum, so several toolbar items can be combined in one
  // call. A scripted override should test single bits with & if the order or number of the hidden
  // items may change, and compare the whole value if the exact set matters.
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) override { return unscripted("ICoreWebView2Settings7::put_HiddenPdfToolbarItems"); }
  HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL *value) override { return unscripted("ICoreWebView2Settings8::get_IsReputationCheckingRequired"); }
  HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) override { return unscripted("ICoreWebView2Settings8::put_IsReputationCheckingRequired"); }
  HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL *value) override { return unscripted("ICoreWebView2Settings9::get_IsNonClientRegionSupportEnabled"); }
  // The last of the pairs and the one that needs ICoreWebView2Settings9. A subclass that answers
  // for version 9 has to answer for 2 to 8 as well if it is to behave like a real runtime, where
  // the newer interface includes the older ones.
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) override { return unscripted("ICoreWebView2Settings9::put_IsNonClientRegionSupportEnabled"); }
};

// Limited to the first version of the profile interface, for tests in which the glue finds nothing
// newer. A subclass must refuse the IIDs of later versions, because this object has no methods
// behind them. The labels match those of the version 4 class below, so a failure on a shared
// method does not tell which of the two was in use.
class UnscriptedICoreWebView2Profile : public ICoreWebView2Profile {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR *value) override { return unscripted("ICoreWebView2Profile::get_ProfileName"); }
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL *value) override { return unscripted("ICoreWebView2Profile::get_IsInPrivateModeEnabled"); }
  HRESULT STDMETHODCALLTYPE get_ProfilePath(LPWSTR *value) override { return unscripted("ICoreWebView2Profile::get_ProfilePath"); }
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadFolderPath(LPWSTR *value) override { return unscripted("ICoreWebView2Profile::get_DefaultDownloadFolderPath"); }
  // The path belongs to the caller and is not copied, so an override that checks it later needs
  // its own string. Setting it here is unrelated to put_ResultFilePath on a starting download,
  // which concerns one file only.
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadFolderPath(LPCWSTR value) override { return unscripted("ICoreWebView2Profile::put_DefaultDownloadFolderPath"); }
  HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME *value) override { return unscripted("ICoreWebView2Profile::get_PreferredColorScheme"); }
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override { return unscripted("ICoreWebView2Profile::put_PreferredColorScheme"); }
};

// Derives from the SDK's ICoreWebView2Profile4 and not from the class above, so the seven base
// methods are written out again. Inheriting from both would give two separate copies of the base
// interface in one object. A change to how the shared methods are stubbed has to be made in both
// classes.
class UnscriptedICoreWebView2Profile4 : public ICoreWebView2Profile4 {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR *value) override { return unscripted("ICoreWebView2Profile::get_ProfileName"); }
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL *value) override { return unscripted("ICoreWebView2Profile::get_IsInPrivateModeEnabled"); }
  HRESULT STDMETHODCALLTYPE get_ProfilePath(LPWSTR *value) override { return unscripted("ICoreWebView2Profile::get_ProfilePath"); }
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadFolderPath(LPWSTR *value) override { return unscripted("ICoreWebView2Profile::get_DefaultDownloadFolderPath"); }
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadFolderPath(LPCWSTR value) override { return unscripted("ICoreWebView2Profile::put_DefaultDownloadFolderPath"); }
  HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME *value) override { return unscripted("ICoreWebView2Profile::get_PreferredColorScheme"); }
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override { return unscripted("ICoreWebView2Profile::put_PreferredColorScheme"); }
  // Clearing ends with the handler, which the stub never calls, so code that waits for the data to
  // be gone must stop waiting when the call fails. The kinds are flags and may be combined in one
  // value.
  HRESULT STDMETHODCALLTYPE ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds, ICoreWebView2ClearBrowsingDataCompletedHandler *handler) override { return unscripted("ICoreWebView2Profile2::ClearBrowsingData"); }
  // Start and end are both double, so the compiler accepts them in the wrong order. A scripted
  // override can catch that by checking that startTime is not greater than endTime.
  HRESULT STDMETHODCALLTYPE ClearBrowsingDataInTimeRange(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds, double startTime, double endTime, ICoreWebView2ClearBrowsingDataCompletedHandler *handler) override { return unscripted("ICoreWebView2Profile2::ClearBrowsingDataInTimeRange"); }
  HRESULT STDMETHODCALLTYPE ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler *handler) override { return unscripted("ICoreWebView2Profile2::ClearBrowsingDataAll"); }
  HRESULT STDMETHODCALLTYPE get_PreferredTrackingPreventionLevel(COREWEBVIEW2_TRACKING_PREVENTION_LEVEL *value) override { return unscripted("ICoreWebView2Profile3::get_PreferredTrackingPreventionLevel"); }
  HRESULT STDMETHODCALLTYPE put_PreferredTrackingPreventionLevel(COREWEBVIEW2_TRACKING_PREVENTION_LEVEL value) override { return unscripted("ICoreWebView2Profile3::put_PreferredTrackingPreventionLevel"); }
  // Stores a decision for one origin and one kind of permission, which the glue might do instead
  // of answering each PermissionRequested event. The origin is the caller's string and has to be
  // copied by an override that keeps it.
  HRESULT STDMETHODCALLTYPE SetPermissionState(COREWEBVIEW2_PERMISSION_KIND PermissionKind, LPCWSTR origin, COREWEBVIEW2_PERMISSION_STATE State, ICoreWebView2SetPermissionStateCompletedHandler *handler) override { return unscripted("ICoreWebView2Profile4::SetPermissionState"); }
  // The list of settings arrives through the handler alone, with no out parameter. A scripted
  // override that wants to show an empty result still has to call the handler, since silence looks
  // the same as an operation that never finished.
  HRESULT STDMETHODCALLTYPE GetNonDefaultPermissionSettings(ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler *handler) override { return unscripted("ICoreWebView2Profile4::GetNonDefaultPermissionSettings"); }
};

// Covers ICoreWebView2Frame and its versions 2 and 3. Several methods share their names with those
// of the web view class but belong to unrelated interfaces, so a scripted web view does nothing
// for a frame. The Frame part of the label is what separates the two in a failure text.
class UnscriptedICoreWebView2Frame3 : public ICoreWebView2Frame3 {
 public:
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR *name) override { return unscripted("ICoreWebView2Frame::get_Name"); }
  HRESULT STDMETHODCALLTYPE add_NameChanged(ICoreWebView2FrameNameChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame::add_NameChanged"); }
  HRESULT STDMETHODCALLTYPE remove_NameChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame::remove_NameChanged"); }
  // Unlike the web view's AddHostObjectToScript, this takes a list of origins as a count and an
  // array. An override may read only origins[0] to origins[originsCount - 1]; with a count of 2
  // that is entries 0 and 1. It has to copy the strings if it keeps them.
  HRESULT STDMETHODCALLTYPE AddHostObjectToScriptWithOrigins(LPCWSTR name, VARIANT *object, UINT32 originsCount, LPCWSTR *origins) override { return unscripted("ICoreWebView2Frame::AddHostObjectToScriptWithOrigins"); }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override { return unscripted("ICoreWebView2Frame::RemoveHostObjectFromScript"); }
  // Frames can go away while the glue still holds a pointer to them, and this event is how it
  // learns of that. A scripted frame that raises it should stay alive until the handler returns,
  // because the handler may drop the glue's last reference.
  HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame::add_Destroyed"); }
  HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame::remove_Destroyed"); }
  // Has no get_ prefix but works like a getter: the answer is in *destroyed and the HRESULT only
  // tells whether the question worked. With the stub the flag keeps its old value, so a BOOL that
  // began as FALSE would make the frame look alive to code that ignores the failure.
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL *destroyed) override { return unscripted("ICoreWebView2Frame::IsDestroyed"); }
  // The handler type is specific to frames, so the web view's navigation handler does not fit. The
  // frame version of the handler also receives the frame as its sender, and a scripted frame
  // should pass itself there.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2FrameNavigationStartingEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame2::add_NavigationStarting"); }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame2::remove_NavigationStarting"); }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2FrameContentLoadingEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame2::add_ContentLoading"); }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame2::remove_ContentLoading"); }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2FrameNavigationCompletedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame2::add_NavigationCompleted"); }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame2::remove_NavigationCompleted"); }
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2FrameDOMContentLoadedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame2::add_DOMContentLoaded"); }
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame2::remove_DOMContentLoaded"); }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler *handler) override { return unscripted("ICoreWebView2Frame2::ExecuteScript"); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override { return unscripted("ICoreWebView2Frame2::PostWebMessageAsJson"); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override { return unscripted("ICoreWebView2Frame2::PostWebMessageAsString"); }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler *handler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame2::add_WebMessageReceived"); }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame2::remove_WebMessageReceived"); }
  // The only pair that version 3 adds. If the frame's QueryInterface refuses ICoreWebView2Frame3,
  // the glue cannot register here and is left with the web view's own permission event.
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2FramePermissionRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Frame3::add_PermissionRequested"); }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2Frame3::remove_PermissionRequested"); }
};

// Base for the object passed to a NavigationStarting handler. A test usually scripts get_Uri and
// put_Cancel and then checks, after the handler returns, whether the navigation was cancelled.
// This version has no deferral, so the glue has to decide before its handler returns.
class UnscriptedICoreWebView2NavigationStartingEventArgs : public ICoreWebView2NavigationStartingEventArgs {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR *uri) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::get_Uri"); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL *isUserInitiated) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::get_IsUserInitiated"); }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL *isRedirected) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::get_IsRedirected"); }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders **requestHeaders) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::get_RequestHeaders"); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL *cancel) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::get_Cancel"); }
  // Records nothing, so a scripted override has to store the flag for the test to see it. Start
  // the stored flag as FALSE: a handler that lets the navigation go on may never call this method
  // at all.
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::put_Cancel"); }
  // The id ties together the events of one navigation. If the glue matches a start with its
  // completion, the scripted arguments of both events have to give the same number, and two
  // separate navigations have to give different ones.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64 *navigationId) override { return unscripted("ICoreWebView2NavigationStartingEventArgs::get_NavigationId"); }
};

// Limited to the first version of the new window arguments, for tests in which the window's name
// and source frame cannot be had. The event hands the glue a pointer to this version anyway, so
// the subclass's QueryInterface alone decides what more it finds.
class UnscriptedICoreWebView2NewWindowRequestedEventArgs : public ICoreWebView2NewWindowRequestedEventArgs {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR *uri) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_Uri"); }
  // A scripted override that keeps newWindow beyond the call must AddRef it. Left unset together
  // with Handled, it would make a real runtime open a window of its own, so a test should tell
  // apart the case where neither setter was called from the case where only one was.
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2 *newWindow) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow"); }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2 **newWindow) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_NewWindow"); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::put_Handled"); }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL *handled) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_Handled"); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL *isUserInitiated) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_IsUserInitiated"); }
  // Gives the glue time to answer after its handler has returned. A scripted override returns a
  // subclass of UnscriptedICoreWebView2Deferral, and the scripted web view should read the results
  // only once Complete has been called on it.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral **deferral) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::GetDeferral"); }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures **value) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_WindowFeatures"); }
};

// Repeats the eight methods of the class above and adds one from version 2 and one from version 3,
// because it derives from the SDK interface directly. The shared methods carry the same labels in
// both classes.
class UnscriptedICoreWebView2NewWindowRequestedEventArgs3 : public ICoreWebView2NewWindowRequestedEventArgs3 {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR *uri) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_Uri"); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2 *newWindow) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow"); }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2 **newWindow) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_NewWindow"); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::put_Handled"); }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL *handled) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_Handled"); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL *isUserInitiated) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_IsUserInitiated"); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral **deferral) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::GetDeferral"); }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures **value) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs::get_WindowFeatures"); }
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR *value) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs2::get_Name"); }
  // Comes with version 3, so the glue has to QueryInterface the arguments before it can ask. The
  // frame info it returns is a separate interface with no class in this header, and it describes
  // the frame rather than being an ICoreWebView2Frame.
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo **value) override { return unscripted("ICoreWebView2NewWindowRequestedEventArgs3::get_OriginalSourceFrameInfo"); }
};

// Joins the two halves of an intercepted request: get_Request gives the glue what the page asked
// for, and put_Response takes the answer it made with the environment's CreateWebResourceResponse.
// If put_Response is never called, a real runtime carries on with the request as usual, so a test
// should keep "no response set" apart from an empty response.
class UnscriptedICoreWebView2WebResourceRequestedEventArgs : public ICoreWebView2WebResourceRequestedEventArgs {
 public:
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest **request) override { return unscripted("ICoreWebView2WebResourceRequestedEventArgs::get_Request"); }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse **response) override { return unscripted("ICoreWebView2WebResourceRequestedEventArgs::get_Response"); }
  // The glue may release its own pointer as soon as this returns, so an override that checks the
  // response later has to AddRef it. The response should be the very object that the scripted
  // CreateWebResourceResponse gave out.
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse *response) override { return unscripted("ICoreWebView2WebResourceRequestedEventArgs::put_Response"); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral **deferral) override { return unscripted("ICoreWebView2WebResourceRequestedEventArgs::GetDeferral"); }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT *context) override { return unscripted("ICoreWebView2WebResourceRequestedEventArgs::get_ResourceContext"); }
};

// Stands for the request both when the glue reads an intercepted one and when it builds one with
// CreateWebResourceRequest. In the first case a test mostly needs the getters, and a setter that
// stays unscripted shows that the glue tried to change the request.
class UnscriptedICoreWebView2WebResourceRequest : public ICoreWebView2WebResourceRequest {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR *uri) override { return unscripted("ICoreWebView2WebResourceRequest::get_Uri"); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override { return unscripted("ICoreWebView2WebResourceRequest::put_Uri"); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR *method) override { return unscripted("ICoreWebView2WebResourceRequest::get_Method"); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override { return unscripted("ICoreWebView2WebResourceRequest::put_Method"); }
  // Requests without a body have no stream, so a scripted override may succeed and still store
  // nullptr. That differs from the stub, which fails and stores nothing; glue has to check both
  // the HRESULT and the pointer before it reads.
  HRESULT STDMETHODCALLTYPE get_Content(IStream **content) override { return unscripted("ICoreWebView2WebResourceRequest::get_Content"); }
  HRESULT STDMETHODCALLTYPE put_Content(IStream *content) override { return unscripted("ICoreWebView2WebResourceRequest::put_Content"); }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders **headers) override { return unscripted("ICoreWebView2WebResourceRequest::get_Headers"); }
};

// For tests in which the glue goes on to use a response after making it. Where it only passes the
// pointer to put_Response, a subclass with nothing but the IUnknown methods is enough, and a call
// to one of these stubs then shows that the glue began to look inside.
class UnscriptedICoreWebView2WebResourceResponse : public ICoreWebView2WebResourceResponse {
 public:
  HRESULT STDMETHODCALLTYPE get_Content(IStream **content) override { return unscripted("ICoreWebView2WebResourceResponse::get_Content"); }
  HRESULT STDMETHODCALLTYPE put_Content(IStream *content) override { return unscripted("ICoreWebView2WebResourceResponse::put_Content"); }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders **headers) override { return unscripted("ICoreWebView2WebResourceResponse::get_Headers"); }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int *statusCode) override { return unscripted("ICoreWebView2WebResourceResponse::get_StatusCode"); }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) override { return unscripted("ICoreWebView2WebResourceResponse::put_StatusCode"); }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR *reasonPhrase) override { return unscripted("ICoreWebView2WebResourceResponse::get_ReasonPhrase"); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) override { return unscripted("ICoreWebView2WebResourceResponse::put_ReasonPhrase"); }
};

// Shared by all four GetDeferral methods in this header. Complete should be called once for each
// deferral, so a scripted override does well to count the calls: zero means a request left
// hanging, and two means the glue answered twice.
class UnscriptedICoreWebView2Deferral : public ICoreWebView2Deferral {
 public:
  HRESULT STDMETHODCALLTYPE Complete() override { return unscripted("ICoreWebView2Deferral::Complete"); }
};

// Carries one message from the page. The source and the message are separate getters, so a test
// can give a message from an unexpected origin and, by leaving the message getters unscripted,
// show that the glue refuses it before reading its content.
class UnscriptedICoreWebView2WebMessageReceivedEventArgs : public ICoreWebView2WebMessageReceivedEventArgs {
 public:
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR *value) override { return unscripted("ICoreWebView2WebMessageReceivedEventArgs::get_Source"); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR *value) override { return unscripted("ICoreWebView2WebMessageReceivedEventArgs::get_WebMessageAsJson"); }
  // In WebView2 this fails when the page posted something other than a string, so a failing
  // HRESULT is an ordinary outcome that the glue may handle quietly. The stub's E_NOTIMPL can look
  // like that case to the glue, but the test is still marked as failed. To script a non-string
  // message, override this to return E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR *value) override { return unscripted("ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString"); }
};

// Lets the glue cancel a download, choose its target file or hide the default download display
// before the transfer begins. Each choice has its own setter and the stubs keep none of them, so a
// scripted class needs a stored value for each setter it accepts.
class UnscriptedICoreWebView2DownloadStartingEventArgs : public ICoreWebView2DownloadStartingEventArgs {
 public:
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation **downloadOperation) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::get_DownloadOperation"); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL *cancel) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::get_Cancel"); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::put_Cancel"); }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR *resultFilePath) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::get_ResultFilePath"); }
  // The chosen path is the caller's string and has to be copied. get_ResultFilePath here and the
  // one on the download operation are separate stubs with different labels, so a test in which the
  // glue reads the path from both has to keep the two in step.
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR resultFilePath) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::put_ResultFilePath"); }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL *handled) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::get_Handled"); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::put_Handled"); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral **deferral) override { return unscripted("ICoreWebView2DownloadStartingEventArgs::GetDeferral"); }
};

// Tracks one running download through three events and the getters that go with them. The events
// carry no figures of their own: a handler is given the operation and asks it for bytes or state,
// so a scripted class has to update its stored values before it calls the handler.
class UnscriptedICoreWebView2DownloadOperation : public ICoreWebView2DownloadOperation {
 public:
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2DownloadOperation::add_BytesReceivedChanged"); }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2DownloadOperation::remove_BytesReceivedChanged"); }
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(ICoreWebView2EstimatedEndTimeChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2DownloadOperation::add_EstimatedEndTimeChanged"); }
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2DownloadOperation::remove_EstimatedEndTimeChanged"); }
  // For a download that ends badly, the state and the interrupt reason are read with two separate
  // getters, usually from inside this handler. Script both with matching values, or the glue fails
  // on the second one after it has accepted the first.
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2DownloadOperation::add_StateChanged"); }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) override { return unscripted("ICoreWebView2DownloadOperation::remove_StateChanged"); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR *uri) override { return unscripted("ICoreWebView2DownloadOperation::get_Uri"); }
  HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR *contentDisposition) override { return unscripted("ICoreWebView2DownloadOperation::get_ContentDisposition"); }
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR *mimeType) override { return unscripted("ICoreWebView2DownloadOperation::get_MimeType"); }
  // Sizes are signed 64-bit numbers, so files over 4 GB fit and a negative total is possible. Code
  // that works out a percentage should not divide by a total it failed to read: with the stub the
  // variable keeps its starting value, which is often zero.
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64 *totalBytesToReceive) override { return unscripted("ICoreWebView2DownloadOperation::get_TotalBytesToReceive"); }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64 *bytesReceived) override { return unscripted("ICoreWebView2DownloadOperation::get_BytesReceived"); }
  HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR *estimatedEndTime) override { return unscripted("ICoreWebView2DownloadOperation::get_EstimatedEndTime"); }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR *resultFilePath) override { return unscripted("ICoreWebView2DownloadOperation::get_ResultFilePath"); }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE *downloadState) override { return unscripted("ICoreWebView2DownloadOperation::get_State"); }
  HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON *interruptReason) override { return unscripted("ICoreWebView2DownloadOperation::get_InterruptReason"); }
  // Stops a transfer that is already running, unlike put_Cancel on the starting arguments, which
  // prevents it. A scripted override that imitates a real download should change the state and
  // raise StateChanged, and should allow for the handler releasing the operation during that call.
  HRESULT STDMETHODCALLTYPE Cancel() override { return unscripted("ICoreWebView2DownloadOperation::Cancel"); }
  HRESULT STDMETHODCALLTYPE Pause() override { return unscripted("ICoreWebView2DownloadOperation::Pause"); }
  HRESULT STDMETHODCALLTYPE Resume() override { return unscripted("ICoreWebView2DownloadOperation::Resume"); }
  HRESULT STDMETHODCALLTYPE get_CanResume(BOOL *canResume) override { return unscripted("ICoreWebView2DownloadOperation::get_CanResume"); }
};

// The one class here whose first method comes from the base interface and whose other four come
// from version 2. The ProcessFailed handler receives the base type, so glue that reads the reason
// or exit code goes through QueryInterface first; a test that refuses version 2 there checks the
// path that knows only the kind of failure.
class UnscriptedICoreWebView2ProcessFailedEventArgs2 : public ICoreWebView2ProcessFailedEventArgs2 {
 public:
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND *value) override { return unscripted("ICoreWebView2ProcessFailedEventArgs::get_ProcessFailedKind"); }
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON *reason) override { return unscripted("ICoreWebView2ProcessFailedEventArgs2::get_Reason"); }
  // The exit code is a signed int, so Windows status codes with the top bit set appear negative:
  // 0xC0000005 reads as -1073741819. Code that prints it in hexadecimal has to convert it to
  // unsigned first.
  HRESULT STDMETHODCALLTYPE get_ExitCode(int *exitCode) override { return unscripted("ICoreWebView2ProcessFailedEventArgs2::get_ExitCode"); }
  HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR *processDescription) override { return unscripted("ICoreWebView2ProcessFailedEventArgs2::get_ProcessDescription"); }
  HRESULT STDMETHODCALLTYPE get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection **frames) override { return unscripted("ICoreWebView2ProcessFailedEventArgs2::get_FrameInfosForFailedProcess"); }
};

// Stands for one web notification that the glue shows by its own means. Text, images and behaviour
// come out through the getters, and the three Report methods send back what happened to it, so a
// test can script the getters and then check which reports arrive and in what order.
class UnscriptedICoreWebView2Notification : public ICoreWebView2Notification {
 public:
  HRESULT STDMETHODCALLTYPE add_CloseRequested(ICoreWebView2NotificationCloseRequestedEventHandler *eventHandler, EventRegistrationToken *token) override { return unscripted("ICoreWebView2Notification::add_CloseRequested"); }
  HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventRegistrationToken token) override { return unscripted("ICoreWebView2Notification::remove_CloseRequested"); }
  // The page learns that its notification was shown, clicked or closed only because the glue
  // reports it. These stubs catch a report that the test did not expect; a report that the glue
  // forgot has to be checked for by a scripted override that records the calls.
  HRESULT STDMETHODCALLTYPE ReportShown() override { return unscripted("ICoreWebView2Notification::ReportShown"); }
  HRESULT STDMETHODCALLTYPE ReportClicked() override { return unscripted("ICoreWebView2Notification::ReportClicked"); }
  HRESULT STDMETHODCALLTYPE ReportClosed() override { return unscripted("ICoreWebView2Notification::ReportClosed"); }
  HRESULT STDMETHODCALLTYPE get_Body(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_Body"); }
  HRESULT STDMETHODCALLTYPE get_Direction(COREWEBVIEW2_TEXT_DIRECTION_KIND *value) override { return unscripted("ICoreWebView2Notification::get_Direction"); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_Language"); }
  HRESULT STDMETHODCALLTYPE get_Tag(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_Tag"); }
  HRESULT STDMETHODCALLTYPE get_IconUri(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_IconUri"); }
  HRESULT STDMETHODCALLTYPE get_Title(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_Title"); }
  HRESULT STDMETHODCALLTYPE get_BadgeUri(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_BadgeUri"); }
  HRESULT STDMETHODCALLTYPE get_BodyImageUri(LPWSTR *value) override { return unscripted("ICoreWebView2Notification::get_BodyImageUri"); }
  HRESULT STDMETHODCALLTYPE get_ShouldRenotify(BOOL *value) override { return unscripted("ICoreWebView2Notification::get_ShouldRenotify"); }
  HRESULT STDMETHODCALLTYPE get_RequiresInteraction(BOOL *value) override { return unscripted("ICoreWebView2Notification::get_RequiresInteraction"); }
  HRESULT STDMETHODCALLTYPE get_IsSilent(BOOL *value) override { return unscripted("ICoreWebView2Notification::get_IsSilent"); }
  HRESULT STDMETHODCALLTYPE get_Timestamp(double *value) override { return unscripted("ICoreWebView2Notification::get_Timestamp"); }
  // Two outputs belong together: the number of entries and an array that the caller frees with
  // CoTaskMemFree. A scripted override allocates count * sizeof(UINT64) bytes, so a pattern of
  // three entries takes 24. The stub writes neither, so a caller that loops over an uninitialised
  // count after ignoring the failure would read through a garbage pointer.
  HRESULT STDMETHODCALLTYPE GetVibrationPattern(UINT32 *count, UINT64 **vibrationPattern) override { return unscripted("ICoreWebView2Notification::GetVibrationPattern"); }
};

#pragma GCC diagnostic pop

}  // namespace vibrel::testing
