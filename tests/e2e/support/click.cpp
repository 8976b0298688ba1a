/*
 * Turns an element id into a point by script, then presses button 1 at that point of the view's
 * widget.
 */
#include "click.h"

#include <gtk/gtk.h>

#include "keys.h"
#include "page_script.h"

namespace vibrel::e2e {

std::expected<void, std::string> click_element(WebKitWebView* view, const std::string& id,
                                               GdkModifierType modifiers) {
  // dump() quotes and escapes the id for the script. An unknown id makes the script throw, which
  // comes back as the error.
  auto rect =
      evaluate(view, "(() => { const r = document.getElementById(" + nlohmann::json(id).dump() +
                         ").getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  if (!rect) return std::unexpected(rect.error());
  return press_button_at(GTK_WIDGET(view), 1, (*rect)[0].get<double>(), (*rect)[1].get<double>(),
                         modifiers);
}

}  // namespace vibrel::e2e
