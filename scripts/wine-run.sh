#!/usr/bin/env bash
# wine-run.sh --prefix DIR [--window] PROGRAM.exe [ARGUMENTS...]
# wine-run.sh --prefix DIR --stop
# Runs a Windows program of the build under Wine, in the 64-bit Wine prefix
# DIR (the build tree's own), which is made on first use. With --window the
# program gets a display: the one there is, else an Xvfb of its own.
# Returns the program's exit status. --stop ends the prefix's Wine server and
# every program still running in it.
set -euo pipefail
prefix=""
window=0
stop=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --window) window=1; shift ;;
    --stop) stop=1; shift ;;
    *) break ;;
  esac
done
if [ -z "$prefix" ] || { [ $# -eq 0 ] && [ $stop -eq 0 ]; }; then
  echo "usage: wine-run.sh --prefix DIR [--window] PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
# Wine takes only an absolute prefix.
prefix=$(realpath -m -- "$prefix")

wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || wine=$(command -v wine || true)
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (scripts/install-deps.sh windows)" >&2
  exit 2
fi

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No menu entries or file associations on the host, no offer to install
# Wine's .NET or HTML engine.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

if [ $stop -eq 1 ]; then
  [ ! -d "$prefix" ] || "$wineserver" -k 2>/dev/null || true
  exit 0
fi

# The prefix is made once, by whichever run comes first; the others wait.
if [ ! -f "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.made" ]; then
    rm -rf "$prefix"
    echo "wine-run.sh: making the Wine prefix $prefix" >&2
    DISPLAY="" "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w
    if [ ! -f "$prefix/system.reg" ]; then
      echo "wine-run.sh: wineboot made no prefix in $prefix" >&2
      exit 2
    fi
    touch "$prefix/.made"
  fi
  flock -u 9
  exec 9>&-
fi

# Wine's server and its services stay up for a while after the last program
# ends, so that a run of many tests starts them once (seconds each time).
# They are started here, away from the program's output: a service that
# inherited it would keep a caller that waits for the end of the output (ctest)
# waiting until the server ends.
"$wineserver" -p 20 </dev/null >/dev/null 2>&1 || true
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

if [ $window -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "$wine" "$@"
fi
exec "$wine" "$@"
