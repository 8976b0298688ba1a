#!/usr/bin/env bash
# Builds vibrel.exe twice from the commit checked out here, at two places (of
# different lengths) with the same SOURCE_DATE_EPOCH, and checks that the two
# are the same byte for byte, that neither names the folder it was built in,
# and that the fatal diagnostic names its place within the tree.
#
# The first is this checkout's own Windows build (build-windows, the one the
# Windows tests ran from; brought up to date here, which costs nothing when it
# is); the compiler cache may serve it. The second is a fresh clone elsewhere,
# compiled afresh with the cache off, as a cache shared between folders would
# hand it the first one's objects and the two would agree for nothing. Only
# the vibrel target is built there: the tests do not go into the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
git diff --quiet HEAD -- || {
  echo "windows-reproducibility-test: the checkout has changes that are not committed; commit them first," \
    "as the second build is made from the commit" >&2
  exit 1
}
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
jobs=$(nproc)
exe=build-windows/src/platform/win32/vibrel.exe

fail() {
  echo "windows-reproducibility-test: FAILED: $*" >&2
  exit 1
}

work="$repo/build-windows-reproducibility"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# build <tree>: the windows preset's vibrel.exe in <tree>.
build() {
  (
    cd "$1"
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target vibrel -j "$jobs" >/dev/null
  )
  [ -f "$1/$exe" ] || fail "no vibrel.exe built in $1"
}

first="$repo"
second="$work/second-place/of/another/length/vibrel"
mkdir -p "$(dirname "$second")"
echo "== building vibrel.exe of $commit at SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH in $first"
start=$SECONDS
build "$first"
echo "== and again in $second, compiled afresh"
git clone --quiet --no-local --no-checkout "$repo" "$second"
git -C "$second" checkout --quiet --detach "$commit"
CCACHE_DISABLE=1 build "$second"

for tree in "$first" "$second"; do
  if grep -a -q -F "$tree/" "$tree/$exe"; then
    fail "$tree/$exe names the folder it was built in: $(grep -a -o -F "$tree/" "$tree/$exe" | head -1)"
  fi
done
grep -a -q -F 'src/start_application.cpp' "$first/$exe" ||
  fail "vibrel.exe does not name its source files within the tree"
if ! cmp "$first/$exe" "$second/$exe"; then
  cmp -l "$first/$exe" "$second/$exe" | head >&2 || true
  diff <(x86_64-w64-mingw32-objdump -p "$first/$exe") <(x86_64-w64-mingw32-objdump -p "$second/$exe") >&2 || true
  fail "the two builds of vibrel.exe differ (above: the first differing bytes and headers)"
fi
echo "windows-reproducibility-test: passed: vibrel.exe ($(stat -c %s "$first/$exe") bytes," \
  "$(sha256sum "$first/$exe" | cut -c1-16)…) identical from both folders, in $((SECONDS - start)) s"
