#!/usr/bin/env python3
"""Writes a copy of a data directory whose board template carries many more components, for
timing the game from outside:

    tools/crowded_board.py data /tmp/crowded 10000 --kind triggers
    /usr/bin/time -v build/test/app/cutboard --headless --data /tmp/crowded --seconds 5

Kinds of extra component:
  cheap     disabled colliders, audio sources, disabled mesh renderers and decals, in turn
  triggers  enabled trigger boxes as big as the board (every one reaches the knife)
  mix       the four cheap kinds enabled, in turn (a quarter of them triggers)
"""
import argparse
import json
import shutil
from pathlib import Path

BOX = {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.1, 0], "size": [1, 0.3, 1]}
MESH = {"type": "MeshRenderer", "mesh": "art/board.gltf", "sharedMaterials": ["materials/board_wood.json"],
        "castShadows": False}
DECAL = {"type": "DecalProjector", "material": "materials/board_line.json", "size": [0.92, 0.2, 0.14]}
AUDIO = {"type": "AudioSource"}


def extra_components(kind: str, count: int) -> list:
    if kind == "triggers":
        cycle = [BOX]
    elif kind == "mix":
        cycle = [BOX, AUDIO, MESH, DECAL]
    else:
        cycle = [dict(BOX, enabled=False), AUDIO, dict(MESH, enabled=False), dict(DECAL, enabled=False)]
    return [dict(cycle[i % len(cycle)]) for i in range(count)]


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("data", type=Path, help="the data directory to copy")
    ap.add_argument("out", type=Path, help="where the copy goes (replaced if it exists)")
    ap.add_argument("count", type=int, help="how many components to add to the board template")
    ap.add_argument("--kind", choices=["cheap", "triggers", "mix"], default="cheap")
    args = ap.parse_args()

    if args.out.exists():
        shutil.rmtree(args.out)
    shutil.copytree(args.data, args.out)
    board_file = args.out / "templates" / "board.json"
    board = json.loads(board_file.read_text())
    board["components"].extend(extra_components(args.kind, args.count))
    board_file.write_text(json.dumps(board))


if __name__ == "__main__":
    main()
