#!/usr/bin/env bash
# A long session, watched from outside: the game plays with the bot (--autoplay) for MINUTES,
# its resident set size is read from /proc every SECONDS, and a table shows it over time with
# the levels ended so far. The window runs under xvfb-run where there is no display; with
# --headless the same game runs without one, as fast as it goes, until LEVELS levels ended.
#
#   tools/window_soak.sh [BUILD_DIR] [--minutes M] [--every S] [--size WxH]
#   tools/window_soak.sh [BUILD_DIR] --headless [--levels N] [--every S]
#       BUILD_DIR    default build/test (needs app/cutboard)
#       --minutes M  how long the window plays (default 30)
#       --every S    seconds between samples (default 60; the first one after 5 s)
#       --size WxH   the window's size (default 720x1280)
#       --headless   no window: --autoplay --levels N at the fixed frame time
#       --levels N   levels of a headless run (default 2000)
# The last lines compare the sample after the first minute with the last one.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/test"
minutes=30
every=60
size=720x1280
headless=0
levels=2000
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="${2:?--minutes needs a number}"; shift 2 ;;
    --every) every="${2:?--every needs a number of seconds}"; shift 2 ;;
    --size) size="${2:?--size needs WxH}"; shift 2 ;;
    --headless) headless=1; shift ;;
    --levels) levels="${2:?--levels needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "error: unknown option $1" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
whole() { case "$2" in ''|*[!0-9]*|0) echo "error: $1 wants a whole number above 0" >&2; exit 2 ;; esac; }
whole --minutes "$minutes"
whole --every "$every"
whole --levels "$levels"
case "$size" in [0-9]*x[0-9]*) ;; *) echo "error: --size wants WxH, e.g. 720x1280" >&2; exit 2 ;; esac
exe="$build/app/cutboard"
[ -x "$exe" ] || { echo "error: no executable at $exe (build first)" >&2; exit 2; }
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WINDOW_SOAK_UNDER_X:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "error: no display and no xvfb-run (Debian package xvfb)" >&2; exit 2; }
  WINDOW_SOAK_UNDER_X=1 exec xvfb-run -a -s "-screen 0 ${size}x24" "$0" "$build" --minutes "$minutes" \
    --every "$every" --size "$size"
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

log="$work/game.txt"
if [ "$headless" = 1 ]; then
  "$exe" --headless --autoplay --levels "$levels" --save-dir "$work/save" >"$log" 2>&1 &
else
  "$exe" --width "${size%x*}" --height "${size#*x}" --save-dir "$work/save" --offline --autoplay >"$log" 2>&1 &
fi
pid=$!

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }
# Levels ended: each one sends its finish event, whose parameters carry the result.
ended() { grep -c '^SendEvent: .* result' "$log" 2>/dev/null || true; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

if [ "$headless" = 1 ]; then
  echo "headless, --autoplay --levels $levels, a sample every ${every}s"
else
  echo "window ${size}, --autoplay for $minutes min, a sample every ${every}s"
fi
printf "%8s %10s %8s %10s\n" seconds "RSS MiB" levels "levels/s"
start=$(date +%s)
next=5
last_t=0 last_levels=0 minute_rss="" minute_t="" rss=""
while kill -0 "$pid" 2>/dev/null; do
  now=$(( $(date +%s) - start ))
  if [ "$headless" = 0 ] && [ "$now" -ge $((minutes * 60)) ]; then break; fi
  if [ "$now" -ge "$next" ]; then
    r=$(rss_kib)
    [ -n "$r" ] || break
    rss=$r
    n=$(ended)
    rate=$(awk -v a="$n" -v b="$last_levels" -v t="$now" -v u="$last_t" 'BEGIN { printf "%.2f", (a - b) / (t - u) }')
    printf "%8d %10s %8d %10s\n" "$now" "$(mib "$rss")" "$n" "$rate"
    if [ -z "$minute_rss" ] && [ "$now" -ge 60 ]; then minute_rss=$rss minute_t=$now; fi
    last_t=$now last_levels=$n
    next=$(( next == 5 ? every : next + every ))
  fi
  sleep 1
done
if [ "$headless" = 0 ]; then
  # A clean end: the window closes as it would for a player.
  kill -TERM "$pid" 2>/dev/null || true
fi
wait "$pid" 2>/dev/null && rc=0 || rc=$?
pid=""
if [ "$headless" = 1 ] && [ "$rc" != 0 ]; then
  echo "error: the game ended with status $rc:" >&2; tail -5 "$log" >&2; exit 1
fi
echo "levels ended: $(ended)"
if [ -n "$minute_rss" ] && [ -n "$rss" ]; then
  echo "RSS after ${minute_t}s: $(mib "$minute_rss") MiB, at the last sample: $(mib "$rss") MiB," \
       "growth $(mib $((rss - minute_rss))) MiB"
fi
