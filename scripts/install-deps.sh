#!/usr/bin/env bash
# Installs the Debian 12 packages Vibrel needs to build, run and test, when
# any is missing. Uses sudo when not run as root. Named groups add more:
#   fuzz     clang 16 and its libFuzzer, for the fuzz preset
#   windows  MinGW-w64, Wine, NSIS, icoutils and ICU's tools, for the windows
#            preset, and the source of the libraries that build compiles
#            itself (scripts/fetch-windows-sources.sh)
set -euo pipefail
windows_sources=""
packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  glib-networking fonts-dejavu-core hunspell-en-us
  xvfb xauth x11-utils xdotool imagemagick openssl openbox dbus iproute2
  appstream desktop-file-utils file
)
for group in "$@"; do
  case "$group" in
    fuzz) packages+=(clang-16 libclang-rt-16-dev llvm-16) ;;
    windows)
      packages+=(g++-mingw-w64-x86-64-posix wine64 nsis icoutils icu-devtools xvfb xauth)
      windows_sources="${VIBREL_WINDOWS_SOURCES:-$HOME/.cache/vibrel/windows-sources}"
      ;;
    *) echo "install-deps.sh: no package group '$group'" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
if [ -n "$windows_sources" ]; then
  "$(dirname "$0")/fetch-windows-sources.sh" "$windows_sources"
fi
