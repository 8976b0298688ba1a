#pragma once
// Which of a page's requests for a user name and password (a server's 401, a
// proxy's 407) the user is asked about. A login dialog takes the keyboard and
// looks like the program's own, so only the page's own site may have one: a
// protected resource of any origin other than the top page's (an embedded
// frame of another site, or anything the page loads from one) is refused
// without a word, and the engine cancels that load. The page's own site gets
// at most one dialog per page load: a second request in the same load (a retry
// after a wrong password, or the page asking again after Cancel) is refused
// too, so that no page can keep the user answering. A proxy is the user's own
// network, not a site of the page's choosing: it is asked about whatever it
// stands in front of, once per page load as well.
//
// The dialog names the host that asks and never shows the site's realm text,
// which is the site's own words. It answers nothing for kPromptAnswerDelay
// after it appears or moves, and Esc closes it as Cancel does.
//
// Stands in for WebView2's BasicAuthenticationRequested, whose Uri is the
// protected resource's address and whose view's Source is the top page's.

#include <string>
#include <string_view>

namespace vibrel::platform {

struct AuthenticationAsk {
  // Serialised origins ("https://host:port"); "null" or empty when unknown,
  // which is refused.
  std::string resource_origin;
  std::string page_origin;
  bool for_proxy = false;
};

class AuthenticationGate {
 public:
  enum class Verdict { Ask, Refuse };

  // Ask: the caller shows the dialog and calls closed() when it goes.
  Verdict asking(const AuthenticationAsk& ask);
  // The dialog asking() allowed went: answered, cancelled or withdrawn.
  void closed();
  // The main frame starts loading a page: it may ask once.
  void page_load_started();

 private:
  bool open_ = false;
  bool asked_ = false;
};

// The dialog's texts.
inline constexpr char kAuthenticationTitle[] = "Sign In";
inline constexpr char kAuthenticationUserLabel[] = "User name";
inline constexpr char kAuthenticationPasswordLabel[] = "Password";
inline constexpr char kAuthenticationSignInLabel[] = "_Sign In";
inline constexpr char kAuthenticationCancelLabel[] = "_Cancel";

// What the dialog says: "Sign in to <host>", or to the proxy <host>.
std::string authentication_message(std::string_view host, bool for_proxy);

}  // namespace vibrel::platform
