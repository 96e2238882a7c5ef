#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it in a window.
# Arguments go to the game: ./play.sh --headless --seconds 5, ./play.sh prefs list, ...
# ./play.sh --web [--port N] builds the web version instead and serves it on this machine for a
# browser (the address is printed).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  shift
  bash scripts/setup.sh --web
  bash scripts/build-web.sh
  exec python3 scripts/serve-web.py --dir build/web "$@"
fi
bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCUTBOARD_TESTS=OFF -DCUTBOARD_BENCH=OFF >/dev/null
cmake --build "$build" --target cutboard -j"$(nproc)" >/dev/null
exec "$build/app/cutboard" "$@"
