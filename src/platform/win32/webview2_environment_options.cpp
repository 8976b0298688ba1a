/*
 * Builds the COM object from which WebView2 reads the options for a new environment. The
 * constructor translates EngineEnvironmentOptions once into wide strings, BOOLs and SDK enums, and
 * the getters answer from those fields, so later changes to the source options have no effect.
 * Strings go out as copies that the caller must free. The object counts its own references and
 * deletes itself when the last is released, so it must be made with new, as
 * make_webview2_environment_options does.
 */
#include "platform/win32/webview2_environment_options.h"

#include <atomic>
#include <string>

namespace vibrel::platform {
namespace {

// A copy the engine owns and frees with CoTaskMemFree.
HRESULT co_string(const std::wstring& value, LPWSTR* out) {
  // The string getters pass their out pointer straight in, so their null check sits here.
  if (!out) return E_POINTER;
  // Counts the terminator and converts to bytes: en-US has 5 characters, so 6 times 2 gives 12
  // bytes with the two-byte wchar_t of Windows.
  auto bytes = (value.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(value.c_str(), value.c_str() + value.size() + 1, *out);
  return S_OK;
}

// The counterpart of co_string for plain values, which need no allocation and no freeing.
template <typename T>
HRESULT get(T value, T* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

COREWEBVIEW2_RELEASE_CHANNELS channel_flag(ReleaseChannel channel) {
  switch (channel) {
    case ReleaseChannel::Stable:
      return COREWEBVIEW2_RELEASE_CHANNELS_STABLE;
    case ReleaseChannel::Beta:
      return COREWEBVIEW2_RELEASE_CHANNELS_BETA;
    case ReleaseChannel::Dev:
      return COREWEBVIEW2_RELEASE_CHANNELS_DEV;
    case ReleaseChannel::Canary:
      return COREWEBVIEW2_RELEASE_CHANNELS_CANARY;
  }
  // Reached only by a value outside the enumerators above; NONE adds no bit to the mask.
  return COREWEBVIEW2_RELEASE_CHANNELS_NONE;
}

// One object behind eight interfaces. Each derives from IUnknown on its own, so the object has
// eight IUnknown bases, and the single overrides of QueryInterface, AddRef and Release serve them
// all with one count.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions,
                                 public ICoreWebView2EnvironmentOptions2,
                                 public ICoreWebView2EnvironmentOptions3,
                                 public ICoreWebView2EnvironmentOptions4,
                                 public ICoreWebView2EnvironmentOptions5,
                                 public ICoreWebView2EnvironmentOptions6,
                                 public ICoreWebView2EnvironmentOptions7,
                                 public ICoreWebView2EnvironmentOptions8 {
 public:
  explicit EnvironmentOptions(const EngineEnvironmentOptions& options)
      : arguments_(to_wide(options.additional_browser_arguments)),
        language_(to_wide(options.language)),
        target_version_(to_wide(options.target_compatible_browser_version)),
        single_sign_on_(options.allow_single_sign_on_using_os_primary_account),
        exclusive_folder_(options.exclusive_user_data_folder_access),
        crash_reporting_(options.is_custom_crash_reporting_enabled),
        tracking_prevention_(options.is_tracking_prevention_enabled),
        extensions_(options.are_browser_extensions_enabled),
        scroll_bar_style_(options.scroll_bar_style == ScrollBarStyle::FluentOverlay
                              ? COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY
                              : COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT) {
    // An empty list leaves both fields at their initial values: all four channels, most stable
    // first.
    if (!options.release_channels.empty()) {
      int flags = 0;
      // The mask keeps no order, and a channel named twice sets the same bit, so the direction has
      // to come from the first entry. Stable, Beta gives those two bits with MOST_STABLE; Canary,
      // Dev gives those two bits with LEAST_STABLE.
      for (ReleaseChannel channel : options.release_channels) flags |= channel_flag(channel);
      channels_ = static_cast<COREWEBVIEW2_RELEASE_CHANNELS>(flags);
      // The engine searches its channels in one of two directions; ours are
      // listed in the order they are searched.
      search_kind_ = options.release_channels.front() == ReleaseChannel::Stable
                         ? COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE
                         : COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE;
    }
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each base has its own address inside the object, so the cast must name the interface asked
    // for; a pointer to another base would lead to the wrong function table. IUnknown is answered
    // with the first interface each time, because COM compares IUnknown pointers to tell whether
    // two interfaces belong to one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions2)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions2*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions3)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions3*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions5)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions5*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions6)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions6*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions7)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions7*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions8)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions8*>(this);
    } else {
      // The out pointer is already null here, as COM requires of a failed query.
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because references_ is gone after the delete. Testing the
    // decremented value itself also means that, of two threads releasing at once, just one sees
    // zero.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ICoreWebView2EnvironmentOptions
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return co_string(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // Null clears the string, since a wstring cannot be assigned from a null pointer; the other
    // string setters do the same.
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return co_string(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return co_string(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    return get<BOOL>(single_sign_on_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) override {
    single_sign_on_ = value;
    return S_OK;
  }

  // ICoreWebView2EnvironmentOptions2
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override {
    return get<BOOL>(exclusive_folder_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override {
    exclusive_folder_ = value;
    return S_OK;
  }

  // ICoreWebView2EnvironmentOptions3
  HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override {
    return get<BOOL>(crash_reporting_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override {
    crash_reporting_ = value;
    return S_OK;
  }

  // ICoreWebView2EnvironmentOptions4: the host registers no scheme of its own;
  // the local origin is an http host (see webview2_local_requests.h).
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    // Neither output is written unless both are there; the answer is then an empty list, which
    // leaves the caller nothing to free.
    if (!count || !registrations) return E_POINTER;
    *count = 0;
    *registrations = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    // Refused, since there is no field to keep a list in and the getter would go on reporting
    // none.
    return E_NOTIMPL;
  }

  // ICoreWebView2EnvironmentOptions5
  HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) override {
    return get<BOOL>(tracking_prevention_, value);
  }
  HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) override {
    tracking_prevention_ = value;
    return S_OK;
  }

  // ICoreWebView2EnvironmentOptions6
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override {
    return get<BOOL>(extensions_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override {
    extensions_ = value;
    return S_OK;
  }

  // ICoreWebView2EnvironmentOptions7
  HRESULT STDMETHODCALLTYPE
  get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) override {
    return get(search_kind_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) override {
    // Independent of put_ReleaseChannels: the constructor derives both fields from one list, but a
    // setter changes only its own.
    search_kind_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) override {
    return get(channels_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) override {
    channels_ = value;
    return S_OK;
  }

  // ICoreWebView2EnvironmentOptions8
  HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) override {
    return get(scroll_bar_style_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) override {
    scroll_bar_style_ = value;
    return S_OK;
  }

 private:
  // Starts at one, the reference that belongs to whoever calls new and is handed to adopt. Atomic,
  // because COM references may be taken and released on different threads.
  std::atomic<ULONG> references_{1};
  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_;
  BOOL single_sign_on_;
  BOOL exclusive_folder_;
  BOOL crash_reporting_;
  BOOL tracking_prevention_;
  BOOL extensions_;
  COREWEBVIEW2_SCROLLBAR_STYLE scroll_bar_style_;
  // These values stand unless the constructor is given a list of channels.
  COREWEBVIEW2_RELEASE_CHANNELS channels_ = static_cast<COREWEBVIEW2_RELEASE_CHANNELS>(
      COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
      COREWEBVIEW2_RELEASE_CHANNELS_DEV | COREWEBVIEW2_RELEASE_CHANNELS_CANARY);
  COREWEBVIEW2_CHANNEL_SEARCH_KIND search_kind_ = COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_webview2_environment_options(
    const EngineEnvironmentOptions& options) {
  // Returned as the first interface; the other seven are reached from it through QueryInterface.
  return adopt<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions(options));
}

}  // namespace vibrel::platform
