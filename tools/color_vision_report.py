#!/usr/bin/python3
"""Measures how far apart the colours that the rules tell apart stay for colour-blind players,
with the game's own colours and with the colour-blind-safe palette, and writes the report
docs/colour-vision.md and its picture docs/images/colour_vision.png.

For every shipped level (data/config/_Levels.json) it collects the colour names its entries use
(objects and lines; the knife takes the lines' colours), and for every pair of different names
in that level it computes the CIEDE2000 colour difference of the two colours as drawn: the
colour tables' colours (data/colors/, what the game draws today) and the palette of the mode
(data/config/_ColorBlindPalette.json). It does so for normal vision and for the simulated
dichromacies protanopia, deuteranopia and tritanopia, and reports the smallest difference.

Simulation: the matrices of Machado, Oliveira and Fernandes, "A Physiologically-based Model for
Simulation of Color Vision Deficiency" (IEEE TVCG 15(6), 2009), at severity 1.0, applied to
linear sRGB; the result is clipped to the sRGB gamut. Colour difference: CIEDE2000 (CIE 142-2001,
in the form of Sharma, Wu and Dalal, 2005) on CIELAB with the D65 white point. The colours are
the flat colours the materials are given, before the scene's lighting.

The mode passes when every pair of every level is at least MIN_DISTANCE apart in every view.

With --screenshots it also measures the colours as a window shows them, lit: it plays the start
of every level in a window under a virtual X server (xvfb-run), with the mode off and on, takes
screenshots and reads, from the same frames' dumps of UColorSymbols ("targets"), where the knife,
each object and each line is and which colour it has; the median of a small patch of pixels at
each such point (patches that straddle an edge or a text are left out) is that colour's lit
value, and the same pairs are measured on those. The symbols are left out of these runs (a copy
of the data without them), so that the patches see the colours. That section is kept in the
report until the next run with --screenshots, and --check says when the palette it measured is
not the current one.

    python3 tools/color_vision_report.py           # writes the report and the picture
    python3 tools/color_vision_report.py --screenshots [--exe BUILD/app/cutboard]
    python3 tools/color_vision_report.py --check   # exit 1 when the committed report is not
                                                   # current or the mode does not pass

Needs NumPy and Pillow (the Debian packages python3-numpy and python3-pil).
"""
import argparse
import concurrent.futures
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
REPORT = os.path.join(ROOT, "docs", "colour-vision.md")
PICTURE = os.path.join(ROOT, "docs", "images", "colour_vision.png")
MIN_DISTANCE = 20.0

# Machado et al. 2009, severity 1.0, on linear RGB.
MACHADO_2009 = {
    "protanopia": np.array([[0.152286, 1.052583, -0.204868],
                            [0.114503, 0.786281, 0.099216],
                            [-0.003882, -0.048116, 1.051998]]),
    "deuteranopia": np.array([[0.367322, 0.860646, -0.227968],
                              [0.280085, 0.672501, 0.047413],
                              [-0.011820, 0.042940, 0.968881]]),
    "tritanopia": np.array([[1.255528, -0.076749, -0.178779],
                            [-0.078411, 0.930809, 0.147602],
                            [0.004733, 0.691367, 0.303900]]),
}
VIEWS = ("normal", "protanopia", "deuteranopia", "tritanopia")


# ---------------------------------------------------------------- colour science

def srgb_to_linear(c):
    c = np.asarray(c, np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(c):
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055) * 255.0


def simulate(rgb, view):
    """8-bit sRGB as a person with `view` sees it, as 8-bit sRGB (not rounded)."""
    if view == "normal":
        return np.asarray(rgb, np.float64)
    return linear_to_srgb(srgb_to_linear(rgb) @ MACHADO_2009[view].T)


def srgb_to_lab(rgb):
    lin = srgb_to_linear(rgb)
    m = np.array([[0.4124564, 0.3575761, 0.1804375],
                  [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = lin @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > 216 / 24389, np.cbrt(xyz), (24389 / 27 * xyz + 16) / 116)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1[..., 0], lab1[..., 1], lab1[..., 2]
    L2, a2, b2 = lab2[..., 0], lab2[..., 1], lab2[..., 2]
    c_bar = (np.hypot(a1, b1) + np.hypot(a2, b2)) / 2
    g = 0.5 * (1 - np.sqrt(c_bar ** 7 / (c_bar ** 7 + 25.0 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dl = L2 - L1
    dc = c2p - c1p
    dh = h2p - h1p
    dh = np.where(dh > 180, dh - 360, np.where(dh < -180, dh + 360, dh))
    dh = np.where(c1p * c2p == 0, 0.0, dh)
    dH = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    l_bar = (L1 + L2) / 2
    cp_bar = (c1p + c2p) / 2
    h_sum = h1p + h2p
    h_bar = np.where(c1p * c2p == 0, h_sum,
                     np.where(np.abs(h1p - h2p) <= 180, h_sum / 2,
                              np.where(h_sum < 360, (h_sum + 360) / 2, (h_sum - 360) / 2)))
    t = (1 - 0.17 * np.cos(np.radians(h_bar - 30)) + 0.24 * np.cos(np.radians(2 * h_bar))
         + 0.32 * np.cos(np.radians(3 * h_bar + 6)) - 0.20 * np.cos(np.radians(4 * h_bar - 63)))
    d_theta = 30 * np.exp(-(((h_bar - 275) / 25) ** 2))
    r_c = 2 * np.sqrt(cp_bar ** 7 / (cp_bar ** 7 + 25.0 ** 7))
    s_l = 1 + 0.015 * (l_bar - 50) ** 2 / np.sqrt(20 + (l_bar - 50) ** 2)
    s_c = 1 + 0.045 * cp_bar
    s_h = 1 + 0.015 * cp_bar * t
    r_t = -np.sin(np.radians(2 * d_theta)) * r_c
    return np.sqrt((dl / s_l) ** 2 + (dc / s_c) ** 2 + (dH / s_h) ** 2 + r_t * (dc / s_c) * (dH / s_h))


def self_test():
    """Pairs of Sharma, Wu and Dalal's CIEDE2000 test data: a wrong formula stops the tool."""
    cases = (((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
             ((50.0, -1.3802, -84.2814), (50.0, 0.0, -82.7485), 1.0000),
             ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
             ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082))
    for a, b, want in cases:
        got = float(ciede2000(np.array(a), np.array(b)))
        if abs(got - want) > 1e-4:
            sys.exit(f"CIEDE2000 self-test failed: {a} {b}: {got:.4f}, expected {want:.4f}")


# ---------------------------------------------------------------- the game's data

def read_json(rel):
    path = os.path.join(DATA, rel)
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        sys.exit(f"{rel}: {e}")


def hex_rgb(value, where):
    h = value.lstrip("#")
    if len(h) not in (6, 8) or any(ch not in "0123456789abcdefABCDEF" for ch in h):
        sys.exit(f"{where}: not a colour: {value!r}")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def game_colours():
    """Colour name -> 8-bit RGB, from every table the container lists, and the palette."""
    container = read_json("config/_ObjectColorsContainer.json")
    today = {}
    for rel in container.get("objectColorsAsset", []):
        table = read_json(rel)
        for i, (name, value) in enumerate(zip(table.get("colorNames", []), table.get("colors", []))):
            today.setdefault(name, hex_rgb(value, f"{rel}: colors[{i}]"))
    rel = container.get("colorBlindPalette")
    if not rel:
        sys.exit("config/_ObjectColorsContainer.json: no colorBlindPalette")
    palette = read_json(rel)
    mode = {name: hex_rgb(value, f"{rel}: colors[{i}]")
            for i, (name, value) in enumerate(zip(palette.get("colorNames", []), palette.get("colors", [])))}
    return today, mode


def level_colour_names():
    """[(level number from 1, level file, sorted colour names)] of the shipped levels. An entry
    that contains "Line" is a line (fields: Line, table, colour), any other non-empty entry an
    object (fields: table, colour), as the level format says."""
    out = []
    for n, rel in enumerate(read_json("config/_Levels.json").get("levels", []), 1):
        level = read_json(rel)
        names = set()
        for component in level.get("components", []):
            for entry in component.get("objects", []):
                fields = entry.split(".")
                if "Line" in entry and len(fields) >= 3:
                    names.add(fields[2])
                elif not "Line" in entry and len(fields) >= 2:
                    names.add(fields[1])
        out.append((n, rel, sorted(names)))
    return out


# ---------------------------------------------------------------- measuring

def distance(colours, a, b, view):
    la = srgb_to_lab(simulate(colours[a], view))
    lb = srgb_to_lab(simulate(colours[b], view))
    return float(ciede2000(la, lb))


def smallest(colours, names, view):
    """(distance, name, name) of the closest pair, or None for fewer than two names."""
    pairs = [(distance(colours, a, b, view), a, b) for a, b in itertools.combinations(names, 2)]
    return min(pairs) if pairs else None


def measure():
    today, mode = game_colours()
    levels = level_colour_names()
    for n, rel, names in levels:
        for name in names:
            if name not in today:
                sys.exit(f"{rel}: colour {name!r} is in no colour table")
            if name not in mode:
                sys.exit(f"{rel}: colour {name!r} is not in the colour-blind palette")
    rows = []
    for n, rel, names in levels:
        rows.append((n, names, {v: smallest(today, names, v) for v in VIEWS},
                     {v: smallest(mode, names, v) for v in VIEWS}))
    return today, mode, rows


def overall(rows, which):
    best = {}
    for _, _, t, m in rows:
        for v in VIEWS:
            r = (t if which == "today" else m)[v]
            if r and (v not in best or r < best[v]):
                best[v] = r
    return best


def fmt(r):
    return "–" if r is None else f"{r[0]:.1f} ({r[1]}/{r[2]})"


# ---------------------------------------------------------------- measuring on screenshots

SHOT_SIZE = (540, 960)
SHOT_TIMES = (2.0, 3.5, 5.0, 6.5, 8.0)  # play starts at 0.8 s; no level is lost this early
NEAR_DEPTH = 9.0  # targets farther than this are too small on screen to sample
OCCLUDED = (60, 80)  # pixels across and up from a nearer object within which a point is hidden
SECTION = "## Measured on screenshots"


def data_without_symbols(work):
    """A copy of the data whose colour symbols draw no mark."""
    copy = os.path.join(work, "data")
    shutil.copytree(DATA, copy)
    path = os.path.join(copy, "scenes", "gameplay.json")
    with open(path) as f:
        scene = json.load(f)

    def strip(o):
        for c in o.get("components", []):
            if c.get("type") == "UColorSymbols":
                c["marks"] = []
        for ch in o.get("children", []):
            strip(ch)
    for o in scene["objects"]:
        strip(o)
    with open(path, "w") as f:
        json.dump(scene, f)
    return copy


def play_level(exe, data, work, level, on):
    """Screenshots and target dumps of the start of one level; [(image, targets)]."""
    run = os.path.join(work, f"level{level:02d}-{int(on)}")
    os.makedirs(run)
    save = os.path.join(run, "save")
    for key, value in (("CurrentLevel", level - 1), ("CurrentLoopLevel", level - 1), ("accepted", 1),
                       ("colorBlindMode", int(on))):
        subprocess.run([exe, "prefs", "--save-dir", save, "set", key, str(value)], check=True,
                       stdout=subprocess.DEVNULL)
    lines = ["0.8 tap"]
    for i, t in enumerate(SHOT_TIMES):
        lines += [f"{t} dump /GameCanvas/ColorSymbols", f"{t} screenshot {run}/shot{i}.png"]
    lines.append(f"{SHOT_TIMES[-1] + 0.2} quit")
    script = os.path.join(run, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run(["xvfb-run", "-a", "-s", f"-screen 0 {SHOT_SIZE[0]}x{SHOT_SIZE[1]}x24", exe, "--data", data,
                          "--save-dir", save, "--width", str(SHOT_SIZE[0]), "--height", str(SHOT_SIZE[1]), "--mute",
                          "--offline", "--script", script], capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        sys.exit(f"level {level}: the window run failed:\n{out.stderr}")
    dumps = [json.loads(line[5:]) for line in out.stdout.splitlines() if line.startswith("DUMP ")]
    shots = []
    for i, d in enumerate(dumps):
        targets = next(c["targets"] for c in d["components"] if c["type"] == "UColorSymbols")
        shots.append((np.asarray(Image.open(f"{run}/shot{i}.png").convert("RGB"), np.float64), targets))
    return shots


def sample(shots):
    """Colour name -> the median lit colour of its accepted patches."""
    patches = {}
    for img, targets in shots:
        h, w = img.shape[:2]
        objects = [t for t in targets if t["kind"] == "object"]
        for t in targets:
            if t["depth"] > NEAR_DEPTH:
                continue
            # An object just in front, a little lower on the screen, hides this point.
            if any(o["depth"] < t["depth"] and abs(o["screen"][0] - t["screen"][0]) < OCCLUDED[0] and
                   0 < t["screen"][1] - o["screen"][1] < OCCLUDED[1] for o in objects):
                continue
            r = 2 if t["kind"] == "line" else 3
            x, y = int(round(t["screen"][0])), int(round(h - t["screen"][1]))
            if x - r < 0 or y - r < 0 or x + r >= w or y + r >= h:
                continue
            patch = img[y - r:y + r + 1, x - r:x + r + 1].reshape(-1, 3)
            if patch.std(axis=0).max() > 14:  # an edge, a highlight or a text across it
                continue
            patches.setdefault(t["color"], []).append(np.median(patch, axis=0))
    return {name: np.median(np.array(p), axis=0) for name, p in patches.items()}


def measure_screenshots(exe):
    levels = level_colour_names()
    with tempfile.TemporaryDirectory() as work:
        data = data_without_symbols(work)
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for n, _, _ in levels:
                for on in (False, True):
                    jobs[(n, on)] = pool.submit(play_level, exe, data, work, n, on)
            lit = {key: sample(job.result()) for key, job in jobs.items()}
    rows = []
    for n, _, names in levels:
        row = []
        for on in (False, True):
            seen = [name for name in names if name in lit[(n, on)]]
            row.append(({v: smallest(lit[(n, on)], seen, v) for v in VIEWS}, sorted(set(names) - set(seen))))
        rows.append((n, names, row[0], row[1]))
    return rows


def screenshot_section(rows, palette_line):
    t_all, m_all = {}, {}
    for _, _, (t, _), (m, _) in rows:
        for v in VIEWS:
            for acc, r in ((t_all, t[v]), (m_all, m[v])):
                if r and (v not in acc or r < acc[v]):
                    acc[v] = r
    passes = all(m_all[v][0] >= MIN_DISTANCE for v in m_all)
    lines = [SECTION, "",
             "The same pairs, with each colour as the window shows it lit: the median of pixel patches at",
             "the knife, the objects and the lines in screenshots of the first seconds of every level",
             f"({SHOT_SIZE[0]}x{SHOT_SIZE[1]}, Mesa's software renderer, `--screenshots`). A colour that no",
             "patch caught in a level is left out of that level's pairs (listed as not seen). The window",
             "runs on its own clock, so these figures move a little from one run to the next.",
             "",
             palette_line,
             "",
             f"On screenshots the mode {'keeps' if passes else 'does NOT keep'} every pair at least "
             f"{MIN_DISTANCE:.0f} apart.",
             "",
             "| View | Today, lit | Mode, lit |",
             "|---|---|---|"]
    for v in VIEWS:
        lines.append(f"| {v} | {fmt(t_all.get(v))} | {fmt(m_all.get(v))} |")
    lines += ["", "| Level | not seen today | not seen in the mode | " + " | ".join(VIEWS) + " |",
              "|---|---|---|" + "---|" * len(VIEWS)]
    for n, _, (t, t_missing), (m, m_missing) in rows:
        cells = ["–" if t[v] is None or m[v] is None else f"{t[v][0]:.1f} → {m[v][0]:.1f}" for v in VIEWS]
        lines.append(f"| {n} | {', '.join(t_missing) or '–'} | {', '.join(m_missing) or '–'} | " +
                     " | ".join(cells) + " |")
    return "\n".join(lines) + "\n", passes


def palette_line(mode):
    return "Palette measured: " + ", ".join(f"{n} #{'%02X%02X%02X' % mode[n]}" for n in sorted(mode)) + "."


def committed_section():
    try:
        with open(REPORT) as f:
            text = f.read()
    except OSError:
        return None
    i = text.find(SECTION)
    return text[i:] if i >= 0 else None


def report(today, mode, rows):
    t_all, m_all = overall(rows, "today"), overall(rows, "mode")
    passes = all(m_all[v][0] >= MIN_DISTANCE for v in VIEWS if v in m_all)
    lines = [
        "# Colour vision",
        "",
        "Written by `tools/color_vision_report.py`; run it again after changing a colour table, the",
        "colour-blind palette or the levels (`--check` says whether this file is current).",
        "",
        "The rules tell colours apart by their exact values: an object is cut well only with a knife",
        "of its colour, and a line gives the knife its colour. This report takes, for every shipped",
        "level, every pair of different colours its objects and lines use, and gives the smallest",
        "CIEDE2000 difference between the two as drawn, for normal vision and for the three common",
        "dichromacies simulated with the matrices of Machado, Oliveira and Fernandes (2009) at",
        "severity 1.0. \"Today\" is the colour tables' own colours; \"mode\" is the colour-blind-safe",
        "palette (`data/config/_ColorBlindPalette.json`), which the game draws with when the",
        "setting `colorBlindMode` is on. The mode also marks every colour with a symbol. The colours",
        "are the flat colours the materials are given, before the scene's lighting.",
        "",
        f"The mode's aim: at least {MIN_DISTANCE:.0f} for every pair in every view. "
        f"It {'is met' if passes else 'is NOT met'}.",
        "",
        "## Smallest difference over all levels",
        "",
        "| View | Today | Mode |",
        "|---|---|---|",
    ]
    for v in VIEWS:
        lines.append(f"| {v} | {fmt(t_all.get(v))} | {fmt(m_all.get(v))} |")
    lines += ["", "## Colours", "", "| Name | Today | Mode | Symbol in the mode |", "|---|---|---|---|"]
    palette = read_json(read_json("config/_ObjectColorsContainer.json")["colorBlindPalette"])
    symbols = dict(zip(palette.get("colorNames", []), palette.get("symbols", [])))
    for name in sorted(today):
        sym = os.path.splitext(os.path.basename(symbols.get(name, "")))[0].replace("symbol_", "") or "–"
        m = "#%02X%02X%02X" % mode[name] if name in mode else "–"
        lines.append(f"| {name} | #{'%02X%02X%02X' % today[name]} | {m} | {sym} |")
    lines += ["", "## Per level (today → mode)", "",
              "| Level | Colours | " + " | ".join(VIEWS) + " |",
              "|---|---|" + "---|" * len(VIEWS)]
    for n, names, t, m in rows:
        cells = []
        for v in VIEWS:
            cells.append("–" if t[v] is None else f"{t[v][0]:.1f} → {m[v][0]:.1f}")
        lines.append(f"| {n} | {', '.join(names)} | " + " | ".join(cells) + " |")
    lines += ["", "![The colours in each view, today and in the mode](images/colour_vision.png)", "", ""]
    return "\n".join(lines), passes


def picture(today, mode, used):
    """Swatches of the colours the levels use: a row per view, today's beside the mode's."""
    sw, gap, label_w, head = 56, 6, 150, 34
    names = [n for n in sorted(today) if n in used]
    block = len(names) * (sw + gap)
    w = label_w + 2 * block + 30
    h = head + len(VIEWS) * (sw + gap) + 10
    img = Image.new("RGB", (w, h), (246, 247, 251))
    d = ImageDraw.Draw(img)
    font = ImageFont.load_default()
    d.text((label_w, 10), "today", fill=(40, 50, 80), font=font)
    d.text((label_w + block + 30, 10), "colour-blind-safe mode", fill=(40, 50, 80), font=font)
    for row, view in enumerate(VIEWS):
        y = head + row * (sw + gap)
        d.text((10, y + sw // 2 - 6), view, fill=(40, 50, 80), font=font)
        for col, (colours, x0) in enumerate(((today, label_w), (mode, label_w + block + 30))):
            for i, name in enumerate(names):
                rgb = tuple(int(round(c)) for c in simulate(colours[name], view))
                x = x0 + i * (sw + gap)
                d.rectangle([x, y, x + sw, y + sw], fill=rgb)
    return img


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 when the committed report differs or the mode fails")
    parser.add_argument("--screenshots", action="store_true",
                        help="also measure the lit colours on screenshots of window runs (needs xvfb-run)")
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "test", "app", "cutboard"),
                        help="the game for --screenshots (default: build/test/app/cutboard)")
    args = parser.parse_args()
    self_test()
    today, mode, rows = measure()
    text, passes = report(today, mode, rows)
    section = committed_section()
    shots_pass = True
    if args.screenshots and not args.check:
        section, shots_pass = screenshot_section(measure_screenshots(os.path.abspath(args.exe)), palette_line(mode))
    if args.check:
        try:
            with open(REPORT) as f:
                current = f.read()
        except OSError:
            current = None
        if current != text + (section or ""):
            print(f"{os.path.relpath(REPORT, ROOT)} is not current: run python3 tools/color_vision_report.py")
            return 1
        if section and palette_line(mode) not in section:
            print("the screenshot measurements are of another palette: run python3 tools/color_vision_report.py "
                  "--screenshots")
            return 1
        if not passes:
            print(f"the colour-blind palette leaves a pair closer than {MIN_DISTANCE:.0f}")
            return 1
        print("colour vision report current; the mode keeps every pair at least "
              f"{MIN_DISTANCE:.0f} apart")
        return 0
    with open(REPORT, "w") as f:
        f.write(text + (section or ""))
    used = {name for _, names, _, _ in rows for name in names}
    os.makedirs(os.path.dirname(PICTURE), exist_ok=True)
    picture(today, mode, used).save(PICTURE, "PNG", optimize=True)
    for v in VIEWS:
        t, m = overall(rows, "today").get(v), overall(rows, "mode").get(v)
        print(f"{v:13s} today {fmt(t):28s} mode {fmt(m)}")
    return 0 if passes and shots_pass else 1


if __name__ == "__main__":
    sys.exit(main())
