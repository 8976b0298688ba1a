/*
 * Applies the program's wanted settings to a web view and sets its preferred colour scheme. The
 * basic settings go to the interface given; the later ones need newer interfaces, asked for one by
 * one, and a runtime without one leaves that setting as the engine has it, with no error. Each
 * setting's result passes through Calls, which lets the rest be applied after a failure and
 * reports at the end.
 */
#include "platform/win32/webview2_settings.h"

#include <string>

namespace vibrel::platform {
namespace {

// Collects the first failure with the name of the property that failed.
class Calls {
 public:
  void operator()(const char* property, HRESULT result) {
    // The setter has already run when its result gets here, so a failure does not stop later ones.
    // If AreDevToolsEnabled and then UserAgent fail, the error names AreDevToolsEnabled alone.
    if (FAILED(result) && ok()) error_ = std::string(property) + ": " + engine_code_text(result);
  }
  bool ok() const { return error_.empty(); }
  std::expected<void, Error> outcome() const {
    if (ok()) return {};
    return std::unexpected(Error{"cannot apply the web view's settings: " + error_});
  }

 private:
  std::string error_;
};

}  // namespace

std::expected<void, Error> apply_webview2_settings(ICoreWebView2Settings* settings,
                                                   const WebViewSettings& wanted) {
  Calls call;
  call("IsStatusBarEnabled", settings->put_IsStatusBarEnabled(wanted.is_status_bar_enabled));
  call("AreDefaultContextMenusEnabled",
       settings->put_AreDefaultContextMenusEnabled(wanted.are_default_context_menus_enabled));
  call("IsZoomControlEnabled", settings->put_IsZoomControlEnabled(wanted.is_zoom_control_enabled));
  call("AreDevToolsEnabled", settings->put_AreDevToolsEnabled(wanted.are_dev_tools_enabled));
  call("IsScriptEnabled", settings->put_IsScriptEnabled(wanted.is_script_enabled));
  // A failed load shows the program's own page, which tries again by itself
  // (webview2_load_failures.h); the engine's would only say so.
  call("IsBuiltInErrorPageEnabled", settings->put_IsBuiltInErrorPageEnabled(FALSE));
  // Unset means the engine's own user agent stays; the same holds for the accelerator keys below.
  if (wanted.user_agent) {
    if (auto s2 = query<ICoreWebView2Settings2>(settings, IID_ICoreWebView2Settings2)) {
      call("UserAgent", s2->put_UserAgent(to_wide(*wanted.user_agent).c_str()));
    }
  }
  if (wanted.are_browser_accelerator_keys_enabled) {
    if (auto s3 = query<ICoreWebView2Settings3>(settings, IID_ICoreWebView2Settings3)) {
      call("AreBrowserAcceleratorKeysEnabled",
           s3->put_AreBrowserAcceleratorKeysEnabled(*wanted.are_browser_accelerator_keys_enabled));
    }
  }
  if (auto s4 = query<ICoreWebView2Settings4>(settings, IID_ICoreWebView2Settings4)) {
    call("IsGeneralAutofillEnabled",
         s4->put_IsGeneralAutofillEnabled(wanted.is_general_autofill_enabled));
  }
  if (auto s5 = query<ICoreWebView2Settings5>(settings, IID_ICoreWebView2Settings5)) {
    call("IsPinchZoomEnabled", s5->put_IsPinchZoomEnabled(wanted.is_pinch_zoom_enabled));
  }
  if (auto s6 = query<ICoreWebView2Settings6>(settings, IID_ICoreWebView2Settings6)) {
    call("IsSwipeNavigationEnabled",
         s6->put_IsSwipeNavigationEnabled(wanted.is_swipe_navigation_enabled));
  }
  if (auto s9 = query<ICoreWebView2Settings9>(settings, IID_ICoreWebView2Settings9)) {
    call("IsNonClientRegionSupportEnabled",
         s9->put_IsNonClientRegionSupportEnabled(wanted.is_non_client_region_support_enabled));
  }
  return call.outcome();
}

std::expected<void, Error> apply_webview2_color_scheme(ICoreWebView2* view, Theme theme) {
  auto view13 = query<ICoreWebView2_13>(view, IID_ICoreWebView2_13);
  // An older runtime gives no way to the profile; that counts as success, and the scheme stays as
  // it is.
  if (!view13) return {};
  // The scheme belongs to the profile, so it reaches the other views that share it.
  ComPtr<ICoreWebView2Profile> profile;
  HRESULT result = view13->get_Profile(&profile);
  // A success without a profile is made a failure, so the call below does not go through null.
  if (SUCCEEDED(result) && !profile) result = E_POINTER;
  if (SUCCEEDED(result)) {
    // Whatever is not Dark is set as light.
    result = profile->put_PreferredColorScheme(theme == Theme::Dark
                                                   ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK
                                                   : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT);
  }
  if (FAILED(result)) {
    return std::unexpected(
        Error{"cannot set the preferred colour scheme: " + engine_code_text(result)});
  }
  return {};
}

}  // namespace vibrel::platform
