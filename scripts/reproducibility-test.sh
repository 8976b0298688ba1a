#!/usr/bin/env bash
# Builds the package twice from the commit checked out here, in two clones at
# different places (of different lengths) with the same SOURCE_DATE_EPOCH, and
# checks that both give the same result: the installed files one for one, and
# the .deb byte for byte. The installed files must not name the folder they
# were built in, and the fatal diagnostic names its place within the tree.
#
# The compiler cache may serve the first build (its objects were compiled in
# some other folder, or are compiled here); the second is compiled afresh with
# the cache off, as a cache shared between folders would hand it the first
# one's objects and the two would agree for nothing. The clones live in the
# checkout's build-reproducibility/, where the cache finds its earlier work.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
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

# build <folder>: the release preset's package from a fresh clone in <folder>.
# Runs in a subshell of its own, so CCACHE_DISABLE can be given for one build.
build() (
  local tree=$1
  mkdir -p "$(dirname "$tree")"
  git clone --quiet --no-local --no-checkout "$repo" "$tree"
  git -C "$tree" checkout --quiet --detach "$commit"
  (
    cd "$tree"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" >/dev/null
    DESTDIR="$tree/installed" cmake --install build-release >/dev/null
    cpack --preset release >/dev/null
  )
  local packages=("$tree"/build-release/vibrel_*.deb)
  [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no package built in $tree"
  mkdir "$tree/unpacked"
  dpkg-deb -x "${packages[0]}" "$tree/unpacked"
)

first="$work/a/vibrel"
second="$work/second-place/of/another/length/vibrel"
echo "== building $commit at SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH in $first"
start=$SECONDS
build "$first"
echo "== and again in $second, compiled afresh"
CCACHE_DISABLE=1 build "$second"

# Name, type, mode, link target and content of every file, in one list per tree.
listing() {
  (cd "$1" && find . -printf '%p %y %m %l\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
for tree in installed unpacked; do
  listing "$first/$tree" >"$work/first.$tree"
  listing "$second/$tree" >"$work/second.$tree"
  [ -s "$work/first.$tree" ] && grep -q ' ./usr/bin/vibrel$' "$work/first.$tree" ||
    fail "no /usr/bin/vibrel among the $tree files"
  diff "$work/first.$tree" "$work/second.$tree" || fail "the $tree files differ (above)"
  for tree_root in "$first" "$second"; do
    if grep -r -l -F "$tree_root" "$tree_root/$tree"; then
      fail "the $tree files above name the folder they were built in"
    fi
  done
done
grep -a -q -F 'src/start_application.cpp' "$first/unpacked/usr/bin/vibrel" ||
  fail "the program does not name its source files within the tree"
deb_first=("$first"/build-release/vibrel_*.deb)
deb_second=("$second"/build-release/vibrel_*.deb)
cmp "${deb_first[0]}" "${deb_second[0]}" || fail "the two packages differ"
echo "reproducibility-test: passed: $(wc -l <"$work/first.installed") entries installed and" \
  "$(basename "${deb_first[0]}") ($(sha256sum "${deb_first[0]}" | cut -c1-16)…) identical" \
  "from both folders, in $((SECONDS - start)) s"
