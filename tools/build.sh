#!/usr/bin/env bash
# Configures and builds into build/.
#
#   tools/build.sh [--target NAME]... [cmake options]
#
# --target builds only NAME (and what it needs); without it, everything,
# the tests included. Other arguments go to cmake.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ $# -gt 0 ] && [ "$1" = --target ]; do
  targets+=(--target "${2:?--target needs a name}")
  shift 2
done
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$here/build" -j "$(nproc)" "${targets[@]}"
