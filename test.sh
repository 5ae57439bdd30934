#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test through ctest under
# a virtual display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/install-dependencies.sh"
"$here/tools/build.sh"

source "$here/tools/xvfb.sh"
start_xvfb
cd "$here/build"
ctest --output-on-failure -j 2 "$@"
