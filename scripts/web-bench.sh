#!/usr/bin/env bash
# What the browser build costs: the download (each part, and gzip-compressed as a web server
# sends it), and the simulation's frame in WebAssembly under Node beside the native build on the
# same synthetic tracks (bench/track_bench), in interleaved rounds. Builds what it needs.
#   scripts/web-bench.sh [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
if [ "${1:-}" = "--rounds" ] && [ -n "${2:-}" ]; then rounds=$2; fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

[ -f build/web/cutboard.wasm ] || bash scripts/build-web.sh >/dev/null
echo "download of build/web/ (bytes)"
printf "  %-22s %10s %10s\n" file size gzip
total=0
while IFS= read -r f; do
  size=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + gz))
  printf "  %-22s %10d %10d\n" "${f#build/web/}" "$size" "$gz"
done < <(find build/web -type f | sort)
printf "  %-22s %10s %10d\n" "all, compressed" "" "$total"

prefix=$(bash scripts/web-deps.sh 2>/dev/null | tail -n 1)
emcmake cmake -S . -B build/web-obj -DCMAKE_BUILD_TYPE=Release -DCUTBOARD_WEB_PREFIX="$prefix" -DCUTBOARD_BENCH=ON >/dev/null
cmake --build build/web-obj --target track_bench -j"$(nproc)" >/dev/null 2>&1
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCUTBOARD_TESTS=OFF -DCUTBOARD_BENCH=ON >/dev/null
cmake --build build/release --target track_bench -j"$(nproc)" >/dev/null 2>&1

# The game's median frame of each run, by size: "boards median" lines.
medians() { awk '$2 ~ /^[0-9]+$/ && $3 == "|" { print $1, $4 }'; }
native=$(mktemp)
wasm=$(mktemp)
trap 'rm -f "$native" "$wasm"' EXIT
for ((i = 0; i < rounds; i++)); do
  build/release/bench/track_bench --boards 50,200 --frames 1800 --repeats 1 | medians >>"$native"
  (cd build/web-obj/bench && node --no-experimental-fetch track_bench.js --boards 50,200 --frames 1800 --repeats 1) |
    medians >>"$wasm"
done
echo "simulation frame, microseconds (median of $rounds interleaved rounds)"
printf "  %6s %10s %12s %8s\n" boards native webassembly ratio
for n in 50 200; do
  a=$(awk -v n="$n" '$1 == n { print $2 }' "$native" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  b=$(awk -v n="$n" '$1 == n { print $2 }' "$wasm" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -v n="$n" -v a="$a" -v b="$b" 'BEGIN { printf "  %6d %10.2f %12.2f %7.2fx\n", n, a, b, b / a }'
done
