#!/usr/bin/env bash
# Installs the Debian package the way a user does and checks it: the program
# from the PATH opens its window, matched to its launcher, and exits 0 when the
# window is closed; the launcher, the metadata and the icons are where the
# desktop looks; removing the package leaves nothing of it behind.
#
# Needs root (it installs into /usr). Whatever happens, the package is purged
# again before the script ends, so the machine is as it was for other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-test: needs root, as it installs the package" >&2; exit 1; }
# What dpkg knows of the package: empty or "not-installed" once it is gone.
package_state() { dpkg-query -W -f='${db:Status-Status}' vibrel 2>/dev/null || true; }
known() { case "$(package_state)" in "" | not-installed) return 1 ;; *) return 0 ;; esac; }
fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}
if known; then
  fail "vibrel is installed already; remove it first, so that what the test removes can be told apart"
fi

work=$(mktemp -d)
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
cleanup() {
  if known; then "${apt[@]}" purge vibrel >/dev/null 2>&1 || dpkg --purge vibrel >/dev/null 2>&1; fi
  if [ -d build-release.away ]; then mv build-release.away build-release; fi
  rm -rf "$work"
}
trap cleanup EXIT

scripts/package.sh | tee "$work/package.log"
deb=$(tail -n 1 "$work/package.log")

# The places a package puts files, less those that change on their own.
snapshot() {
  find /usr /etc /opt /var -xdev \
    \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
       -o -path /var/tmp -o -path /var/lib/systemd \) -prune -o -print 2>/dev/null | sort
}

echo "== package $deb"
dpkg-deb -f "$deb" Package Version Depends Installed-Size
if dpkg-deb -f "$deb" Depends | grep -q -- '-dev\b'; then fail "it depends on a development package"; fi
# Tests and benchmarks stay out of the package.
if dpkg-deb -c "$deb" | grep -Ei 'test|bench'; then fail "it carries tests or benchmarks"; fi

snapshot >"$work/before"
echo "== apt-get install $deb"
"${apt[@]}" install "./$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }

echo "== installed files"
# The snapshot must see what the package brought, or the comparison below proves nothing.
snapshot >"$work/installed"
grep -qx /usr/bin/vibrel "$work/installed" || fail "the file snapshot does not see /usr/bin/vibrel"
[ "$(command -v vibrel)" = /usr/bin/vibrel ] || fail "vibrel is not /usr/bin/vibrel on the PATH"
# Every library the installed files load comes from a run-time package.
for file in $(dpkg -L vibrel); do
  [ -f "$file" ] && file -b "$file" | grep -q ELF || continue
  ldd "$file" | grep -q 'not found' && { ldd "$file"; fail "$file has unresolved libraries"; }
  for lib in $(ldd "$file" | awk '$3 ~ /^\// {print $3}'); do
    owner=$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | cut -d: -f1 || true)
    case "$owner" in *-dev) fail "$file loads $lib from the development package $owner" ;; esac
  done
done
for size in 16 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/com.myvibrel.app.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
    fail "no ${size}x${size} icon at $icon"
done
desktop_entry=/usr/share/applications/com.myvibrel.app.desktop
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate $desktop_entry"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/com.myvibrel.app.metainfo.xml ||
  fail "appstreamcli validate"

echo "== vibrel from the PATH, without the build tree it came from"
cmake --preset default >/dev/null
cmake --build --preset default --target e2e_program_window_test >/dev/null
# The installed program must find everything under /usr: take its build tree away.
mv build-release build-release.away
window_test=(env VIBREL_PROGRAM=vibrel VIBREL_DESKTOP_ENTRY="$desktop_entry"
             build/tests/e2e/program/e2e_program_window_test --gtest_filter='*NoArguments*')
if [ -n "${DISPLAY:-}" ]; then
  "${window_test[@]}" || fail "the installed program's window"
else
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${window_test[@]}" ||
    fail "the installed program's window"
fi
mv build-release.away build-release

echo "== apt-get remove vibrel"
"${apt[@]}" remove vibrel >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
snapshot >"$work/after"
# Files another package brought meanwhile (other work on the machine) are not ours.
comm -3 "$work/before" "$work/after" | sed 's/^\t//' | while read -r path; do
  dpkg -S "$path" >/dev/null 2>&1 || echo "$path"
done >"$work/left"
[ -s "$work/left" ] && { cat "$work/left"; fail "apt-get remove left or took away the files above"; }
for cache in /usr/share/icons/hicolor/icon-theme.cache /usr/share/applications/mimeinfo.cache; do
  [ -f "$cache" ] && grep -q com.myvibrel.app "$cache" && fail "$cache still names the program"
done
# With no configuration files of its own, removing it leaves nothing to purge.
if known; then
  "${apt[@]}" purge vibrel >/dev/null 2>&1 || fail "apt-get purge"
  if known; then fail "dpkg still knows vibrel: $(package_state)"; fi
fi
echo "package-test: passed"
