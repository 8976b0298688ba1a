#!/usr/bin/env bash
# Builds and runs every test: the unit tests, the real-engine tests (under Xvfb
# when there is no display), the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
if [ -n "${DISPLAY:-}" ]; then
  ctest --preset default -j "$jobs"
else
  # -noreset: the server must not reset (and refuse connections) each time
  # its last client leaves between two tests.
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" ctest --preset default -j "$jobs"
fi

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# libFuzzer targets, 30 s each on their seed corpora (tests/fuzz/README.md).
scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"

# Last, so that nothing else runs while the package is installed: the package
# installed and removed as a user would (needs root; the machine is left as it was).
if [ "$(id -u)" -eq 0 ]; then
  scripts/package-test.sh
else
  echo "Skipping the package installation test: it needs root."
fi
