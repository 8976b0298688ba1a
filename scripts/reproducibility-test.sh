#!/usr/bin/env bash
# Builds the package twice from the commit checked out here, at two places (of
# different lengths) with the same SOURCE_DATE_EPOCH, and checks that both
# give the same result: the installed files one for one, and the .deb byte
# for byte. The installed files must not name the folder they were built in,
# and the fatal diagnostic names its place within the tree.
#
# The first build is this checkout's own release build (build-release, the
# one scripts/package.sh makes, so the package test that follows reuses it);
# the compiler cache may serve it. The second is a fresh clone elsewhere,
# compiled afresh with the cache off, as a cache shared between folders would
# hand it the first one's objects and the two would agree for nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
git diff --quiet HEAD -- || {
  echo "reproducibility-test: the checkout has changes that are not committed; commit them first," \
    "as the second build is made from the commit" >&2
  exit 1
}
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
jobs=$(nproc)

fail() {
  echo "reproducibility-test: FAILED: $*" >&2
  exit 1
}

work="$repo/build-reproducibility"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# build <tree> <out>: the release preset's package from <tree>, its files
# installed into <out>/installed and the package unpacked into <out>/unpacked.
build() {
  local tree=$1 out=$2
  (
    cd "$tree"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" >/dev/null
    rm -f build-release/vibrel_*.deb
    DESTDIR="$out/installed" cmake --install build-release >/dev/null
    cpack --preset release >/dev/null
  )
  local packages=("$tree"/build-release/vibrel_*.deb)
  [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no package built in $tree"
  cp "${packages[0]}" "$out/"
  mkdir "$out/unpacked"
  dpkg-deb -x "${packages[0]}" "$out/unpacked"
}

first="$repo"
second="$work/second-place/of/another/length/vibrel"
mkdir -p "$work/first" "$work/second" "$(dirname "$second")"
echo "== building $commit at SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH in $first"
start=$SECONDS
build "$first" "$work/first"
echo "== and again in $second, compiled afresh"
git clone --quiet --no-local --no-checkout "$repo" "$second"
git -C "$second" checkout --quiet --detach "$commit"
CCACHE_DISABLE=1 build "$second" "$work/second"

# Name, type, mode, link target and content of every file, in one list per tree.
listing() {
  (cd "$1" && find . -printf '%p %y %m %l\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
for files in installed unpacked; do
  listing "$work/first/$files" >"$work/first.$files"
  listing "$work/second/$files" >"$work/second.$files"
  [ -s "$work/first.$files" ] && grep -q ' ./usr/bin/vibrel$' "$work/first.$files" ||
    fail "no /usr/bin/vibrel among the $files files"
  diff "$work/first.$files" "$work/second.$files" || fail "the $files files differ (above)"
  for out in first second; do
    tree_root=$first
    [ $out = second ] && tree_root=$second
    if grep -r -l -F "$tree_root/" "$work/$out/$files"; then
      fail "the $files files above name the folder they were built in"
    fi
  done
done
grep -a -q -F 'src/start_application.cpp' "$work/first/unpacked/usr/bin/vibrel" ||
  fail "the program does not name its source files within the tree"
deb_first=("$work"/first/vibrel_*.deb)
deb_second=("$work"/second/vibrel_*.deb)
cmp "${deb_first[0]}" "${deb_second[0]}" || fail "the two packages differ"
echo "reproducibility-test: passed: $(wc -l <"$work/first.installed") entries installed and" \
  "$(basename "${deb_first[0]}") ($(sha256sum "${deb_first[0]}" | cut -c1-16)…) identical" \
  "from both folders, in $((SECONDS - start)) s"
