// Preloaded into the engine's processes by the real-engine tests: host names
// listed in VIBREL_TEST_LOOPBACK_HOSTS (comma-separated) resolve to 127.0.0.1,
// so pages of the service and of other sites come from the in-process test
// server. Every other name goes to the C library as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>

typedef int (*GetAddrInfo)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

static const char kHostsVariable[] = "VIBREL_TEST_LOOPBACK_HOSTS";
static const char kLoopback[] = "127.0.0.1";

static int is_listed(const char* node) {
  const char* list = getenv(kHostsVariable);
  if (!list || !node) return 0;
  size_t length = strlen(node);
  while (*list) {
    const char* end = strchr(list, ',');
    size_t item = end ? (size_t)(end - list) : strlen(list);
    if (item == length && strncasecmp(list, node, length) == 0) return 1;
    if (!end) break;
    list = end + 1;
  }
  return 0;
}

static GetAddrInfo real_getaddrinfo(void) {
  static GetAddrInfo real;
  GetAddrInfo found = __atomic_load_n(&real, __ATOMIC_ACQUIRE);
  if (!found) {
    found = (GetAddrInfo)dlsym(RTLD_NEXT, "getaddrinfo");
    __atomic_store_n(&real, found, __ATOMIC_RELEASE);
  }
  return found;
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                struct addrinfo** result) {
  GetAddrInfo real = real_getaddrinfo();
  if (!real) return EAI_SYSTEM;
  if (!is_listed(node)) return real(node, service, hints, result);
  struct addrinfo loopback;
  memset(&loopback, 0, sizeof loopback);
  if (hints) loopback = *hints;
  loopback.ai_family = AF_INET;
  loopback.ai_flags = (loopback.ai_flags & ~AI_ADDRCONFIG) | AI_NUMERICHOST;
  return real(kLoopback, service, &loopback, result);
}
