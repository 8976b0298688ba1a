#pragma once
// Clicks as the user's: real button events through the toolkit, at the centre
// of a page element, with the given modifier keys held.

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <string>

namespace vibrel::e2e {

// Fails when the element is not in the page or the view has no window yet.
std::expected<void, std::string> click_element(WebKitWebView* view, const std::string& id,
                                               GdkModifierType modifiers = GdkModifierType(0));

}  // namespace vibrel::e2e
