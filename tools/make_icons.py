#!/usr/bin/env python3
"""Draws the application icon in the hicolor sizes: a wooden board with a red tomato and a
knife blade above it, on a rounded tile.

Run `python3 tools/make_icons.py` from the repository root (needs Pillow). The PNG files are
written to dist/icons/hicolor/<size>x<size>/apps/cutboard.png and committed; the build only
installs them.
"""
import os

from PIL import Image, ImageDraw

SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]
CANVAS = 1024  # drawn once at this size, then scaled down
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "icons", "hicolor")


def draw():
    s = CANVAS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Tile: a warm teal rounded square.
    d.rounded_rectangle([40, 40, s - 40, s - 40], radius=200, fill=(38, 120, 130, 255))
    d.rounded_rectangle([40, 40, s - 40, s - 80], radius=200, fill=(52, 150, 160, 255))
    # Board: a light wooden plate seen slightly from above, with its shadow.
    d.rounded_rectangle([150, 560, s - 150, 860], radius=70, fill=(120, 72, 40, 255))
    d.rounded_rectangle([150, 530, s - 150, 820], radius=70, fill=(222, 170, 110, 255))
    for y in (600, 680, 760):
        d.line([(210, y), (s - 210, y)], fill=(200, 146, 90, 255), width=10)
    # Tomato on the board.
    d.ellipse([330, 380, 690, 700], fill=(150, 20, 30, 255))
    d.ellipse([320, 360, 680, 680], fill=(230, 57, 70, 255))
    d.ellipse([400, 420, 480, 490], fill=(255, 150, 150, 255))
    d.polygon([(500, 340), (560, 380), (620, 350), (580, 410), (500, 400), (430, 410), (460, 370)],
              fill=(60, 150, 60, 255))
    # Knife: a blade held diagonally above the tomato, edge down, handle to the upper right.
    d.polygon([(470, 470), (700, 240), (790, 330), (560, 520)], fill=(90, 100, 110, 255))
    d.polygon([(460, 455), (690, 225), (775, 310), (545, 505)], fill=(228, 234, 240, 255))
    d.polygon([(460, 455), (545, 505), (552, 495), (476, 452)], fill=(255, 255, 255, 255))
    d.polygon([(700, 215), (760, 155), (875, 270), (815, 330), (770, 320), (710, 260)], fill=(40, 40, 48, 255))
    d.polygon([(690, 225), (700, 215), (815, 330), (775, 310)], fill=(150, 155, 165, 255))
    return img


def main():
    big = draw()
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        big.resize((size, size), Image.LANCZOS).save(os.path.join(folder, "cutboard.png"), optimize=True)


if __name__ == "__main__":
    main()
