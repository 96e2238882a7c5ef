#!/usr/bin/env bash
# Builds the browser version of the game into build/web/: the C libraries for WebAssembly
# (once per machine, kept in a cache), the game with Emscripten, and the page around it.
# It only builds: `scripts/setup.sh --web` installs the tools. The result is plain files that
# any static web server can serve.
set -euo pipefail
cd "$(dirname "$0")/.."

# Emscripten's JavaScript optimizer loads acorn from Debian's node modules, which a node that
# is not Debian's does not search by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
for tool in emcmake em++ python3 fc-match; do
  command -v "$tool" >/dev/null 2>&1 || { echo "build-web: '$tool' is missing; run scripts/setup.sh --web" >&2; exit 1; }
done

prefix=$(bash scripts/web-deps.sh | tail -n 1)
obj=build/web-obj
out=build/web
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "build-web: compiling the game for WebAssembly" >&2
emcmake cmake -S . -B "$obj" -DCMAKE_BUILD_TYPE=Release -DCUTBOARD_WERROR=ON -DCUTBOARD_WEB_PREFIX="$prefix" "${launcher[@]}" >/dev/null
cmake --build "$obj" --target cutboard -j"$(nproc)" >&2

rm -rf "$out"
mkdir -p "$out"
cp "$obj/app/cutboard.js" "$obj/app/cutboard.wasm" "$obj/app/cutboard.data" "$out/"
python3 scripts/assemble-web.py "$out"
echo "build-web: the page is in $out/" >&2
