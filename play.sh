#!/usr/bin/env bash
# Installs what is missing, builds and plays. Arguments go to the game, e.g.
#   ./play.sh --headless --autoplay --seconds 60 --stats stats.json
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/scripts/setup.sh"
cmake --build "$BUILD_DIR" --target gloopfall
exec "$BUILD_DIR/gloopfall" "$@"
