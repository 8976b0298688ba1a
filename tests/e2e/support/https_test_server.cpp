/*
 * Serves the table of canned responses over https and http from one SoupServer on the main loop.
 * Construction makes a certificate in the temporary folder, loads it, and then listens once per
 * scheme, so both ports share the handler and the table. Tests fill the table with serve or its
 * wrappers; on_request records a request before looking up its path, so requests answered with 404
 * count as hits too. A response with a delay is paused and finished later by a timer, through the
 * same answer function as an immediate one.
 */
#include "https_test_server.h"

#include <algorithm>
#include <stdexcept>

#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

// A short-lived P-256 certificate naming every test host.
void make_certificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
  // The first host gets the extension name and later ones a comma, so hosts a and b give
  // "subjectAltName=DNS:a,DNS:b".
  std::string names;
  for (std::string_view host : kTestHosts) {
    names += names.empty() ? "subjectAltName=" : ",";
    names += "DNS:";
    names += host;
  }
  std::string subject = "/CN=" + std::string(kServiceHost);
  // argv stores bare pointers into these strings, so they must live until the spawn call returns.
  std::string key_out = key.string();
  std::string cert_out = cert.string();
  const gchar* argv[] = {"openssl",
                         "req",
                         "-x509",
                         "-newkey",
                         "ec",
                         "-pkeyopt",
                         "ec_paramgen_curve:prime256v1",
                         "-nodes",
                         "-days",
                         "2",
                         "-subj",
                         subject.c_str(),
                         "-addext",
                         names.c_str(),
                         "-keyout",
                         key_out.c_str(),
                         "-out",
                         cert_out.c_str(),
                         nullptr};
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* errors = nullptr;
  gint status = 0;
  // Blocks until openssl exits. Its stderr is captured for the exception text below.
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, nullptr, &errors, &status, &error)) {
    throw std::runtime_error(std::string("cannot run openssl: ") + error->message);
  }
  // The spawn can succeed while openssl itself fails, so the exit status is checked separately.
  if (!g_spawn_check_wait_status(status, nullptr)) {
    throw std::runtime_error(std::string("openssl failed: ") + (errors ? errors : ""));
  }
}

}  // namespace

// The order matters: listening for https needs the certificate already set on the server, and
// loading that needs both files written.
HttpsTestServer::HttpsTestServer() {
  auto cert = folder_.path() / "cert.pem";
  auto key = folder_.path() / "key.pem";
  make_certificate(cert, key);

  g_autoptr(GError) error = nullptr;
  certificate_ = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
  if (!certificate_) {
    throw std::runtime_error(std::string("cannot load the test certificate: ") + error->message);
  }
  server_ = soup_server_new("tls-certificate", certificate_, nullptr);
  // A null path registers the default handler, which gets every path. It holds a raw pointer to
  // this object, which therefore must not move.
  soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
  port_ = listen(SOUP_SERVER_LISTEN_HTTPS);
  http_port_ = listen(SoupServerListenOptions(0));
}

HttpsTestServer::~HttpsTestServer() {
  // Timers go first, because their callbacks use this object and its messages. Removing one also
  // runs its destroy function, which frees the held answer.
  for (guint source : delayed_) g_source_remove(source);
  soup_server_disconnect(server_);
  g_object_unref(server_);
  g_object_unref(certificate_);
}

// Port 0 lets the system choose a free port, so the number has to be read back from the server's
// addresses. On the second call the list holds the https address as well as the http one, and the
// scheme tells them apart.
int HttpsTestServer::listen(SoupServerListenOptions options) {
  g_autoptr(GError) error = nullptr;
  if (!soup_server_listen_local(
          server_, 0, static_cast<SoupServerListenOptions>(options | SOUP_SERVER_LISTEN_IPV4_ONLY),
          &error)) {
    throw std::runtime_error(std::string("the test server cannot listen: ") + error->message);
  }
  const char* scheme = (options & SOUP_SERVER_LISTEN_HTTPS) ? "https" : "http";
  int port = 0;
  GSList* uris = soup_server_get_uris(server_);
  for (GSList* item = uris; item; item = item->next) {
    auto* uri = static_cast<GUri*>(item->data);
    if (g_str_equal(g_uri_get_scheme(uri), scheme)) port = g_uri_get_port(uri);
  }
  // The caller owns both the list and its addresses.
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port <= 0)
    throw std::runtime_error(std::string("the test server has no ") + scheme + " port");
  return port;
}

void HttpsTestServer::serve(std::string path, TestResponse response) {
  // Serving a path again replaces its earlier response, so a test can change a page between loads.
  responses_.insert_or_assign(std::move(path), std::move(response));
}

void HttpsTestServer::serve_html(std::string path, std::string html) {
  TestResponse response;
  response.body = std::move(html);
  serve(std::move(path), std::move(response));
}

void HttpsTestServer::redirect(std::string path, std::string location, int status) {
  TestResponse response;
  response.status = status;
  response.content_type = "text/plain";
  response.headers.emplace_back("Location", std::move(location));
  serve(std::move(path), std::move(response));
}

std::string HttpsTestServer::origin(std::string_view host) const {
  return "https://" + std::string(host) + ":" + std::to_string(port_);
}

std::string HttpsTestServer::url(std::string_view host, std::string_view path) const {
  return origin(host) + std::string(path);
}

std::string HttpsTestServer::http_url(std::string_view host, std::string_view path) const {
  return "http://" + std::string(host) + ":" + std::to_string(http_port_) + std::string(path);
}

// Counts https and http requests together; host and path must match exactly.
int HttpsTestServer::hits(std::string_view host, std::string_view path) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) {
    return r.host == host && r.path == path;
  }));
}

int HttpsTestServer::hits_for_host(std::string_view host) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const auto& r) { return r.host == host; }));
}

void HttpsTestServer::on_request(SoupServer*, SoupServerMessage* message, const char* path,
                                 GHashTable*, gpointer data) {
  auto* self = static_cast<HttpsTestServer*>(data);
  GUri* uri = soup_server_message_get_uri(message);
  const char* scheme = uri ? g_uri_get_scheme(uri) : nullptr;
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  const char* language = soup_message_headers_get_one(
      soup_server_message_get_request_headers(message), "Accept-Language");
  self->requests_.push_back(ServedRequest{scheme ? scheme : "", host ? host : "", path ? path : "",
                                          language ? language : ""});

  // The key is the path alone, so every host shares an entry. The map's transparent comparison
  // allows the lookup without building a string.
  auto found = self->responses_.find(std::string_view(path ? path : ""));
  if (found == self->responses_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    // The literal outlives the message, so it needs no copy; 9 is its length.
    soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "not found", 9);
    return;
  }
  if (found->second.delay.count() <= 0) {
    answer(message, found->second);
    return;
  }
  // What a delayed answer needs once its timer fires. The response is a copy, so replacing the
  // table entry meanwhile does not affect it.
  struct Held {
    HttpsTestServer* server;
    SoupServerMessage* message;
    TestResponse response;
    guint source = 0;
  };
  // The extra reference keeps the message valid until the timer's destroy function drops it.
  auto* held = new Held{self, SOUP_SERVER_MESSAGE(g_object_ref(message)), found->second};
  // Without the pause, libsoup would send the message as soon as this handler returned.
  soup_server_message_pause(message);
  // The id is stored after the timer is made, which is early enough because the callback runs on
  // this same loop and cannot start before this function returns.
  held->source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(found->second.delay.count()),
      [](gpointer data) -> gboolean {
        auto* held = static_cast<Held*>(data);
        // Forgets the id before the timer ends, so the destructor does not remove a source that no
        // longer exists.
        std::erase(held->server->delayed_, held->source);
        answer(held->message, held->response);
        soup_server_message_unpause(held->message);
        return G_SOURCE_REMOVE;
      },
      held,
      [](gpointer data) {
        // Runs whether the timer fired or the destructor removed it, so the cleanup is kept here
        // and not in the callback.
        auto* held = static_cast<Held*>(data);
        g_object_unref(held->message);
        delete held;
      });
  self->delayed_.push_back(held->source);
}

void HttpsTestServer::answer(SoupServerMessage* message, const TestResponse& response) {
  soup_server_message_set_status(message, response.status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Appending keeps repeated names, so a response can carry several headers of the same name.
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The body is copied because a held response is deleted, and a table entry may be replaced,
  // before the bytes are sent.
  soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY,
                                   response.body.data(), response.body.size());
}

void trust_test_certificate(WebKitWebContext* context, const HttpsTestServer& server,
                            std::span<const std::string_view> hosts) {
  for (std::string_view host : hosts) {
    // The string supplies the terminating null that a string_view does not promise.
    std::string name(host);
    webkit_web_context_allow_tls_certificate_for_host(context, server.certificate(), name.c_str());
  }
}

}  // namespace vibrel::e2e
