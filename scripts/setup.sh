#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: packages that are
# already present are left alone and nothing is downloaded when none is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev
  libgl1-mesa-dri libegl-mesa0
  libopenal-dev libsndfile1-dev nlohmann-json3-dev libsqlite3-dev
  libstb-dev libtinygltf-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-league-spartan fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev file desktop-file-utils python3-jsonschema
  python3-numpy python3-pil sox time
  xvfb xauth x11-utils xdotool
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "error: missing packages (${missing[*]}) and no sudo to install them; run this script as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
