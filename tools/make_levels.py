#!/usr/bin/env python3
"""Writes the shipped levels (data/levels/level_NN.json) and the level container.

The first three levels teach, one idea each: a single colour; a line that changes the knife's
colour; decoys (objects of another colour, to be let past). From the fourth level on, each level
has more boards, more colour changes and more decoys, placed closer together; the numbers per
level are in LEVELS below. They were tuned with `cutboard levels report` until the sloppy bot's
win rate fell evenly from level to level (docs/levels.md has the result).

Run `python3 tools/make_levels.py` from the repository root; the output is committed.
"""
import json
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")

# The colours each kind comes in (data/colors/*.json); equal names are equal colours.
KINDS = {
    "Tomato": ["Red", "Yellow", "Orange", "Green"],
    "Apple": ["Red", "Green", "Yellow", "Pink"],
    "Cucumber": ["Green", "Yellow", "White"],
    "Carrot": ["Orange", "Purple", "Yellow", "White"],
    "Pepper": ["Red", "Green", "Yellow", "Orange"],
    "Eggplant": ["Purple", "White", "Green"],
    "Lemon": ["Yellow", "Green", "Orange"],
    "Watermelon": ["Green", "Red", "Yellow"],
}
COLOURS = ["Red", "Green", "Yellow", "Orange", "Purple", "White"]

# The teaching levels, written out by hand.
TEACHING = [
    # One colour: a red line, then only red objects, far apart.
    ["Line.Tomato.Red", "", "Tomato.Red", "", "", "Tomato.Red", "", "", "Apple.Red", "", "",
     "Tomato.Red", "", "", "Pepper.Red", "", "", "Apple.Red", "", "", "Tomato.Red", "", "",
     "Pepper.Red", "", ""],
    # A line: red objects, then a yellow line, then yellow ones.
    ["Line.Tomato.Red", "", "Tomato.Red", "", "", "Apple.Red", "", "", "Pepper.Red", "", "",
     "Tomato.Red", "", "", "Line.Lemon.Yellow", "", "", "Lemon.Yellow", "", "", "Lemon.Yellow", "", "",
     "Pepper.Yellow", "", "", "Lemon.Yellow", "", "", "Apple.Yellow", "", ""],
    # Decoys: green objects to cut, one of another colour now and then to let past.
    ["Line.Cucumber.Green", "", "Cucumber.Green", "", "", "Apple.Green", "", "", "Carrot.Orange", "", "",
     "Watermelon.Green", "", "", "Tomato.Red", "", "", "Cucumber.Green", "", "", "Eggplant.Purple", "", "",
     "Pepper.Green", "", "", "Watermelon.Green", "", "", "Carrot.Orange", "", "",
     "Cucumber.Green", "", "", "Eggplant.White", "", "", "Apple.Green", "", ""],
]

# The teaching levels forgive: a first-time player may let two objects of the knife's colour
# pass and is lost only by the third. The configuration's five apply from the fourth level on;
# the curve's difficulty comes from what the levels hold (more boards, lines and decoys, closer
# together), not from a first level that a single slip ends.
TEACHING_MISSES = 3

# From level 4: (targets, decoys, lines, empty boards between objects: low, high).
LEVELS = {
    4: (9, 7, 2, 1, 2),
    5: (9, 8, 2, 1, 2),
    6: (10, 8, 2, 1, 2),
    7: (11, 9, 2, 1, 2),
    8: (12, 10, 3, 1, 1),
    9: (12, 12, 3, 1, 1),
    10: (13, 10, 3, 1, 1),
    11: (14, 13, 3, 1, 1),
    12: (15, 11, 4, 0, 1),
    13: (15, 14, 4, 0, 1),
    14: (16, 13, 4, 0, 1),
    15: (17, 14, 4, 0, 1),
    16: (18, 12, 5, 0, 1),
    17: (18, 14, 5, 0, 1),
    18: (19, 16, 5, 0, 0),
    19: (20, 16, 5, 0, 0),
    20: (21, 19, 6, 0, 0),
    21: (21, 20, 6, 0, 0),
    22: (22, 18, 6, 0, 0),
    23: (23, 20, 6, 0, 0),
    24: (24, 21, 7, 0, 0),
}


def kinds_in(colour):
    return [k for k, cs in KINDS.items() if colour in cs]


def generated(n, targets, decoys, lines, gap_lo, gap_hi):
    rnd = random.Random(1000 + n)
    entries = []
    colour = None
    # Split the targets and decoys over the lines as evenly as the counts allow.
    per_t = [targets // lines + (1 if i < targets % lines else 0) for i in range(lines)]
    per_d = [decoys // lines + (1 if i < decoys % lines else 0) for i in range(lines)]
    for seg in range(lines):
        colour = rnd.choice([c for c in COLOURS if c != colour])
        # An empty board before a line: an object passing the knife as the line reaches it
        # would be judged by the new colour.
        if entries and entries[-1] != "":
            entries.append("")
        entries += ["Line.%s.%s" % (rnd.choice(kinds_in(colour)), colour), ""]
        objs = ["T"] * per_t[seg] + ["D"] * per_d[seg]
        rnd.shuffle(objs)
        # A segment opens with a target, so the new colour is seen at once.
        if objs and objs[0] == "D":
            i = objs.index("T") if "T" in objs else 0
            objs[0], objs[i] = objs[i], objs[0]
        for o in objs:
            if o == "T":
                entries.append("%s.%s" % (rnd.choice(kinds_in(colour)), colour))
            else:
                other = rnd.choice([c for c in COLOURS if c != colour])
                entries.append("%s.%s" % (rnd.choice(kinds_in(other)), other))
            entries += [""] * rnd.randint(gap_lo, gap_hi)
    return entries + ["", ""]


def level_doc(n, objects):
    level = {
        "type": "Level",
        "spawnTool": True,
        "gradientNumber": (n - 1) % 6,
        "toolPrefab": "templates/knife.json",
        "firstPlateToSpawn": 6,
    }
    if n <= len(TEACHING):
        level["maxObjectsToNotCut"] = TEACHING_MISSES
    level["objects"] = objects
    return {"name": "Level_%02d" % n, "components": [level]}


def write(rel, doc):
    with open(os.path.join(DATA, rel), "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    files = []
    for n in range(1, 25):
        objects = TEACHING[n - 1] if n <= len(TEACHING) else generated(n, *LEVELS[n])
        rel = "levels/level_%02d.json" % n
        write(rel, level_doc(n, objects))
        files.append(rel)
    write("config/_Levels.json", {"type": "LevelContainer", "levels": files})


if __name__ == "__main__":
    main()
