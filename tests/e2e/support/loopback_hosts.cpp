/*
 * Sets the two environment variables that child processes inherit: the comma-separated host list
 * and the library to preload.
 */
#include "loopback_hosts.h"

#include <glib.h>

#include <string>

#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

constexpr char kHostsVariable[] = "VIBREL_TEST_LOOPBACK_HOSTS";
constexpr char kPreloadVariable[] = "LD_PRELOAD";

}  // namespace

void route_test_hosts_to_loopback() {
  std::string hosts;
  for (std::string_view host : kTestHosts) {
    if (!hosts.empty()) hosts += ',';
    hosts += host;
  }
  g_setenv(kHostsVariable, hosts.c_str(), TRUE);

  std::string preload = VIBREL_LOOPBACK_RESOLVER;
  const char* current = g_getenv(kPreloadVariable);
  if (current && *current) {
    // Libraries already preloaded stay in front: "a.so" becomes "a.so:" plus the resolver. A
    // repeated call finds the resolver there and changes nothing.
    std::string existing = current;
    if (existing.find(preload) != std::string::npos) return;
    preload = existing + ":" + preload;
  }
  g_setenv(kPreloadVariable, preload.c_str(), TRUE);
}

}  // namespace vibrel::e2e
