#!/usr/bin/env bash
# Builds and runs Vibrel. Without a display it runs under Xvfb, saves a
# screenshot of the window to screenshots/vibrel-window.png, then closes the
# window the way its close box does (Alt+F4 through a window manager) and
# reports the exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vibrel
exe=build/src/vibrel

if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

mkdir -p screenshots
display=":$(( (RANDOM % 400) + 100 ))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

# A window manager, as on a desktop: it enforces size hints and turns Alt+F4
# into the same close request the close box sends.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 0.5

"$exe" "$@" &
app=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Vibrel$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "No window titled Vibrel appeared." >&2
  kill "$app" 2>/dev/null || true
  exit 1
fi
sleep 3  # let the engine draw its first page
import -window root screenshots/vibrel-window.png
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "Window \"Vibrel\" ($WIDTH x $HEIGHT); screenshot: $(pwd)/screenshots/vibrel-window.png"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
set +e
wait "$app"
status=$?
echo "Vibrel exited with status $status"
exit $status
