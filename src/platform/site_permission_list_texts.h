#pragma once
// The texts of the list of remembered site permissions, the same on every
// desktop.

namespace vibrel::platform {

inline constexpr char kSitePermissionListTitle[] = "Site Permissions";
inline constexpr char kSitePermissionListIntro[] =
    "What you answered when sites asked for your location, camera, microphone, "
    "notifications, clipboard or cookies. A site set to \"Ask next time\" is asked again.";
inline constexpr char kNoRememberedAnswers[] = "No answers are remembered.";

}  // namespace vibrel::platform
