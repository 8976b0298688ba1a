#!/usr/bin/env bash
# Vibrel's start-up and memory against a bare engine program, side by side,
# and its memory over a long session:
#
#   bench/startup/run.sh [--rounds N] [--delay MS] [--no-ephemeral] [--returning] [--processes]
#                        [--vibrel PATH]
#   bench/startup/run.sh soak [--navigations N]
#
# Installs and builds what it needs, then runs startup_probe (startup_probe.cpp) or
# soak_probe (soak_probe.cpp) on a display of its own, with a session bus of
# its own, in a network namespace of its own (so the service stand-in's port
# 443 is nobody else's). Needs root. Set VIBREL_BUILD_DIR to use a build tree
# of the default preset as it is, without building.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIBREL_BUILD_DIR:-$root/build}
probe=startup_probe
if [ "${1:-}" = soak ]; then
  probe=soak_probe
  shift
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "bench/startup/run.sh: needs root (network and mount namespaces)" >&2
  exit 2
fi

if [ -z "${VIBREL_BUILD_DIR:-}" ]; then
  "$root/scripts/install-deps.sh"
  (cd "$root" && cmake --preset default >/dev/null &&
    cmake --build --preset default --target vibrel "$probe" >/dev/null)
fi

# The resolver ignores names' IPv4 addresses on a machine whose only IPv4
# address is 127.0.0.1 (AI_ADDRCONFIG); a second loopback address is enough.
exec unshare --net -- sh -c 'ip link set lo up && ip addr add 127.0.0.2/8 dev lo &&
  exec dbus-run-session -- xvfb-run -a \
  -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "$@"' sh "$build/bench/startup/$probe" "$@"
