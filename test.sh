#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
# Arguments go to ctest, e.g.  ./test.sh -R World   or   ./test.sh -L fuzz
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
export GF_WERROR=ON
source "$ROOT/scripts/setup.sh"
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
if (($#)); then
    exec ctest --output-on-failure -j"$(nproc)" "$@"
fi
# The fuzz label is opt-in (it runs for a fixed time); everything else runs.
exec ctest --output-on-failure -j"$(nproc)" -LE fuzz
