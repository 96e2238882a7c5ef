#!/usr/bin/env python3
"""The shipped sounds keep their mix, and a copy knocked out of it is named.

    sound_mix_test.py TOOL DATA
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def run(tool, data):
    return subprocess.run([sys.executable, tool, "--data", data, "--check"], capture_output=True, text=True)


def main():
    tool, data = sys.argv[1], sys.argv[2]
    failures = []

    shipped = run(tool, data)
    if shipped.returncode != 0:
        failures.append("shipped data out of the mix:\n" + shipped.stdout + shipped.stderr)
    for name in ("cut_good", "level_lose", "music_kitchen"):
        if name not in shipped.stdout:
            failures.append(f"the table has no row for {name}")

    # Each case turns one sound's playing volume and must be named by the check.
    cases = [
        ("templates/sounds/cut_good.json", 0.3, "cut_good: "),        # a cut 10 dB under the rest
        ("templates/sounds/knife_recolor.json", 3.0, "knife_recolor: "),  # a line louder than cuts, clipping
    ]
    for file, volume, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "data")
            for folder in ("audio", "templates/sounds", "scenes"):
                shutil.copytree(os.path.join(data, folder), os.path.join(copy, folder))
            path = os.path.join(copy, file)
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            doc["components"][0]["volume"] = volume
            with open(path, "w", encoding="utf-8") as f:
                json.dump(doc, f)
            result = run(tool, copy)
            if result.returncode == 0 or expected not in result.stderr:
                failures.append(f"{file} at volume {volume}: not named ({result.returncode}):\n{result.stderr}")

    for f in failures:
        print("FAIL: " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
