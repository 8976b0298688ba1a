// Runs inside every web process of the program's engine context. Only here can
// a page's own navigations be told from its iframes' (by the Sec-Fetch-Dest
// header of each request, redirect hops included), so the main window's
// allow-list is applied to document requests here, before they are sent (the
// view judges the main frame's response once more before it shows it). Frames'
// and subresources' loads of the local origin's http form go to the custom
// scheme in flight; a page's own document request for it is refused.

#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <deque>
#include <string>

#include "navigation/judge_outgoing_request.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/web_extension/page_act_reports.h"
#include "platform/gtk/web_extension/refused_navigation.h"
#include "platform/gtk/web_extension/screen_holder_reports.h"
#include "platform/gtk/web_extension/site_permission_askers.h"

namespace vibrel::platform {
namespace {

constexpr char kFetchDestHeader[] = "Sec-Fetch-Dest";
constexpr char kDocumentChainKey[] = "vibrel-document-chain";
// Longer than any redirect chain the engine follows.
constexpr std::size_t kDocumentChainLength = 32;

// The addresses the page's own document requests went to lately, redirect
// hops included, newest last.
using DocumentChain = std::deque<std::string>;

DocumentChain& document_chain(WebKitWebPage* page) {
  return object_data<DocumentChain>(page, kDocumentChainKey);
}

bool is_in(const DocumentChain& chain, const char* uri) {
  return uri && std::find(chain.begin(), chain.end(), uri) != chain.end();
}

RequestDestination labelled_destination(const char* dest) {
  if (g_ascii_strcasecmp(dest, "document") == 0) return RequestDestination::Document;
  if (g_ascii_strcasecmp(dest, "iframe") == 0 || g_ascii_strcasecmp(dest, "frame") == 0) {
    return RequestDestination::Frame;
  }
  return RequestDestination::Other;
}

// Requests to plain-http addresses carry no fetch metadata. A redirect hop of
// the page's own document is then known by the request it follows, which was
// the document's; a first request by the page's address, which the page takes
// on as soon as a top-level load starts. The page's address alone would not
// do for hops: while a redirect is pending the page can move it at will with
// history.pushState and replaceState.
RequestDestination unlabelled_destination(WebKitWebPage* page, const char* uri,
                                          WebKitURIResponse* redirected_response) {
  if (redirected_response &&
      is_in(document_chain(page), webkit_uri_response_get_uri(redirected_response))) {
    return RequestDestination::Document;
  }
  const char* page_uri = webkit_web_page_get_uri(page);
  if (!page_uri) return RequestDestination::Other;
  if (g_strcmp0(uri, page_uri) == 0 ||
      (redirected_response &&
       g_strcmp0(webkit_uri_response_get_uri(redirected_response), page_uri) == 0)) {
    return RequestDestination::Document;
  }
  return RequestDestination::Other;
}

RequestDestination destination_of(WebKitWebPage* page, WebKitURIRequest* request,
                                  WebKitURIResponse* redirected_response) {
  const char* uri = webkit_uri_request_get_uri(request);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* dest = headers ? soup_message_headers_get_one(headers, kFetchDestHeader) : nullptr;
  RequestDestination destination =
      dest ? labelled_destination(dest) : unlabelled_destination(page, uri, redirected_response);
  if (destination == RequestDestination::Document) {
    DocumentChain& chain = document_chain(page);
    chain.emplace_back(uri);
    if (chain.size() > kDocumentChainLength) chain.pop_front();
  }
  return destination;
}

// The view's owner acts on it: hands a refused address to the desktop (after
// asking the policy again), or loads the local page itself.
void send_to_view(WebKitWebPage* page, const char* name, GVariant* parameters) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr,
                                       nullptr, nullptr);
}

// Ends the page's own document request without loading anything, so that the
// page that was showing stays. A redirect hop can simply be dropped; a dropped
// first request would be replaced by an empty page (see refused_navigation.h).
gboolean fail_in_place(WebKitURIRequest* request, WebKitURIResponse* redirected_response) {
  if (redirected_response) return TRUE;
  webkit_uri_request_set_uri(request, kRefusedNavigationUri);
  return FALSE;
}

// TRUE cancels the request.
gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request,
                         WebKitURIResponse* redirected_response, gpointer) {
  try {
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri) return FALSE;
    RequestDestination destination = destination_of(page, request, redirected_response);
    RequestVerdict verdict = judge_outgoing_request(uri, destination);
    switch (verdict.action) {
      case RequestVerdict::Action::Send:
        return FALSE;
      case RequestVerdict::Action::Rewrite:
        // Never a document: a page's document request for the local origin
        // is refused, and the program loads its own in the custom scheme.
        webkit_uri_request_set_uri(request, verdict.uri.c_str());
        return FALSE;
      case RequestVerdict::Action::Refuse:
        if (destination != RequestDestination::Document) return TRUE;
        send_to_view(page, kRefusedNavigationMessage,
                     g_variant_new(kRefusedNavigationFormat, uri, redirected_response != nullptr));
        return fail_in_place(request, redirected_response);
    }
  } catch (...) {
    // Out of memory in the web process: refusing is the safe answer.
  }
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace
}  // namespace vibrel::platform

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(vibrel::platform::on_page_created),
                   nullptr);
  vibrel::platform::report_site_permission_askers();
  vibrel::platform::report_page_acts();
  vibrel::platform::report_screen_holders();
}
