#!/usr/bin/env bash
# Configures and builds the sanitizer tree (default build-fuzz/): the JUCE
# modules, the program's code, the unit tests and the fuzz targets, all with
# clang 14, AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage instrumentation (cmake/sanitizers.cmake).
#
#   tests/fuzz/build.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-fuzz}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DPLUGWRIGHT_SANITIZERS=ON -DPLUGWRIGHT_WINDOWS_BUILDS= >/dev/null
# Only what the sanitizer runs need: no installers, no window-test packages.
cmake --build "$build" -j "$(nproc)" --target plugwright_tests plugwright_fuzz_targets
