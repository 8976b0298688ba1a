#pragma once
// Makes the engine's processes resolve the test hosts to 127.0.0.1 by
// preloading a small resolver library into them (loopback_resolver.c). Call it
// before the first web view exists: the engine's processes take the
// environment they are started with, and are started only once per context.

namespace vibrel::e2e {

// Routes every name of kTestHosts. Safe to call more than once.
void route_test_hosts_to_loopback();

}  // namespace vibrel::e2e
