#include "navigation/link_click_script.h"

#include <nlohmann/json.hpp>

#include "access/command_address.h"
#include "access/facility_manifests.h"

namespace vibrel {
namespace {

constexpr std::string_view kOpenLinkCommand = "open_link";

// Step by step: the page's own handling wins; only a plain primary click
// counts; the link is found on the composed path so that links inside shadow
// roots count; the link's own target attribute, even empty, beats the
// document's base target; only the four link kinds are asked about. The call
// is not awaited: its answer changes nothing.
//
// NOTE: the click's default action is left alone. Taken from the engine, a
// click that the host refuses to a page would be lost; left to it, the click
// reaches the engine's own new-window road, where the host judges the link the
// user really clicked as it would a plain click (new_window_decision.h).
constexpr std::string_view kScriptHead = R"js((function () {
  var protocols = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var name = path[i].nodeName;
      if (typeof name === 'string' && name.toUpperCase() === 'A') { link = path[i]; break; }
    }
    if (!link) return;
    var target = null;
    if (link.hasAttribute('target')) {
      target = link.getAttribute('target');
    } else {
      var base = link.ownerDocument.querySelector('base[target]');
      if (base) target = base.getAttribute('target');
    }
    if (!link.href || (target !== '_blank' && !event.ctrlKey && !event.shiftKey)) return;
    var url;
    try { url = new URL(link.href); } catch (e) { return; }
    if (protocols.indexOf(url.protocol) < 0) return;
    )js";

constexpr std::string_view kScriptTail = R"js((address, { url: url.href });
  });
})();
)js";

}  // namespace

std::string link_click_script() {
  std::string address(kPluginPrefix);
  address += kLauncherFacility;
  address += '|';
  address += kOpenLinkCommand;

  std::string script(kScriptHead);
  script += "var address = ";
  script += nlohmann::json(address).dump();
  script += ";\n    ";
  script += kBridgeInvokeExpression;
  script += kScriptTail;
  return script;
}

}  // namespace vibrel
