/*
 * Runs an HTTPS server on the loopback address that answers by path from a table and records each
 * request, so that a test can steer what the program gets and wait for what it asks. The server
 * lives on its own thread and main context; the test's calls to open, close or adjust it are run
 * there and waited for. The table and the record are shared by both threads under one mutex, and
 * each new record wakes the waiting tests. Construction makes the certificates first, then fills
 * the table, then starts the thread, and listens at once only if asked to.
 */
#include "service_stand_in.h"

#include <libsoup/soup.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>

namespace vibrel::test {
namespace {

// The https default, since the tests' addresses name no port. Linux normally lets only privileged
// processes bind ports below 1024; a failure to bind makes open() throw.
constexpr guint16 kHttpsPort = 443;

// Runs openssl and waits for it, throwing with its error output if it fails. At least one
// argument, the subcommand, is needed, as the failure message names it.
void run_openssl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "openssl");
  std::vector<gchar*> argv;
  // These pointers lead into the strings of `arguments`, so the vector must not change from here
  // until the process has run.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* errors = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                    &errors, &status, &error)) {
    throw std::runtime_error(std::string("cannot run openssl: ") + error->message);
  }
  // A successful spawn only means that openssl ran; its exit status is checked apart.
  if (!g_spawn_check_wait_status(status, nullptr)) {
    throw std::runtime_error("openssl " + arguments[1] + " failed: " + (errors ? errors : ""));
  }
}

// A CA that lives as long as the test, and a server certificate it issued
// for the service's two names.
void make_certificates(const std::filesystem::path& folder) {
  auto file = [&](const char* name) { return (folder / name).string(); };
  // Without -nodes openssl would ask for a passphrase to encrypt the key, and the test would hang
  // or fail.
  const std::vector<std::string> new_key = {"-newkey", "ec", "-pkeyopt",
                                            "ec_paramgen_curve:prime256v1", "-nodes"};
  std::vector<std::string> ca = {"req",     "-x509",
                                 "-days",   "2",
                                 "-subj",   "/CN=Vibrel test CA",
                                 "-addext", "basicConstraints=critical,CA:TRUE",
                                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"};
  ca.insert(ca.end(), new_key.begin(), new_key.end());
  ca.insert(ca.end(), {"-keyout", file("ca.key"), "-out", file("ca.pem")});
  run_openssl(ca);

  std::vector<std::string> request = {"req", "-subj", "/CN=" + std::string(kStandInHost)};
  request.insert(request.end(), new_key.begin(), new_key.end());
  request.insert(request.end(), {"-keyout", file("key.pem"), "-out", file("server.csr")});
  run_openssl(request);

  // The temporary stream is closed at the end of this statement, so the file is complete before
  // openssl reads it below.
  std::ofstream(folder / "server.ext")
      << "basicConstraints=CA:FALSE\n"
      << "extendedKeyUsage=serverAuth\n"
      << "subjectAltName=DNS:" << kStandInHost << ",DNS:" << kStandInWwwHost
      << ",DNS:" << kStandInFrameHost << "\n";
  run_openssl({"x509", "-req", "-days", "2", "-in", file("server.csr"), "-CA", file("ca.pem"),
               "-CAkey", file("ca.key"), "-CAcreateserial", "-extfile", file("server.ext"), "-out",
               file("cert.pem")});
}

}  // namespace

// The soup server and the loop it runs on, on a thread of their own.
struct ServiceStandIn::Server {
  ServiceStandIn& owner;
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GTlsCertificate* certificate = nullptr;
  SoupServer* soup = nullptr;  // while listening
  // While listening with held-back handshakes: it takes the connections and
  // hands them to `soup` late.
  GSocketService* late_handshakes = nullptr;
  // Zero lets soup listen by itself; open() makes that choice, so going from zero to a delay takes
  // effect at the next open. With held-back handshakes already on, a new value applies to the next
  // connection.
  std::chrono::milliseconds handshake_delay{0};
  std::thread thread;

  Server(ServiceStandIn& owner, const std::filesystem::path& cert, const std::filesystem::path& key)
      : owner(owner) {
    g_autoptr(GError) error = nullptr;
    // Loaded before the thread starts: an exception thrown with the thread running would destroy a
    // joinable std::thread and end the process.
    certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
    if (!certificate) {
      throw std::runtime_error(std::string("cannot load the stand-in's certificate: ") +
                               error->message);
    }
    thread = std::thread([this] {
      // Soup and the socket service attach their sources to the thread's default context, so
      // open() must run on this thread for its connections to be served by this loop.
      g_main_context_push_thread_default(context);
      g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
  }

  ~Server() {
    // Closing goes first, while the loop still runs. Its return also proves that the loop has
    // started; a quit sent before that would be lost and join() would wait for ever.
    run([this] { close(); });
    g_main_loop_quit(loop);
    thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    g_object_unref(certificate);
  }

  // Runs `fn` on the server's thread and waits for it; rethrows what it threw.
  void run(std::function<void()> fn) {
    // The task catches what `fn` throws, so no exception passes through GLib's C code. It stays on
    // this stack frame, which is sound because get() below blocks until it has run.
    std::packaged_task<void()> task(std::move(fn));
    auto done = task.get_future();
    g_main_context_invoke(
        context,
        [](gpointer data) -> gboolean {
          (*static_cast<std::packaged_task<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        &task);
    done.get();
  }

  void open() {
    // Opening twice is harmless: the second call changes nothing.
    if (soup) return;
    soup = soup_server_new("tls-certificate", certificate, nullptr);
    // A null path makes this the handler for all paths.
    soup_server_add_handler(soup, nullptr, on_request, this, nullptr);
    g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, kHttpsPort);
    g_autoptr(GError) error = nullptr;
    bool listening = false;
    if (handshake_delay.count() > 0) {
      late_handshakes = g_socket_service_new();
      listening = g_socket_listener_add_address(G_SOCKET_LISTENER(late_handshakes), address,
                                                G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                                nullptr, nullptr, &error);
      g_signal_connect(late_handshakes, "incoming", G_CALLBACK(on_incoming), this);
    } else {
      listening = soup_server_listen(soup, address, SOUP_SERVER_LISTEN_HTTPS, &error);
    }
    if (!listening) {
      std::string reason = error->message;
      // Puts `soup` back to null, so listening() tells the truth and a later start() can try
      // again.
      close();
      throw std::runtime_error("the stand-in cannot listen on 127.0.0.1:443: " + reason);
    }
  }

  void close() {
    if (late_handshakes) {
      g_socket_service_stop(late_handshakes);
      // Stopping the service only ends accepting; closing the listener frees the port for the next
      // open.
      g_socket_listener_close(G_SOCKET_LISTENER(late_handshakes));
      g_clear_object(&late_handshakes);
    }
    if (!soup) return;
    soup_server_disconnect(soup);
    g_clear_object(&soup);
  }

  // A new connection: its TLS greeting has arrived (or is on its way); the
  // server's answer to it leaves only after the handshake delay.
  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                              gpointer data) {
    auto* self = static_cast<Server*>(data);
    struct Held {
      Server* server;
      GSocketConnection* connection;
    };
    GSource* timer = g_timeout_source_new(static_cast<guint>(self->handshake_delay.count()));
    // The extra reference keeps the connection open while it waits. The destroy function gives it
    // back and frees `Held`, whether the timer fired or was removed before.
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          auto* held = static_cast<Held*>(data);
          held->server->accept_late(held->connection);
          return G_SOURCE_REMOVE;
        },
        new Held{self, G_SOCKET_CONNECTION(g_object_ref(connection))},
        [](gpointer data) {
          auto* held = static_cast<Held*>(data);
          g_object_unref(held->connection);
          delete held;
        });
    // Attached to this context explicitly, as g_timeout_add() would use the default one, which
    // this thread does not run.
    g_source_attach(timer, self->context);
    g_source_unref(timer);
    return TRUE;
  }

  void accept_late(GSocketConnection* connection) {
    if (!soup) return;  // stopped meanwhile: the connection closes with its last reference
    g_autoptr(GError) error = nullptr;
    g_autoptr(GIOStream) tls =
        g_tls_server_connection_new(G_IO_STREAM(connection), certificate, &error);
    // Soup gets a bare stream here and cannot find out the addresses itself, so they are passed
    // along.
    g_autoptr(GSocketAddress) local = g_socket_connection_get_local_address(connection, nullptr);
    g_autoptr(GSocketAddress) remote = g_socket_connection_get_remote_address(connection, nullptr);
    if (!tls || !soup_server_accept_iostream(soup, tls, local, remote, &error)) {
      g_printerr("service stand-in: a connection was dropped: %s\n",
                 error ? error->message : "unknown error");
    }
  }

  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer data) {
    auto* self = static_cast<Server*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    const char* host = uri ? g_uri_get_host(uri) : nullptr;
    const char* cookie =
        soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
    std::string path_text = path ? path : "";
    // Recorded before the lookup, so paths that get a 404 count as well: tests wait for "/ready"
    // or "/loop-done" without serving them. The path comes without its query.
    self->owner.record(StandInRequest{host ? host : "", path_text, cookie ? cookie : ""});

    StandInResponse response;
    if (!self->owner.find_response(path_text, response)) {
      soup_server_message_set_status(message, 404, nullptr);
      soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "not found", 9);
      return;
    }
    soup_server_message_set_status(message, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers) {
      // Appending, not replacing, lets a response carry the same header twice.
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // The body is copied because `response` ends with this function, while soup sends later.
    soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
    if (response.delay.count() > 0) {
      // Holds the answer back without blocking the thread, so other requests are served meanwhile.
      // The timer keeps its own reference to the message until it resumes it.
      soup_server_message_pause(message);
      GSource* timer = g_timeout_source_new(static_cast<guint>(response.delay.count()));
      g_source_set_callback(
          timer,
          [](gpointer held) -> gboolean {
            soup_server_message_unpause(SOUP_SERVER_MESSAGE(held));
            return G_SOURCE_REMOVE;
          },
          g_object_ref(message), g_object_unref);
      g_source_attach(timer, self->context);
      g_source_unref(timer);
    }
  }
};

ServiceStandIn::ServiceStandIn(Listening listening) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vibrel-stand-in-XXXXXX").string();
  // mkdtemp() writes the name it chose over the X's in `pattern`.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the stand-in's folder");
  folder_ = pattern;
  try {
    make_certificates(folder_);
    ca_certificate_ = folder_ / "ca.pem";
    StandInResponse dashboard;
    dashboard.headers.emplace_back(
        "Set-Cookie", std::string(kLoginCookie) + "; Max-Age=86400; Path=/; Secure; HttpOnly");
    dashboard.body = default_dashboard();
    serve(std::string(kDashboardPath), std::move(dashboard));
    StandInResponse shown;
    shown.status = 204;
    serve(std::string(kDashboardShownPath), std::move(shown));
    server_ = std::make_unique<Server>(*this, folder_ / "cert.pem", folder_ / "key.pem");
    if (listening == Listening::Now) start();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the same clean-up is done here, the
    // server first.
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

ServiceStandIn::~ServiceStandIn() {
  // Ends the server's thread before the mutex, table and record it uses are destroyed.
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Throws in the caller's thread if the port cannot be bound.
void ServiceStandIn::start() {
  server_->run([this] { server_->open(); });
}

// The thread, the responses and the recorded requests remain, so start() can follow and hits go on
// counting from where they were.
void ServiceStandIn::stop() {
  server_->run([this] { server_->close(); });
}

void ServiceStandIn::delay_handshakes(std::chrono::milliseconds delay) {
  // Set on the server's thread, which also reads it, so no lock is needed.
  server_->run([&] { server_->handshake_delay = delay; });
}

bool ServiceStandIn::listening() const {
  bool open = false;
  server_->run([&] { open = server_->soup != nullptr; });
  return open;
}

// May be called while the server runs: the next request for the path gets the new response, one
// already being answered keeps its copy.
void ServiceStandIn::serve(std::string path, StandInResponse response) {
  std::lock_guard lock(mutex_);
  responses_.insert_or_assign(std::move(path), std::move(response));
}

// Replaces the whole response, headers included: serving the dashboard's path this way drops the
// login cookie the constructor set up.
void ServiceStandIn::serve_html(std::string path, std::string html) {
  StandInResponse response;
  response.body = std::move(html);
  serve(std::move(path), std::move(response));
}

std::vector<StandInRequest> ServiceStandIn::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int ServiceStandIn::hits(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const auto& r) { return r.path == path; }));
}

// Counts from the start of the record, not from this call: after one hit, waiting for 1 returns at
// once, and waiting for another takes hits(path) + 1. False means the count was still short at the
// timeout.
bool ServiceStandIn::wait_for_hits(std::string_view path, int count,
                                   std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return request_seen_.wait_for(lock, timeout, [&] {
    return std::count_if(requests_.begin(), requests_.end(),
                         [&](const auto& r) { return r.path == path; }) >= count;
  });
}

std::string ServiceStandIn::default_dashboard() {
  // Room for "#", six hex digits and the ending null; 0x0000ff gives "#0000ff".
  char colour[8];
  snprintf(colour, sizeof colour, "#%06x", kDashboardColour);
  return std::string("<!doctype html><html><head><title>Vibrel test dashboard</title></head>") +
         "<body style=\"margin:0;background:" + colour + ";height:100vh\"><script>" +
         "addEventListener('load', () => requestAnimationFrame(() => fetch('" +
         std::string(kDashboardShownPath) + "')));</script></body></html>";
}

void ServiceStandIn::record(StandInRequest request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  // Notified after the lock is released, so a woken test need not wait for it; all are woken, as
  // they may wait for different paths.
  request_seen_.notify_all();
}

bool ServiceStandIn::find_response(std::string_view path, StandInResponse& response) const {
  std::lock_guard lock(mutex_);
  auto found = responses_.find(path);
  if (found == responses_.end()) return false;
  // Copied under the lock, so a later serve() cannot change the answer in use. When nothing is
  // found, `response` is left as it was.
  response = found->second;
  return true;
}

}  // namespace vibrel::test
