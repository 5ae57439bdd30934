#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12, then fetches
# the fonts from the npm registry. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config ccache
  juce-modules-source zlib1g-dev libpng-dev libjpeg-dev
  libgtest-dev
  xvfb xdotool x11-utils imagemagick
  unzip zip libminizip-dev
  # The sanitizer build and the fuzz targets (tests/fuzz): clang with
  # libFuzzer and the sanitizer runtimes, llvm-symbolizer for readable
  # reports, python3 for the seed script.
  clang-14 libclang-rt-14-dev llvm-14 python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with a Node.js of its own (which then conflicts with Debian's npm).
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$here/tools/fetch-fonts.sh"
