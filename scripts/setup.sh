#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones) and configures the
# CMake build tree. Sourced by play.sh and test.sh; safe to run any number of times.
#   BUILD_DIR   build folder (default: build)
#   BUILD_TYPE  CMake build type (default: RelWithDebInfo)
#   GF_WERROR   ON makes warnings errors (test.sh sets it)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
GF_WERROR="${GF_WERROR:-OFF}"

missing=()
while read -r pkg; do
    pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
    [[ -z "$pkg" ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done < "$ROOT/scripts/debian-packages.txt"

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    SUDO=()
    if [[ "$(id -u)" != 0 ]]; then SUDO=(sudo); fi
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Configure once; later runs only rebuild (ninja re-runs CMake by itself when a CMake file changed).
stamp="$BUILD_DIR/.gf-config-$BUILD_TYPE-$GF_WERROR"
if [[ ! -f "$BUILD_DIR/build.ninja" || ! -f "$stamp" ]]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DGF_WERROR="$GF_WERROR" ${GF_CMAKE_ARGS:-}
    rm -f "$BUILD_DIR"/.gf-config-*
    touch "$stamp"
fi
