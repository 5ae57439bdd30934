#!/usr/bin/env bash
# Installs the dependencies, builds the program for Linux and (cross-built)
# for 64-bit Windows, and runs every test through ctest under a virtual
# display: unit tests, window tests of the Linux program, the same window
# tests of the Windows program under Wine, and the checks of the Windows
# executables (headers, identity, signature). PLUGWRIGHT_SKIP_WINDOWS=1
# leaves the Windows part out.
# Then the sanitizer tree (tests/fuzz/README.md): the unit tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target
# for PLUGWRIGHT_FUZZ_SECONDS (default 60); PLUGWRIGHT_SKIP_FUZZ=1 leaves that
# part out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/install-dependencies.sh"

windows_args=(-DPLUGWRIGHT_WINDOWS_BUILDS=)
if [ "${PLUGWRIGHT_SKIP_WINDOWS:-0}" != 1 ]; then
  "$here/tools/windows/setup-mingw.sh" --wine
  "$here/tools/build.sh"
  # Both builds also make the second product's installer for the identity
  # tests; the x86_64 one is signed with a throw-away certificate, so that
  # its window tests run the signed program, and the i686 one is not.
  mapfile -t signing < <("$here/tools/windows/make-test-certificate.sh" "$here/build/test-signing")
  [ "${#signing[@]}" = 2 ] || { echo "could not make the test certificate" >&2; exit 1; }
  "$here/tools/windows/build-windows.sh" i686 -DPLUGWRIGHT_IDENTITY_TEST_INSTALLER=ON \
    -DPLUGWRIGHT_SIGN_PKCS12= -DPLUGWRIGHT_SIGN_PASSWORD_FILE=
  "$here/tools/windows/build-windows.sh" x86_64 -DPLUGWRIGHT_IDENTITY_TEST_INSTALLER=ON \
    -DPLUGWRIGHT_SIGN_PKCS12="${signing[0]}" -DPLUGWRIGHT_SIGN_PASSWORD_FILE="${signing[1]}"
  windows_args=(-DPLUGWRIGHT_WINDOWS_BUILDS="$here/build-win-x86_64;$here/build-win-i686")
fi
"$here/tools/build.sh" "${windows_args[@]}"

source "$here/tools/xvfb.sh"
start_xvfb
# The framework asks gsettings for the desktop theme, and gsettings' dconf
# back end then writes $HOME/.cache/dconf/user, from another process, a
# moment later: into the temporary home of whichever test runs, which the
# tests that check for writes outside their folders count against the code.
export GSETTINGS_BACKEND=memory
(cd "$here/build" && ctest --output-on-failure -j 2 "$@")

if [ "${PLUGWRIGHT_SKIP_FUZZ:-0}" != 1 ]; then
  "$here/tests/fuzz/build.sh" "$here/build-fuzz"
  "$here/tests/fuzz/unit-tests.sh" "$here/build-fuzz" "$@"
  "$here/tests/fuzz/run.sh" "$here/build-fuzz" "${PLUGWRIGHT_FUZZ_SECONDS:-60}"
fi
