#!/usr/bin/env python3
"""Lays the web page beside the linked game in BUILD_DIR.

    python3 scripts/assemble-web.py BUILD_DIR

BUILD_DIR must already hold the game: cutboard.js, cutboard.wasm and cutboard.data. The page
(web/), the icons in the sizes browsers ask for when installing, and the loading screen's font
are copied next to them. Then every file of the build is listed with its size and SHA-256 in
build-manifest.json, which the loader reads for its progress totals, and the same list is
written into sw.js, so the offline worker caches exactly this build under the name
cutboard-<version>, and a build with any changed file gets a new worker and a new cache.
"""
import argparse
import hashlib
import json
import os
import shutil
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WEB = os.path.join(ROOT, "web")
ICONS = os.path.join(ROOT, "dist", "icons", "hicolor")
GAME_FILES = ("cutboard.js", "cutboard.wasm", "cutboard.data")
MANIFEST = "build-manifest.json"
WORKER = "sw.js"
WORKER_PLACEHOLDER = "const BUILD = null; // build list"
# The loading screen's title face is the game's display font; Debian's package holds it here.
FONT_SOURCES = (
    "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
    "/usr/share/fonts/truetype/league-spartan/LeagueSpartan-Bold.ttf",
)
FONT_TARGET = os.path.join("fonts", "league-spartan-bold.otf")
# What a build system may leave in the same directory; it is no part of what the page loads.
SKIPPED_DIRS = {"CMakeFiles", ".cache", "__pycache__"}
SKIPPED_FILES = {"CMakeCache.txt", "Makefile", "build.ninja", "cmake_install.cmake", "compile_commands.json"}
SKIPPED_SUFFIXES = (".o", ".a", ".d", ".ninja_log", ".ninja_deps", ".tmp")


class AssemblyError(Exception):
    pass


def load_pillow():
    try:
        from PIL import Image  # noqa: F401  (Debian: python3-pil, installed by scripts/setup.sh)
    except ImportError:
        # An interpreter ahead of Debian's on PATH may lack Pillow; Debian's own has it.
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.access(system, os.X_OK) \
                and not os.environ.get("CUTBOARD_ASSEMBLE_REEXEC"):
            os.environ["CUTBOARD_ASSEMBLE_REEXEC"] = "1"
            os.execv(system, [system] + sys.argv)
        raise AssemblyError("Pillow is missing (Debian package python3-pil; scripts/setup.sh installs it)")
    from PIL import Image
    return Image


def check_game(build_dir):
    if not os.path.isdir(build_dir):
        raise AssemblyError(f"{build_dir}: no such directory; build the game first (scripts/build-web.sh)")
    missing = [name for name in GAME_FILES if not os.path.isfile(os.path.join(build_dir, name))]
    empty = [name for name in GAME_FILES if name not in missing and os.path.getsize(os.path.join(build_dir, name)) == 0]
    if missing or empty:
        parts = []
        if missing:
            parts.append("missing " + ", ".join(missing))
        if empty:
            parts.append("empty " + ", ".join(empty))
        raise AssemblyError(f"{build_dir}: not a linked game ({'; '.join(parts)}); build it with scripts/build-web.sh")


def copy_page(build_dir):
    for name in sorted(os.listdir(WEB)):
        source = os.path.join(WEB, name)
        if os.path.isfile(source) and name != WORKER:
            shutil.copyfile(source, os.path.join(build_dir, name))


def make_icons(build_dir, Image):
    out = os.path.join(build_dir, "icons")
    os.makedirs(out, exist_ok=True)
    for size in (256, 512):
        source = os.path.join(ICONS, f"{size}x{size}", "apps", "cutboard.png")
        if not os.path.isfile(source):
            raise AssemblyError(f"{source}: icon missing (tools/make_icons.py draws it)")
        shutil.copyfile(source, os.path.join(out, f"cutboard-{size}.png"))
    with Image.open(os.path.join(ICONS, "512x512", "apps", "cutboard.png")) as big:
        big = big.convert("RGBA")
        big.resize((192, 192), Image.LANCZOS).save(os.path.join(out, "cutboard-192.png"), optimize=True)
        # A home-screen icon on iOS has no transparency: corners would turn black, so the
        # tile's own colour fills them.
        tile = Image.new("RGBA", big.size, big.getpixel((big.width // 2, big.height // 8))[:3] + (255,))
        tile.alpha_composite(big)
        tile.convert("RGB").resize((180, 180), Image.LANCZOS).save(os.path.join(out, "apple-touch-icon.png"), optimize=True)


def copy_font(build_dir):
    target = os.path.join(build_dir, FONT_TARGET)
    for source in FONT_SOURCES:
        if os.path.isfile(source):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(source, target)
            return
    if os.path.exists(target):
        os.remove(target)
    print("assemble-web: League Spartan not found (Debian package fonts-league-spartan); "
          "the loading screen falls back to a system face", file=sys.stderr)


def check_references(build_dir):
    """The committed page names files the assembly makes; each must be there."""
    with open(os.path.join(build_dir, "manifest.webmanifest"), encoding="utf-8") as f:
        try:
            manifest = json.load(f)
        except json.JSONDecodeError as e:
            raise AssemblyError(f"web/manifest.webmanifest: line {e.lineno} column {e.colno}: {e.msg}")
    for icon in manifest.get("icons", []):
        if not os.path.isfile(os.path.join(build_dir, icon["src"])):
            raise AssemblyError(f"web/manifest.webmanifest: icon {icon['src']} is not made by the assembly")


def build_files(build_dir):
    files = []
    for folder, dirs, names in os.walk(build_dir):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("."))
        for name in sorted(names):
            if name.startswith(".") or name in SKIPPED_FILES or name.endswith(SKIPPED_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(folder, name), build_dir).replace(os.sep, "/")
            if path in (MANIFEST, WORKER):
                continue
            files.append(describe(build_dir, path))
    return files


def describe(build_dir, path):
    digest = hashlib.sha256()
    with open(os.path.join(build_dir, path), "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return {"path": path, "size": os.path.getsize(os.path.join(build_dir, path)), "sha256": digest.hexdigest()}


def write_manifest_and_worker(build_dir, files):
    listing = "".join(f"{f['path']} {f['size']} {f['sha256']}\n" for f in files)
    version = hashlib.sha256(listing.encode("utf-8")).hexdigest()[:16]
    with open(os.path.join(build_dir, MANIFEST), "w", encoding="utf-8") as f:
        json.dump({"version": version, "files": files}, f, indent=1)
        f.write("\n")
    precached = files + [describe(build_dir, MANIFEST)]

    with open(os.path.join(WEB, WORKER), encoding="utf-8") as f:
        worker = f.read()
    if worker.count(WORKER_PLACEHOLDER) != 1:
        raise AssemblyError(f"web/{WORKER}: needs the line '{WORKER_PLACEHOLDER}' exactly once")
    build = json.dumps({"version": version, "files": precached}, separators=(",", ":"))
    worker = worker.replace(WORKER_PLACEHOLDER, f"const BUILD = {build};")
    with open(os.path.join(build_dir, WORKER), "w", encoding="utf-8") as f:
        f.write(worker)
    return version, precached


def main():
    parser = argparse.ArgumentParser(description="Lay the web page beside the linked game.")
    parser.add_argument("build_dir", metavar="BUILD_DIR", help="directory holding cutboard.js, .wasm and .data")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    try:
        check_game(build_dir)
        Image = load_pillow()
        copy_page(build_dir)
        make_icons(build_dir, Image)
        copy_font(build_dir)
        check_references(build_dir)
        version, files = write_manifest_and_worker(build_dir, build_files(build_dir))
    except AssemblyError as e:
        print(f"assemble-web: error: {e}", file=sys.stderr)
        return 1
    total = sum(f["size"] for f in files)
    print(f"assemble-web: {args.build_dir}: build {version}, {len(files)} files, {total / 1048576:.1f} MB cached for offline play")
    return 0


if __name__ == "__main__":
    sys.exit(main())
