#!/usr/bin/env bash
# Installs the dependencies, builds, and opens the installer on its embedded
# demo package.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/install-dependencies.sh"
# Only the program: the tests and their installers are ./test.sh's business.
"$here/tools/build.sh" --target Plugwright

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "Built $here/build/Plugwright, but there is no display to show it on." >&2
  echo "Run it under a virtual display instead:  xvfb-run -a -s '-screen 0 1280x1024x24' $here/build/Plugwright" >&2
  exit 1
fi
exec "$here/build/Plugwright"
