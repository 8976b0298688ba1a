#pragma once
// An https server on loopback, in the test process, for the pages a real-engine
// test shows; the same pages are also served over plain http on a second port.
// Its certificate is self-signed and made at start-up with the openssl command;
// the engine trusts it per host (trust_test_certificate). Requests are served
// on the main loop, so a test must keep the loop running (main_loop.h) while a
// page loads.

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace vibrel::e2e {

struct TestResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Held this long before it is answered (a slow server).
  std::chrono::milliseconds delay{0};
};

// One request the server saw.
struct ServedRequest {
  std::string scheme;  // "https" or "http"
  std::string host;    // from the request's address, without the port
  std::string path;
  std::string accept_language;  // the header's value, empty when none was sent
};

class HttpsTestServer {
 public:
  // Listens on 127.0.0.1 at two free ports, https and plain http. Throws when
  // it cannot.
  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // Answers requests for `path` (any host, any query) with `response`; an
  // unknown path gets 404.
  void serve(std::string path, TestResponse response);
  void serve_html(std::string path, std::string html);
  void redirect(std::string path, std::string location, int status = 302);

  int port() const { return port_; }
  // "https://<host>:<port>"
  std::string origin(std::string_view host) const;
  // origin(host) + path
  std::string url(std::string_view host, std::string_view path) const;

  int http_port() const { return http_port_; }
  // "http://<host>:<http_port>" + path
  std::string http_url(std::string_view host, std::string_view path) const;

  const std::vector<ServedRequest>& requests() const { return requests_; }
  int hits(std::string_view host, std::string_view path) const;
  int hits_for_host(std::string_view host) const;

  GTlsCertificate* certificate() const { return certificate_; }

 private:
  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer data);
  static void answer(SoupServerMessage* message, const TestResponse& response);
  int listen(SoupServerListenOptions options);

  TempFolder folder_{"vibrel-e2e-tls"};
  GTlsCertificate* certificate_ = nullptr;
  SoupServer* server_ = nullptr;
  int port_ = 0;
  int http_port_ = 0;
  std::vector<guint> delayed_;  // timeouts of answers still held
  std::map<std::string, TestResponse, std::less<>> responses_;
  std::vector<ServedRequest> requests_;
};

// Makes `context` accept the server's certificate for each of `hosts`.
void trust_test_certificate(WebKitWebContext* context, const HttpsTestServer& server,
                            std::span<const std::string_view> hosts);

}  // namespace vibrel::e2e
