#pragma once
// A stand-in for the Vibrel service, for tests that run the real `vibrel`
// executable: an https server on 127.0.0.1 port 443 whose certificate names
// myvibrel.com, www.myvibrel.com and frame.test and is issued by a throw-away
// test CA (made with the openssl command when the stand-in is built).
//
// The program itself is not told anything: StandInProgram (stand_in_program.h)
// starts it in a private mount namespace whose /etc/hosts sends the service's
// names to 127.0.0.1 and whose system CA bundle also holds the test CA, so the
// program reaches https://myvibrel.com/dashboard exactly as it would the real
// service.
//
// The server runs on a thread of its own, so a test may block (waiting for an
// X window, sleeping) while the program talks to it. Every member may be called
// from the test's thread.
//
// Port 443 is machine-wide: a test using this must carry the CTest resource
// lock "vibrel_service_port" (vibrel_service_test in CMakeLists.txt does).
//
//   ServiceStandIn service;                       // listening, dashboard served
//   StandInProgram program(service);              // the real program
//   ASSERT_TRUE(service.wait_for_hits(kDashboardShownPath, 1, 90s));

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vibrel::test {

inline constexpr std::string_view kStandInHost = "myvibrel.com";
inline constexpr std::string_view kStandInWwwHost = "www.myvibrel.com";
// Another site, as the dashboard embeds widgets of other sites in iframes.
inline constexpr std::string_view kStandInFrameHost = "frame.test";
inline constexpr std::string_view kDashboardPath = "/dashboard";
// The default dashboard asks for this once it has loaded and is painted.
inline constexpr std::string_view kDashboardShownPath = "/dashboard/shown";
// The default dashboard's answer sets this persistent cookie: a login.
inline constexpr std::string_view kLoginCookie = "vibrel_session=signed-in";

struct StandInResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The answer is held back this long (the connection stays open meanwhile).
  std::chrono::milliseconds delay{0};
};

// One request the stand-in answered (or is about to).
struct StandInRequest {
  std::string host;  // from the request's address, without the port
  std::string path;
  std::string cookie;  // the Cookie header, empty when none was sent
};

enum class Listening { Now, Later };

class ServiceStandIn {
 public:
  // Makes the test CA and the certificate and serves a plain dashboard page
  // at /dashboard; listens on 127.0.0.1:443 unless told to wait for start().
  // Throws when any of that fails.
  explicit ServiceStandIn(Listening listening = Listening::Now);
  ~ServiceStandIn();
  ServiceStandIn(const ServiceStandIn&) = delete;
  ServiceStandIn& operator=(const ServiceStandIn&) = delete;

  // Starting a running stand-in or stopping a stopped one does nothing.
  // stop() closes the listening socket and every open connection, so the
  // service is "down" (connection refused) until the next start().
  void start();
  void stop();
  bool listening() const;

  // Holds back the answer to each new connection's TLS greeting this long, as
  // a distant server would: takes effect at the next start().
  void delay_handshakes(std::chrono::milliseconds delay);

  // Answers `path` (any host, any query) with `response` from now on; an
  // unknown path gets 404.
  void serve(std::string path, StandInResponse response);
  void serve_html(std::string path, std::string html);

  // The PEM file of the test CA: what a trust store must hold to trust the
  // stand-in.
  const std::filesystem::path& ca_certificate() const { return ca_certificate_; }

  std::vector<StandInRequest> requests() const;
  int hits(std::string_view path) const;
  // True once `path` has been requested at least `count` times in all.
  bool wait_for_hits(std::string_view path, int count, std::chrono::milliseconds timeout) const;

  // The dashboard page served by default (with the login cookie): a
  // full-window block of kDashboardColour titled "Vibrel test dashboard", which
  // requests kDashboardShownPath (answered 204) once it is painted.
  static std::string default_dashboard();
  static constexpr unsigned kDashboardColour = 0x2e7d32;  // 0xRRGGBB

 private:
  struct Server;
  friend struct Server;

  void record(StandInRequest request);
  bool find_response(std::string_view path, StandInResponse& response) const;

  std::filesystem::path folder_;
  std::filesystem::path ca_certificate_;
  std::unique_ptr<Server> server_;

  mutable std::mutex mutex_;
  mutable std::condition_variable request_seen_;
  std::map<std::string, StandInResponse, std::less<>> responses_;
  std::vector<StandInRequest> requests_;
};

}  // namespace vibrel::test
