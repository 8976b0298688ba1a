#!/usr/bin/env bash
# Builds and runs every test: the unit tests and the real-engine tests (under
# Xvfb when there is no display), the unit tests again under AddressSanitizer,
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

# The sanitized build holds the real program and the real-engine tests too; they
# run under the sanitizers by hand (ctest_with_display --preset asan -L engine)
# until the engine's own leaks are told apart from ours in the suppressions.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest_with_display --preset asan -L unit -j "$jobs"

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
