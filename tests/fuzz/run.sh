#!/usr/bin/env bash
# Runs the fuzz targets of a sanitizer build tree one after the other, each in
# one libFuzzer process for a fixed time, on its seeds and regression inputs.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
#
# Every regression input is run first (libFuzzer reads the whole corpus before
# it mutates); a crash, a memory error, undefined behaviour, a leak, a hang
# (-timeout), too much memory (-rss_limit_mb) or an oracle failure stops the
# target, leaves the input in BUILD_DIR/fuzz-artifacts/TARGET/ and makes the
# script exit with 1 after the remaining targets. New coverage goes to
# BUILD_DIR/fuzz-corpus/TARGET/; the seeds in the repository stay as they are.
# Each run's log is BUILD_DIR/fuzz-logs/TARGET.log; its last status line
# (executions, cov:, ft:) is printed. PLUGWRIGHT_FUZZ_ARGS adds libFuzzer
# options (the long runs use -fork=1 -ignore_crashes=1 ... to go on past a
# known finding and collect every artifact).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

[ $# -ge 2 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_package_check fuzz_installer_package fuzz_entry_paths)

# The installer target builds the main window's components.
source "$root/tools/xvfb.sh"
start_xvfb

source "$here/sanitizer-env.sh"
# The installer target writes every input's files: a memory file system
# where there is one keeps that from the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

failed=()
for target in "${targets[@]}"; do
  case $target in
    fuzz_entry_paths) seeds=$here/seeds/entry-paths dict=$here/paths.dict ;;
    fuzz_package_check|fuzz_installer_package) seeds=$here/seeds/packages dict=$here/zip.dict ;;
    *) echo "unknown fuzz target $target" >&2; exit 2 ;;
  esac
  corpus=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts/$target
  log=$build/fuzz-logs/$target.log
  regressions=$here/regressions/$target
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  dirs=("$corpus" "$seeds")
  [ -d "$regressions" ] && dirs+=("$regressions")

  echo "fuzzing $target for ${seconds}s (log: $log)"
  status=0
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
    -dict="$dict" -print_final_stats=1 -artifact_prefix="$artifacts/" ${PLUGWRIGHT_FUZZ_ARGS:-} \
    "${dirs[@]}" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+:? +(DONE|pulse|NEW|REDUCE|INITED|cov:)' "$log" | tail -n 1 || true
  grep -E '^stat::number_of_executed_units' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "FINDING in $target (exit $status):" >&2
    grep -E -A 30 '==ERROR|==fuzz oracle==|runtime error|ALARM|out-of-memory|deadly signal' "$log" | head -n 60 >&2 || tail -n 40 "$log" >&2
    ls -1 "$artifacts" >&2 || true
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets with findings: ${failed[*]}" >&2
  exit 1
fi
