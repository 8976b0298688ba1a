#!/usr/bin/env bash
# Builds and runs every test: the unit tests and the real-engine tests (under
# Xvfb when there is no display), all of them again under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# short while.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# ctest with a display: the one there is, else an Xvfb of its own.
ctest_with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    ctest "$@"
  else
    # -noreset: the server must not reset (and refuse connections) each time
    # its last client leaves between two tests.
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" ctest "$@"
  fi
}

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest_with_display --preset default -j "$jobs"

# Everything again under the sanitizers: the unit tests, and the real-engine
# and real-program tests with the GTK backend sanitized (the engine's own
# processes are not; what the libraries under us leak is set apart in
# tests/sanitizer/lsan.supp).
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest_with_display --preset asan -j "$jobs"

# libFuzzer targets, a short run of each from the inputs kept in
# tests/fuzz/corpus (how to run longer: tests/fuzz/README.md).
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
