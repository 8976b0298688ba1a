#!/usr/bin/env bash
# fetch-windows-sources.sh DIR
# Puts the source of the libraries the Windows build compiles itself (Brotli's
# decoder, ICU's common library) into DIR, as Debian's original tarballs. They
# come from the same Debian archive the machine installs its packages from:
# the source entry is made from the machine's own package sources, and apt
# checks every file against the archive's signed index. Needs no root; its
# package lists live in DIR.
set -euo pipefail
dest=${1:?usage: fetch-windows-sources.sh DIR}
tarballs=(brotli_1.0.9.orig.tar.gz icu_72.1.orig.tar.gz)

missing=0
for t in "${tarballs[@]}"; do [ -f "$dest/$t" ] || missing=1; done
[ $missing -eq 0 ] && exit 0

mkdir -p "$dest/apt/lists/partial" "$dest/apt/cache/archives/partial"
# The first Debian entry of the machine's sources, as a source entry.
source_entry=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  source_entry=$(awk '
    BEGIN { RS = ""; FS = "\n" }
    {
      types = uris = suites = comps = keyring = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^[ \t]*#/) continue
        split($i, kv, /:[ \t]*/)
        if (kv[1] == "Types") types = kv[2]
        else if (kv[1] == "URIs") { sub(/^URIs:[ \t]*/, "", $i); uris = $i }
        else if (kv[1] == "Suites") suites = kv[2]
        else if (kv[1] == "Components") comps = kv[2]
        else if (kv[1] == "Signed-By") keyring = kv[2]
      }
      if (types ~ /deb/ && uris != "" && suites != "" && suites !~ /security/) {
        split(uris, u, " "); split(suites, s, " ")
        opts = keyring != "" ? "[signed-by=" keyring "] " : ""
        print "deb-src " opts u[1] " " s[1] " main"
        exit
      }
    }' "$f")
  [ -n "$source_entry" ] && break
done
if [ -z "$source_entry" ] && [ -f /etc/apt/sources.list ]; then
  source_entry=$(awk '$1 == "deb" && $0 !~ /security/ { $1 = "deb-src"; print; exit }' /etc/apt/sources.list)
fi
if [ -z "$source_entry" ]; then
  echo "fetch-windows-sources.sh: no Debian package source on this machine to fetch from" >&2
  exit 1
fi
echo "$source_entry" >"$dest/apt/sources.list"

apt_options=(
  -o "Dir::Etc::SourceList=$dest/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$dest/apt/lists" -o "Dir::Cache=$dest/apt/cache"
  -o Debug::NoLocking=1 -qq
)
apt-get "${apt_options[@]}" update
cd "$dest"
apt-get "${apt_options[@]}" source --download-only brotli icu
for t in "${tarballs[@]}"; do
  if [ ! -f "$dest/$t" ]; then
    echo "fetch-windows-sources.sh: the archive no longer has $t" >&2
    exit 1
  fi
done
