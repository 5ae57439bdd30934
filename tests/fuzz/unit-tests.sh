#!/usr/bin/env bash
# Runs the unit tests of the sanitizer tree (tests/fuzz/build.sh) through
# ctest under a virtual display; the window tests of the program belong to the
# normal build and are left out here. Extra arguments go to ctest.
#
#   tests/fuzz/unit-tests.sh BUILD_DIR [CTEST_ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { sed -n '2,6p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
source "$here/../../tools/xvfb.sh"
start_xvfb
source "$here/sanitizer-env.sh"
cd "$build"
ctest --output-on-failure -j 2 -E '^window\.|^windows\.' "$@"
