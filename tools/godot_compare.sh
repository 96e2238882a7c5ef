#!/usr/bin/env bash
# The game's frame beside Godot 3's on the same track, measured in turns in one run. For each
# size, `track_bench --layout N` prints the track as the game lays it out; this script writes a
# Godot project that builds the same track from it: one node per board, moving itself every
# frame by its own script at the configured speed and freeing itself at the destroy line, as
# many nodes under each board as the game's board carries, one area with a box shape for every
# trigger (the knife's included), enter and exit signals counted, and physics stepped at the
# game's 50 Hz under 60 frames a second. Each round then times the game's level play
# (`track_bench --boards N --repeats 1`, the frame timed around the engine's frame) and Godot's
# run for as many frames (the time between one frame's process call and the next, which takes
# in the whole of Godot's main loop iteration), and Godot's run once more on the boards alone,
# without a trigger (less work than the game does: a floor for the moving nodes). It prints
# each side's median and 99th percentile, the medians over the rounds and how many times
# cheaper the game's frame is.
#
#   tools/godot_compare.sh [BUILD_DIR] [--boards 50,200] [--rounds N]
#       BUILD_DIR   default build/bench (needs bench/track_bench; build it as Release)
#       --boards    track sizes (default 50,200)
#       --rounds N  rounds in turns (default 5)
# Needs Debian's godot3-server (the engine without a display) or godot3; without either it says
# so and skips the comparison.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
boards="50,200"
rounds=5
while [ $# -gt 0 ]; do
  case "$1" in
    --boards) boards="${2:?--boards needs sizes}"; shift 2 ;;
    --rounds) rounds="${2:?--rounds needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "error: unknown option $1" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
case "$rounds" in ''|*[!0-9]*|0) echo "error: --rounds wants a whole number above 0" >&2; exit 2 ;; esac
case "$boards" in ''|*[!0-9,]*) echo "error: --boards wants sizes such as 50,200" >&2; exit 2 ;; esac
bench="$build/bench/track_bench"
[ -x "$bench" ] || { echo "error: $bench is not built" >&2; exit 2; }

godot=""
for g in godot3-server godot3; do
  if command -v "$g" >/dev/null 2>&1; then godot="$(command -v "$g")"; break; fi
done
if [ -z "$godot" ]; then
  echo "godot3-server and godot3 are not installed: no side-by-side comparison (apt-get install godot3-server)"
  exit 0
fi
# The full engine wants a display; the server build does not.
run_godot=("$godot")
if [ "$(basename "$godot")" = godot3 ]; then
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then run_godot=(xvfb-run -a "$godot"); fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

write_project() {  # DIR
  local dir="$1"
  mkdir -p "$dir"
  cat >"$dir/project.godot" <<'EOF'
config_version=4

[application]
run/main_scene="res://main.tscn"

[physics]
common/physics_fps=50
common/physics_jitter_fix=0.0
EOF
  cat >"$dir/main.tscn" <<'EOF'
[gd_scene load_steps=2 format=2]
[ext_resource path="res://main.gd" type="Script" id=1]
[node name="Main" type="Node"]
script = ExtResource( 1 )
EOF
  cat >"$dir/board.gd" <<'EOF'
extends Spatial
var speed = 0.6
var destroy_z = -4.0

func _process(delta):
	translate(Vector3(0, 0, -speed * delta))
	if translation.z <= destroy_z:
		queue_free()
EOF
  cat >"$dir/main.gd" <<'EOF'
extends Node
var frame_limit = 0
var frames = 0
var last = 0
var times = []
var events = 0
var board_script = preload("res://board.gd")

func _enter(_other):
	events += 1

func _exit(_other):
	events += 1

func _ready():
	var layout = ""
	for a in OS.get_cmdline_args():
		if a.begins_with("--layout="):
			layout = a.substr(9, a.length() - 9)
		elif a.begins_with("--frames="):
			frame_limit = int(a.substr(9, a.length() - 9))
	var f = File.new()
	if f.open(layout, File.READ) != OK:
		printerr("cannot read the layout ", layout)
		get_tree().quit(2)
		return
	var speed = 0.6
	var destroy_z = -4.0
	var boards = []
	var room = []
	while not f.eof_reached():
		var p = f.get_line().split(" ", false)
		if p.size() == 0:
			continue
		if p[0] == "speed":
			speed = float(p[1])
			destroy_z = float(p[5])
		elif p[0] == "board":
			var b = Spatial.new()
			b.set_script(board_script)
			b.speed = speed
			b.destroy_z = destroy_z
			b.translation = Vector3(0, 0, float(p[1]))
			add_child(b)
			boards.append(b)
			room.append(int(p[2]) - 1)
		elif p[0] == "box":
			var index = int(p[1])
			var area = Area.new()
			var cs = CollisionShape.new()
			var shape = BoxShape.new()
			shape.extents = Vector3(float(p[7]), float(p[8]), float(p[9]))
			cs.shape = shape
			area.add_child(cs)
			var at = Vector3(float(p[4]), float(p[5]), float(p[6]))
			if index >= 0:
				area.translation = at - boards[index].translation
				boards[index].add_child(area)
				room[index] -= 2
				area.connect("area_entered", self, "_enter")
				area.connect("area_exited", self, "_exit")
			else:
				area.translation = at
				add_child(area)
	for i in range(boards.size()):
		for _k in range(max(0, room[i])):
			boards[i].add_child(Spatial.new())
	last = OS.get_ticks_usec()

func _process(_delta):
	var now = OS.get_ticks_usec()
	if frames > 0:
		times.append(now - last)
	last = now
	frames += 1
	if frames > frame_limit:
		times.sort()
		var n = times.size()
		print("GODOT median %.2f p99 %.2f frames %d events %d" % [times[n / 2], times[min(n - 1, int(n * 0.99))], n, events])
		get_tree().quit()
EOF
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "game: $bench (the level's play, frames timed around the engine's frame)"
echo "Godot: $godot ($("${run_godot[@]}" --version 2>/dev/null | tail -n 1))"
IFS=',' read -r -a sizes <<<"$boards"
for n in "${sizes[@]}"; do
  "$bench" --layout "$n" >"$work/layout-$n.txt"
  grep -v '^box ' "$work/layout-$n.txt" >"$work/bare-$n.txt"
  write_project "$work/project-$n"
done
for r in $(seq 1 "$rounds"); do
  for n in "${sizes[@]}"; do
    row="$("$bench" --boards "$n" --repeats 1 | awk -v n="$n" '$1 == n && $3 == "|"')"
    [ -n "$row" ] || { echo "error: track_bench printed no row for $n boards" >&2; exit 1; }
    read -r game_med game_p99 frames <<<"$(awk '{print $4, $5, $(NF)}' <<<"$row")"
    godot_run() {  # LAYOUT: "median p99" of Godot's frames on it
      local line
      line="$("${run_godot[@]}" --fixed-fps 60 --path "$work/project-$n" "--layout=$1" "--frames=$frames" 2>/dev/null |
        grep '^GODOT ' || true)"
      [ -n "$line" ] || { echo "error: Godot printed no figures for $n boards" >&2; exit 1; }
      awk '{print $3, $5}' <<<"$line"
    }
    read -r godot_med godot_p99 <<<"$(godot_run "$work/layout-$n.txt")"
    read -r bare_med bare_p99 <<<"$(godot_run "$work/bare-$n.txt")"
    [ -n "${godot_med:-}" ] && [ -n "${bare_med:-}" ] || exit 1
    printf 'round %d, %4d boards, %6d frames: game %7.2f us (p99 %7.2f), Godot %8.2f us (p99 %8.2f), Godot boards alone %7.2f us (p99 %7.2f)\n' \
      "$r" "$n" "$frames" "$game_med" "$game_p99" "$godot_med" "$godot_p99" "$bare_med" "$bare_p99"
    echo "$bare_med" >>"$work/bare-$n"
    echo "$game_med" >>"$work/game-$n"
    echo "$godot_med" >>"$work/godot-$n"
  done
done
for n in "${sizes[@]}"; do
  g="$(median <"$work/game-$n")"
  o="$(median <"$work/godot-$n")"
  b="$(median <"$work/bare-$n")"
  awk -v n="$n" -v g="$g" -v o="$o" -v b="$b" -v r="$rounds" \
    'BEGIN {printf "%d boards, medians of %d rounds: game %.2f us, Godot %.2f us (%.1fx the game), Godot boards alone %.2f us (%.1fx the game)\n", n, r, g, o, o / g, b, b / g}'
done
