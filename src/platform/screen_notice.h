#pragma once
// The notice shown over the content when a page takes the whole screen or
// the pointer: it names the site of the document that asked, so that a site
// drawing a fake window (an address bar, a sign-in form) cannot pass for the
// service, and says how to get out. It stays kScreenNoticeTime and takes no
// keyboard focus; Esc goes to the page, where the engine ends full screen or
// gives the pointer back.

#include <chrono>
#include <string>
#include <string_view>

namespace vibrel::platform {

inline constexpr std::chrono::seconds kScreenNoticeTime{4};

// Named so when the document that asked has an opaque origin and no address
// of its own (a sandboxed about:blank or data: frame).
inline constexpr char kUnnamedFramedSite[] = "A framed page";

// "<site> is full screen — press Esc to exit"
std::string full_screen_notice(std::string_view site);
// "<site> has hidden the pointer — press Esc to show it"
std::string pointer_lock_notice(std::string_view site);

}  // namespace vibrel::platform
