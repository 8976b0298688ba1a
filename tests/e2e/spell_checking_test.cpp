// Spell checking in a page's text field on the real engine, with the user's
// display language (English here) and the desktop's dictionary: a misspelt
// word is marked, and its context menu offers corrections; a correct word
// has none. The service hears the same language. Built twice: for a user who
// asks for English, and (VIBREL_C_LOCALE) for the C locale of servers and
// containers, which names no language and is taken as English.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <string>

#include "engine/application_environment_options.h"
#include "engine_test.h"
#include "keys.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "page_script.h"
#include "screenshot.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

// Before GLib first reads the locale: the user's display language.
const bool kEnglishUser = [] {
#ifdef VIBREL_C_LOCALE
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
  return ::setenv("LANG", "C.UTF-8", 1) == 0;
#else
  return ::setenv("LANGUAGE", "en_US", 1) == 0;
#endif
}();

// The engine context as the program makes it, in the desktop's language.
platform::EngineEnvironmentOptions program_options(platform::Platform& platform) {
  return application_environment_options(platform.user_default_ui_language());
}

constexpr char kPage[] =
    "<!doctype html><title>Form</title>"
    "<body style='margin:0;background:#fff'>"
    "<textarea id=t style='font:24px sans-serif;width:700px;height:200px;border:0;outline:0;"
    "background:#fff;color:#000;caret-color:transparent'></textarea>";

// What the context menu offered for the word under the pointer.
struct MenuSeen {
  bool shown = false;
  int guesses = 0;
};

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer data) {
  auto* seen = static_cast<MenuSeen*>(data);
  seen->shown = true;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    if (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)) ==
        WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
      ++seen->guesses;
    }
  }
  return TRUE;  // nothing shown on the display
}

class SpellCheckingTest : public EngineTest {
 protected:
  SpellCheckingTest() : EngineTest(program_options) {}

  void SetUp() override {
    ASSERT_TRUE(kEnglishUser);
    server().serve_html("/form", kPage);
    view_ = webkit_view(open_web_view(server().url(kServiceHost, "/form")));
    ASSERT_TRUE(wait_for_title(view_, "Form"));
    // The dictionaries are loaded once the user first presses something: here
    // a click into the field.
    ASSERT_TRUE(press_button_at(GTK_WIDGET(view_), 1, 100, 50).has_value());
    ASSERT_TRUE(webkit_web_context_get_spell_checking_enabled(webkit_web_view_get_context(view_)));
    // Typed as the user types: the engine checks words as they are finished.
    ASSERT_TRUE(evaluate(view_,
                         "const t = document.getElementById('t'); t.focus();"
                         "document.execCommand('insertText', false, 'Some wrongg words ');"
                         "true"));
  }

  // The box of the `n`th word of the field, in the view's coordinates.
  std::optional<std::array<double, 4>> word_box(int n) {
    // A textarea's text has no DOM range; a div with the same text at the same
    // place has, and measures it the same way.
    auto box = evaluate(view_,
                        "(() => { const t = document.getElementById('t');"
                        " const m = document.createElement('div'); const s = getComputedStyle(t);"
                        " m.style.cssText = 'position:absolute;left:0;top:0;white-space:pre-wrap;"
                        "   visibility:hidden'; m.style.font = s.font;"
                        " m.style.padding = s.padding;"
                        " m.textContent = t.value; document.body.appendChild(m);"
                        " const words = [...t.value.matchAll(/\\S+/g)];"
                        " const w = words[" +
                            std::to_string(n) +
                            "]; const r = document.createRange();"
                            " r.setStart(m.firstChild, w.index);"
                            " r.setEnd(m.firstChild, w.index + w[0].length);"
                            " const b = r.getBoundingClientRect(); m.remove();"
                            " return [b.left, b.top, b.right, b.bottom]; })()");
    if (!box) return std::nullopt;
    return std::array<double, 4>{(*box)[0].get<double>(), (*box)[1].get<double>(),
                                 (*box)[2].get<double>(), (*box)[3].get<double>()};
  }

  MenuSeen context_menu_over_word(int n) {
    MenuSeen seen;
    auto box = word_box(n);
    EXPECT_TRUE(box.has_value());
    if (!box) return seen;
    gulong handler = g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), &seen);
    EXPECT_TRUE(press_button_at(GTK_WIDGET(view_), 3, ((*box)[0] + (*box)[2]) / 2,
                                ((*box)[1] + (*box)[3]) / 2)
                    .has_value());
    EXPECT_TRUE(run_until([&] { return seen.shown; }));
    g_signal_handler_disconnect(view_, handler);
    return seen;
  }

  WebKitWebView* view_ = nullptr;
};

TEST_F(SpellCheckingTest, TheServiceHearsEnglish) {
  EXPECT_EQ(platform().user_default_ui_language(), "en-US");
  int pages = 0;
  for (const ServedRequest& request : server().requests()) {
    if (request.path != "/form") continue;
    ++pages;
    EXPECT_EQ(request.accept_language, "en-US");
  }
  EXPECT_EQ(pages, 1);
}

TEST_F(SpellCheckingTest, MisspeltWordIsMarkedAndOffersCorrections) {
  EXPECT_GT(context_menu_over_word(1).guesses, 0);  // "wrongg"
  EXPECT_EQ(context_menu_over_word(0).guesses, 0);  // "Some"
}

TEST_F(SpellCheckingTest, MisspeltWordIsUnderlinedInRed) {
  // The screenshot is of the whole window, where the view need not start at the corner.
  auto in_window = [&](std::optional<std::array<double, 4>> b) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(view_), gtk_widget_get_toplevel(GTK_WIDGET(view_)),
                                     0, 0, &x, &y);
    return std::array<double, 4>{(*b)[0] + x, (*b)[1] + y, (*b)[2] + x, (*b)[3] + y};
  };
  auto misspelt = word_box(1);
  ASSERT_TRUE(misspelt.has_value());
  auto box = in_window(misspelt);
  auto reddish = [](Rgb p) { return p.r > 150 && p.g < 110 && p.b < 110; };
  // The marker is drawn just below the word's letters.
  auto red_pixels_under = [&](const Screenshot& shot, const std::array<double, 4>& b) {
    int count = 0;
    for (int y = static_cast<int>(b[1] + (b[3] - b[1]) / 2); y < static_cast<int>(b[3]) + 6; ++y) {
      for (int x = static_cast<int>(b[0]); x < static_cast<int>(b[2]); ++x) {
        if (x < shot.width() && y < shot.height() && reddish(shot.pixel(x, y))) ++count;
      }
    }
    return count;
  };
  auto correct_in_view = word_box(0);
  ASSERT_TRUE(correct_in_view.has_value());
  auto correct = in_window(correct_in_view);
  int marked = 0;
  int unmarked = -1;
  bool nudge = false;
  ASSERT_TRUE(run_until(
      [&] {
        auto shot = Screenshot::of_window(GTK_WIDGET(view_));
        if (!shot) return false;
        marked = red_pixels_under(*shot, box);
        unmarked = red_pixels_under(*shot, correct);
        if (marked > 0) return true;
        shot->save_png("/tmp/vibrel-spell-checking.png");
        // The engine drops the frames it draws before the window is ready to
        // show them, and draws again only when the page changes (seen under
        // the sanitizers, where the program is slow): change the margin's
        // shade, away from both words.
        nudge = !nudge;
        evaluate(view_, nudge ? "document.body.style.background = '#fefefe'"
                              : "document.body.style.background = '#fff'");
        return false;
      },
      std::chrono::seconds(30)))
      << "no red mark under the misspelt word (see /tmp/vibrel-spell-checking.png)";
  EXPECT_EQ(unmarked, 0);
}

}  // namespace
}  // namespace vibrel::e2e
