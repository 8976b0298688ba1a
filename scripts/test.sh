#!/usr/bin/env bash
# Builds and runs every test: the unit tests and the real-engine tests (under
# Xvfb when there is no display), all of them again under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, each fuzz target for a short
# while, the Windows build's tests under Wine, vibrel.exe and the package each
# built twice from two folders (the two must agree byte for byte) and the package
# installed.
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

# The Windows build: cross-built with MinGW-w64, its tests run under Wine (the
# build tree's own prefix, made on first use). What needs the WebView2 SDK is
# left out when the SDK cannot be restored, and said so.
scripts/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
if [ -f build-windows/webview2-sdk-missing.txt ]; then
  echo "Windows tier: skipping everything that needs the WebView2 SDK, which could not be restored:"
  cat build-windows/webview2-sdk-missing.txt
fi
windows_status=0
# One test at a time: every test runs in the one prefix, whose Wine server,
# desktop and services its programs share, and programs of two tests started
# together have failed to make their windows.
ctest --preset windows || windows_status=$?
scripts/wine-run.sh --prefix build-windows/wine --stop
[ $windows_status -eq 0 ]
# vibrel.exe of this commit, the one above and one built again in a fresh
# clone at another place, must come out the same.
scripts/windows-reproducibility-test.sh

# The package of this commit, built here and again in a fresh clone at another
# place, must come out the same; the package test below reuses the first.
scripts/reproducibility-test.sh

# Last, so that nothing else runs while the package is installed: the package
# installed and removed as a user would (needs root; the machine is left as it was).
if [ "$(id -u)" -eq 0 ]; then
  scripts/package-test.sh
else
  echo "Skipping the package installation test: it needs root."
fi
