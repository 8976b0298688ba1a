/*
 * Tracks an open dialog and a used-up page load in two separate flags. Closing the dialog clears
 * only the first, and a refused request changes neither, so another site's request doesn't cost
 * the page its own dialog.
 */
#include "platform/authentication_gate.h"

namespace vibrel::platform {

AuthenticationGate::Verdict AuthenticationGate::asking(const AuthenticationAsk& ask) {
  // One dialog at a time, and one per page load.
  if (open_ || asked_) return Verdict::Refuse;
  if (!ask.for_proxy) {
    // Two unknown origins would compare equal as text, so they are ruled out before the
    // comparison.
    bool known = !ask.resource_origin.empty() && ask.resource_origin != "null" &&
                 !ask.page_origin.empty() && ask.page_origin != "null";
    if (!known || ask.resource_origin != ask.page_origin) return Verdict::Refuse;
  }
  open_ = true;
  asked_ = true;
  return Verdict::Ask;
}

void AuthenticationGate::closed() { open_ = false; }

void AuthenticationGate::page_load_started() { asked_ = false; }

std::string authentication_message(std::string_view host, bool for_proxy) {
  return (for_proxy ? "Sign in to the proxy " : "Sign in to ") + std::string(host);
}

}  // namespace vibrel::platform
