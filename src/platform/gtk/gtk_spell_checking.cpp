/*
 * Turns the display language and the locale's languages into dictionary names and gives them to a
 * web context, at once or at the first key or button press. Until then the language waits on the
 * context, so views sharing it share one setup.
 */
#include "platform/gtk/gtk_spell_checking.h"

#include <algorithm>
#include <memory>

namespace vibrel::platform {
namespace {

constexpr char kWaitingLanguageKey[] = "vibrel-spell-checking-language";

// "pt-PT", "pt_PT.UTF-8" or "sr_RS@latin" -> "pt_PT", "pt_PT", "sr_RS"; empty
// for the locales that name no language.
std::string dictionary_name(std::string name) {
  // Cutting first lets "C.UTF-8" match "C" below; without either character the whole name stays.
  name = name.substr(0, name.find_first_of(".@"));
  std::replace(name.begin(), name.end(), '-', '_');
  if (name == "C" || name == "POSIX") return {};
  return name;
}

}  // namespace

std::vector<std::string> spell_checking_languages(const std::string& language) {
  std::vector<std::string> languages;
  auto add = [&](std::string name) {
    name = dictionary_name(std::move(name));
    // Compared after conversion, so "pt-PT" and the locale's "pt_PT.UTF-8" give one entry.
    if (!name.empty() && std::find(languages.begin(), languages.end(), name) == languages.end()) {
      languages.push_back(std::move(name));
    }
  };
  add(language);
  for (const gchar* const* names = g_get_language_names(); names && *names; ++names) add(*names);
  return languages;
}

void check_spelling(WebKitWebContext* context, const std::string& language) {
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  std::vector<std::string> languages = spell_checking_languages(language);
  if (languages.empty()) return;  // the engine's own choice, from the locale
  std::vector<const gchar*> names;
  // These pointers borrow from `languages`, which must stay unchanged until the engine has been
  // called.
  for (const std::string& name : languages) names.push_back(name.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
}

void check_spelling_from_first_input(WebKitWebContext* context, const std::string& language) {
  g_object_set_data_full(G_OBJECT(context), kWaitingLanguageKey, new std::string(language),
                         [](gpointer data) { delete static_cast<std::string*>(data); });
}

void user_pressed_in(WebKitWebView* view) {
  WebKitWebContext* context = webkit_web_view_get_context(view);
  // Stealing skips the destroy callback, leaving this pointer the only owner; later presses find
  // null and do nothing.
  std::unique_ptr<std::string> language(
      static_cast<std::string*>(g_object_steal_data(G_OBJECT(context), kWaitingLanguageKey)));
  if (language) check_spelling(context, *language);
}

}  // namespace vibrel::platform
