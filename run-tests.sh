#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs the tests.
#   ./run-tests.sh             the test suite
#   ./run-tests.sh --sanitize  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./run-tests.sh --web       builds the browser version and plays it in a headless Chromium
# Extra arguments go to ctest (for example -R Physics).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  bash scripts/setup.sh --web
  bash scripts/build-web.sh
  exec bash tests/web/run.sh build/web
fi
bash scripts/setup.sh

build=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUTBOARD_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build/sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DCUTBOARD_WERROR=ON -DCUTBOARD_SANITIZE=ON -DCUTBOARD_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
fi
jobs=$(nproc)
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
# The window tests open real windows: without a display they run in a virtual X server.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x1280x24")
fi
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
