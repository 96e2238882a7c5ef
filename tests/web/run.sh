#!/usr/bin/env bash
# Tests the web build in a headless Chromium: first the assembly and the server on their own,
# then the game played as a phone would play it.
#   tests/web/run.sh [BUILD_DIR]     (default build/web; CUTBOARD_CHROMIUM picks the browser)
# Screenshots go to build/web-test/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$here/../../build/web}")
cd "$here"

# Installs the pinned packages when node_modules is missing or was made from another lock file.
stamp=node_modules/.cutboard-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund --loglevel=error
  echo "$want" > "$stamp"
fi

node --test tools_test.mjs
node play_test.mjs "$build"
