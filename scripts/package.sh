#!/usr/bin/env bash
# Builds the Debian package from a release build: build-release/vibrel_<version>_<arch>.deb.
# Install it with: sudo apt install ./build-release/vibrel_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# CPack keeps its staging tree in build-release/_CPack_Packages.
rm -f build-release/vibrel_*.deb
cpack --preset release >/dev/null
shopt -s nullglob
packages=(build-release/vibrel_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "expected one package in build-release/, found ${#packages[@]}" >&2; exit 1; }
echo "${packages[0]}"
