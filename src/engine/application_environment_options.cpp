#include "engine/application_environment_options.h"

#include <utility>

namespace vibrel {
namespace {

// Keeps the engine's own pop-up interfaces and its reputation checks of
// downloads out of the application's window.
constexpr const char* kDisabledFeaturesArgument =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
// Every web view of this application plays media without a user gesture.
constexpr const char* kAutoplayArgument = "--autoplay-policy=no-user-gesture-required";
// The target version of the engine SDK the program is built against: the
// SDK's own where the build has one (Windows), else the version the program
// was written for.
#ifdef VIBREL_ENGINE_SDK_TARGET_VERSION
constexpr const char* kTargetCompatibleBrowserVersion = VIBREL_ENGINE_SDK_TARGET_VERSION;
#else
constexpr const char* kTargetCompatibleBrowserVersion = "145.0.3800.47";
#endif

}  // namespace

std::string browser_arguments() {
  return std::string(kDisabledFeaturesArgument) + " " + kAutoplayArgument;
}

platform::EngineEnvironmentOptions application_environment_options(std::string language) {
  using platform::ReleaseChannel;
  platform::EngineEnvironmentOptions options;
  options.additional_browser_arguments = browser_arguments();
  options.language = std::move(language);
  options.target_compatible_browser_version = kTargetCompatibleBrowserVersion;
  options.are_browser_extensions_enabled = false;
  options.scroll_bar_style = platform::ScrollBarStyle::Default;
  options.is_tracking_prevention_enabled = true;
  options.allow_single_sign_on_using_os_primary_account = false;
  options.exclusive_user_data_folder_access = false;
  options.is_custom_crash_reporting_enabled = false;
  options.release_channels = {ReleaseChannel::Stable, ReleaseChannel::Beta, ReleaseChannel::Dev,
                              ReleaseChannel::Canary};
  return options;
}

}  // namespace vibrel
