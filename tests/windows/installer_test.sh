#!/usr/bin/env bash
# The Windows installer's round trip in Wine, under a display: a silent
# per-user install (/S) puts vibrel.exe and WebView2Loader.dll in
# %LOCALAPPDATA%\Programs\Vibrel with a Start-menu shortcut and an
# uninstaller registered for the user; the installed program starts and
# meets the missing-runtime dialog; a silent uninstall leaves nothing of the
# program behind in the user's folders, only the profile it made.
#
# installer_test.sh WINE_RUN PREFIX INSTALLER WORK_DIR   (run under a display)
set -uo pipefail
wine_run=$1 prefix=$2 installer=$3 work=$4
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
wine() { "$wine_run" --prefix "$prefix" "$@"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
unix_path() { wine winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r'; }
wait_for() { local i; for ((i = 0; i < 300; i++)); do "$@" && return 0; sleep 0.2; done; return 1; }
dialog_shown() { dialog=$(xdotool search --name '^Error$' 2>/dev/null | head -1) && [ -n "$dialog" ]; }
gone() { [ ! -e "$1" ]; }

readonly uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.myvibrel.app'
mkdir -p "$work"
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
users=$(unix_path 'C:\users')
install_dir=$(unix_path "$local_app_data\\Programs\\Vibrel")
profile=$(unix_path "$local_app_data\\com.myvibrel.app")
shortcut=$(unix_path "$(wine cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Vibrel.lnk")
[ -n "$users" ] && [ -n "$install_dir" ] || { echo "FAIL: cannot find the prefix's folders" >&2; exit 1; }

rm -rf "$install_dir" "$profile"
find "$users" | sort >"$work/before.txt"

echo "--- install"
cp "$installer" "$work/setup.exe"
wine "$(windows_path "$work/setup.exe")" /S </dev/null >/dev/null 2>&1 || fail "the installer failed ($?)"
for file in vibrel.exe WebView2Loader.dll uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "no $file in $install_dir"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
registered=$(wine reg query "$uninstall_key" </dev/null 2>/dev/null | tr -d '\r')
grep -q 'DisplayName *REG_SZ *Vibrel$' <<<"$registered" || fail "no uninstaller registered for the user: $registered"
grep -q 'UninstallString *REG_SZ *".*\\uninstall.exe"$' <<<"$registered" || fail "no uninstall command: $registered"

echo "--- the installed program"
wine "$local_app_data\\Programs\\Vibrel\\vibrel.exe" >/dev/null 2>"$work/stderr.txt" </dev/null &
pid=$!
if wait_for dialog_shown; then
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH - 30)) $((HEIGHT - 14)) click 1
else
  fail "the installed program showed no missing-runtime dialog"
  kill "$pid" 2>/dev/null
fi
wait "$pid"
grep -q "the web engine runtime is not installed" "$work/stderr.txt" ||
  fail "the installed program ended without the diagnostic: $(cat "$work/stderr.txt")"
[ -d "$profile" ] || fail "the installed program made no profile folder"

echo "--- uninstall"
# The uninstaller runs a copy of itself from the temporary folder and returns
# at once; it is done when the install folder is gone. That copy stays in the
# temporary folder until Windows next starts.
wine "$local_app_data\\Programs\\Vibrel\\uninstall.exe" /S </dev/null >/dev/null 2>&1
wait_for gone "$install_dir" || fail "the install folder $install_dir is still there"
wait_for gone "$shortcut" || fail "the Start-menu shortcut is still there"
wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 && fail "the uninstaller is still registered"
sleep 1
find "$users" | sort >"$work/after.txt"
left=$(comm -13 "$work/before.txt" "$work/after.txt" | grep -v -e "^$profile\$" -e "^$profile/" \
  -e '/Temp/' || true)
[ -z "$left" ] || fail "left behind:"$'\n'"$left"
[ -d "$profile" ] || fail "the user's profile folder went with the program"

[ $status -ne 0 ] || echo "installer round trip: as expected"
exit $status
