#pragma once
// Spell checking in the text fields of pages: on, for the user's display
// languages, with the desktop's dictionaries (hunspell through Enchant). A
// language without a dictionary on the machine is left out silently.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace vibrel::platform {

// `language` is the display language the engine was given ("pt-PT"); the
// others the user's locale settings name follow it.
void check_spelling(WebKitWebContext* context, const std::string& language);

// Spell checking matters only once the user types, and setting it up loads
// the dictionaries into memory: `context` checks spelling from the first key
// or button the user presses in one of its views (`user_pressed_in`) on.
void check_spelling_from_first_input(WebKitWebContext* context, const std::string& language);
void user_pressed_in(WebKitWebView* view);

// The languages in the form dictionaries are named ("pt_PT"), first
// `language`, then the locale's message languages, without repeats.
std::vector<std::string> spell_checking_languages(const std::string& language);

}  // namespace vibrel::platform
