#!/usr/bin/env bash
# Runs the unit tests of the sanitizer tree (tests/fuzz/build.sh) through
# ctest under a virtual display. Left out here, run in the normal build only:
# the window tests of the program, and the two file-search tests whose
# assertions are about wall-clock time (a 20,000-file walk ending within the
# search window's one-second reveal delay; the window first in sight after
# 900 ms), which the sanitizers' slowdown breaks rather than any fault.
# Extra arguments go to ctest.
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
timed='^FileSearch\.(AQuickSearchKeepsItsWindowInvisibleAndLeavesNoneBehind|ALongSearchComesIntoSightAfterOneSecondOnly)$'
ctest --output-on-failure -j 2 -E "^window\.|^windows\.|$timed" "$@"
