#!/usr/bin/env bash
# The road of a user without the WebView2 runtime, end to end, in Wine under
# a display: vibrel.exe with the real WebView2Loader.dll beside it, and
# again without the DLL. Each time the profile folder is made first, the
# "Error" dialog says what is missing with the download link, and after OK
# the process ends by fail-fast with the diagnostic on standard error. With
# the DLL, the link is followed with the keyboard (Tab to it, Enter) and
# reaches the handler registered for https in the prefix while the dialog
# stays up; a screenshot of the dialog is kept.
#
# missing_runtime_test.sh WINE_RUN PREFIX VIBREL_EXE LOADER_DLL HELPERS_DIR WORK_DIR
# (HELPERS_DIR holds hand_off_recorder.exe and window_texts.exe; the
# screenshot is WORK_DIR/missing_runtime_dialog.png.) Run under a display.
set -uo pipefail
wine_run=$1 prefix=$2 vibrel_exe=$3 loader=$4 helpers=$5 work=$6
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
wine() { "$wine_run" --prefix "$prefix" "$@"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
# Polls `$@` every 0.2 s for up to 30 s.
wait_for() { local i; for ((i = 0; i < 150; i++)); do "$@" && return 0; sleep 0.2; done; return 1; }
dialog_shown() { dialog=$(xdotool search --name '^Error$' 2>/dev/null | head -1) && [ -n "$dialog" ]; }
file_has_line() { [ -s "$1" ]; }

readonly download="https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
readonly content="Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from <A HREF=\"$download\">$download</A>\n\nYou may have it installed on another user account, but it is not available for this one.\n"
readonly diagnostic_message="Failed to setup app: error encountered during setup hook: runtime error: the web engine runtime is not installed"

mkdir -p "$work"
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
profile=$(wine winepath -u "$local_app_data\\com.myvibrel.app" </dev/null 2>/dev/null | tr -d '\r')
[ -n "$profile" ] || { echo "FAIL: cannot find %LOCALAPPDATA% in the prefix" >&2; exit 1; }

# The desktop's browser, as far as this prefix knows, is the recorder.
https_key='HKCR\https\shell\open\command'
previous=$(wine reg query "$https_key" /ve </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
record="$work/link_record.txt"
rm -f "$record"
wine reg add "$https_key" /ve /f /d "\"$(windows_path "$helpers/hand_off_recorder.exe")\" \"$(windows_path "$record")\" \"%1\"" \
  </dev/null >/dev/null 2>&1
restore_https() {
  [ -z "$previous" ] || wine reg add "$https_key" /ve /f /d "$previous" </dev/null >/dev/null 2>&1
}
trap restore_https EXIT

run_case() {
  local name=$1 with_loader=$2
  local dir="$work/$name"
  echo "--- $name"
  rm -rf "$dir" "$profile"
  mkdir -p "$dir"
  cp "$vibrel_exe" "$dir/vibrel.exe"
  [ "$with_loader" = no ] || cp "$loader" "$dir/WebView2Loader.dll"

  wine "$(windows_path "$dir/vibrel.exe")" >"$dir/stdout.txt" 2>"$dir/stderr.txt" </dev/null &
  local pid=$!
  if ! wait_for dialog_shown; then
    fail "$name: no \"Error\" dialog"
    kill "$pid" 2>/dev/null
    return
  fi
  [ -d "$profile" ] || fail "$name: the profile folder $profile was not made before the dialog"

  # Read back by another process, as the user sees it.
  local texts
  texts=$(wine "$(windows_path "$helpers/window_texts.exe")" Error </dev/null 2>/dev/null | tr -d '\r')
  grep -qxF "SysLink: $content" <<<"$texts" ||
    fail "$name: the dialog's text is not the expected one; it holds:"$'\n'"$texts"
  grep -qxF "Button: OK" <<<"$texts" || fail "$name: the dialog has no OK button"
  [ "$(grep -c '^Button:' <<<"$texts")" = 1 ] || fail "$name: the dialog has other buttons"

  xdotool windowfocus --sync "$dialog"
  if [ "$with_loader" = yes ]; then
    import -window root "$work/missing_runtime_dialog.png"
    # Focus starts on OK; the link is the next stop. Wine takes the focus
    # change in its own time, more so on a loaded machine.
    sleep 1
    xdotool key Tab && sleep 1 && xdotool key Return
    # The handler is a program of its own, which a fresh prefix starts slowly.
    wait_for file_has_line "$record" || wait_for file_has_line "$record" ||
      fail "$name: the link reached no handler"
    [ "$(cat "$record" 2>/dev/null)" = "$download" ] ||
      fail "$name: the handler got \"$(cat "$record" 2>/dev/null)\", not the download address"
    dialog_shown || fail "$name: the dialog closed when its link was followed"
  fi
  # OK, with the mouse: the handler that ran has the keyboard now. The button
  # sits at the dialog's bottom right.
  if dialog_shown; then
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH - 30)) $((HEIGHT - 14)) click 1
  fi

  wait "$pid"
  local code=$?
  # Wine hands the fail-fast's 0xC0000409 on as its low byte.
  [ "$code" = $((0xC0000409 & 0xFF)) ] || fail "$name: exit status $code, not the fail-fast's"
  local err
  err=$(tr -d '\r' <"$dir/stderr.txt")
  if ! [[ "$(head -1 <<<"$err")" =~ ^thread\ \'main\'\ stopped\ at\ .*start_application\.cpp:[0-9]+:$ ]] ||
     [ "$(sed -n 2p <<<"$err")" != "$diagnostic_message" ] || [ "$(wc -l <<<"$err")" != 2 ]; then
    fail "$name: standard error is not the diagnostic; it holds:"$'\n'"$err"
  fi
  [ ! -s "$dir/stdout.txt" ] || fail "$name: the program wrote to standard output"
}

run_case with-loader yes
run_case without-loader no
[ $status -ne 0 ] || echo "missing-runtime road: as expected (screenshot $work/missing_runtime_dialog.png)"
exit $status
