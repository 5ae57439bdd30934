#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (full-scale demo package, no tests)
# and prints a table of medians, each figure next to its peer measured in the
# same run. See bench/README.md.
#
#   bench/run.sh [RUNS]        RUNS rounds after one warm-up round (default 7, at least 5)
#
# Environment: BENCH_DISPLAY (default 77) is the first X display number tried
# for the private Xvfb; BENCH_SEARCH_FILES (default 100000) the size of the
# search tree.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
runs=${1:-7}
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 5 ] || { echo "usage: bench/run.sh [RUNS >= 5]" >&2; exit 2; }
search_files=${BENCH_SEARCH_FILES:-100000}
search_pattern='*.lumbra'

log() { echo "[bench $(date +%T)] $*" >&2; }

# --- dependencies and build ---------------------------------------------------
"$here/tools/install-dependencies.sh" >&2
bench_packages=(libx11-dev libxtst-dev findutils unzip xvfb x11-utils)
missing=()
for p in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

log "configuring $build"
mkdir -p "$build"
# PLUGWRIGHT_BUILD_BENCHMARKS adds bench/ where the top-level CMakeLists.txt
# knows it; add_to_build.cmake adds it otherwise.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPLUGWRIGHT_FULL_SCALE_DEMO=ON -DPLUGWRIGHT_BUILD_TESTS=OFF -DPLUGWRIGHT_BUILD_BENCHMARKS=ON \
  -DCMAKE_PROJECT_INCLUDE="$here/bench/add_to_build.cmake" >"$build/bench-configure.log" 2>&1 \
  || { cat "$build/bench-configure.log" >&2; exit 1; }
log "building (two jobs at most; ccache when installed)"
cmake --build "$build" -j 2 --target Plugwright plugwright_bench plugwright_bench_installer plugwright_bench_driver >&2

bin="$build/bench"
driver="$bin/plugwright_bench_driver"
installer="$bin/plugwright_bench_installer"
package="$build/demo/Lumbra-full.zip"
[ -f "$package" ] || { echo "no package at $package" >&2; exit 1; }
package_bytes=$(stat -c %s "$package")

# --- a display of our own -------------------------------------------------------
xvfb_pid=""
work=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$work" ] && [ -d "$work" ]; then
    chmod -R u+rwX "$work" 2>/dev/null || true
    rm -rf "$work" || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb() {
  local n
  for n in $(seq "${BENCH_DISPLAY:-77}" $((${BENCH_DISPLAY:-77} + 12))); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 50); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  echo "could not start Xvfb" >&2
  return 1
}
start_xvfb
log "Xvfb on $DISPLAY"

# --- rounds -----------------------------------------------------------------------
results="$build/bench-results"
mkdir -p "$results"
stamp=$(date +%Y%m%d-%H%M%S)
raw="$results/$stamp.txt"
work=$(mktemp -d "$build/bench-work.XXXXXX")
# The entries the installer writes: everything but metaData/ and the two notes.
entries=('VST 32bit/*' 'VST 64bit/*' 'VST3 32bit/*' 'VST3 64bit/*' 'AAX/*' 'ContentLibrary/*')

files_and_bytes() { find "$1" -type f -printf '%s\n' | awk '{ n++; b += $1 } END { printf "%d files, %d bytes", n, b }'; }

empty() {
  chmod -R u+rwX "$1" 2>/dev/null || true
  rm -rf "$1"
  sync
}

program_round() {
  local round=$1 dir="$work/program"
  empty "$dir"
  # An empty Wine prefix with an Avid plug-in folder, so that the AAX row
  # is ticked too and the installer writes every item of the package.
  mkdir -p "$dir/home" "$dir/wine/drive_c/Program Files/Common Files/Avid/Audio/Plug-Ins"
  sync
  local line
  line=$("$driver" install "$installer" "$dir/wine" "$dir/home" "$dir/program.log") \
    || { echo "installer round $round failed: $line" >&2; tail -20 "$dir/program.log" >&2; exit 1; }
  echo "round=$round $line" >>"$raw"
  # The run must have written what unzip writes, plus the settings file.
  local installed
  installed=$(find "$dir/wine/drive_c" -type f ! -name Plugwright.settings -printf '%s\n' \
              | awk '{ n++; b += $1 } END { printf "%d files, %d bytes", n, b }')
  echo "round=$round installed=\"$installed\"" >>"$raw"
  echo "$installed" >"$work/installed.txt"
}

peer_round() {
  local round=$1 out="$work/unzip" line
  sync
  line=$("$driver" time unzip -tq "$package") || { echo "unzip -t failed" >&2; exit 1; }
  echo "round=$round peer=unzip_t $line" >>"$raw"
  empty "$out"
  mkdir -p "$out"
  sync
  line=$("$driver" time unzip -o -q "$package" "${entries[@]}" -d "$out") || { echo "unzip -o failed" >&2; exit 1; }
  echo "round=$round peer=unzip_o $line" >>"$raw"
  echo "$(files_and_bytes "$out")" >"$work/unzipped.txt"
  empty "$out"
}

{
  echo "# $(date -Iseconds) $(uname -srm)"
  echo "# cpus=$(nproc) mem_kb=$(awk '/MemTotal/ {print $2}' /proc/meminfo) package_bytes=$package_bytes"
  echo "# loadavg_before=$(cut -d' ' -f1-3 /proc/loadavg)"
} >"$raw"

log "warm-up round"
program_round 0
peer_round 0
if ! cmp -s "$work/installed.txt" "$work/unzipped.txt"; then
  echo "the installer wrote $(cat "$work/installed.txt"), unzip $(cat "$work/unzipped.txt")" >&2
  exit 1
fi
echo "# written by both: $(cat "$work/installed.txt")" >>"$raw"

for round in $(seq "$runs"); do
  log "round $round of $runs"
  # Alternate who goes first, so neither always finds the caches warmer.
  if [ $((round % 2)) = 1 ]; then
    program_round "$round"; peer_round "$round"
  else
    peer_round "$round"; program_round "$round"
  fi
done
empty "$work/program"

log "search: $search_files files"
tree="$build/bench-tree"
"$bin/plugwright_bench" make-tree "$tree" "$search_files" >&2
"$bin/plugwright_bench" search "$tree" "$search_pattern" "$runs" | sed 's/^/search /' >>"$raw"
echo "# loadavg_after=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$raw"

# --- the table ----------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# column KEY FILTER: the values of KEY in the counted rounds' lines that
# match FILTER (the installer's lines hold startup_ms=).
column() { grep -v '^#' "$raw" | grep -v '^round=0 ' | grep -- "$2" | sed -n "s/.*\<$1=\([^ ]*\).*/\1/p"; }
# difference A B: A - B per installer line.
difference() {
  grep -v '^#' "$raw" | grep -v '^round=0 ' | grep -- 'startup_ms=' \
    | awk -v a="$1" -v b="$2" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } print f[a] - f[b] }'
}
fmt() { awk -v v="$1" 'BEGIN { printf "%.0f", v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "met" : "**missed**" }'; }

startup=$(column startup_ms 'startup_ms=' | median)
prepare=$(column prepare_ms 'startup_ms=' | median)
prepare_pauses=$(column prepare_pauses 'startup_ms=' | median)
prepare_pause_ms=$(column prepare_pause_ms 'startup_ms=' | median)
plan=$(column plan_ms 'startup_ms=' | median)
plan_pauses=$(column plan_pauses 'startup_ms=' | median)
plan_pause_ms=$(column plan_pause_ms 'startup_ms=' | median)
plan_net=$(difference plan_ms plan_pause_ms | median)
install=$(column install_ms 'startup_ms=' | median)
install_pauses=$(column install_pauses 'startup_ms=' | median)
install_pause_ms=$(column install_pause_ms 'startup_ms=' | median)
install_net=$(difference install_ms install_pause_ms | median)
rss_kb=$(column maxrss_kb 'startup_ms=' | median)
unzip_t=$(column ms 'peer=unzip_t' | median)
unzip_o=$(column ms 'peer=unzip_o' | median)
startup_hwm_kb=$(column startup_hwm_kb 'startup_ms=' | median)
end_anon_kb=$(column end_anon_kb 'startup_ms=' | median)
end_file_kb=$(column end_file_kb 'startup_ms=' | median)
search=$(column search_ms '^search' | median)
walk=$(column walk_ms '^search' | median)
walk_cpu=$(column walk_cpu_ms '^search' | median)
empty_search=$(column empty_ms '^search' | median)
find_ms=$(column find_ms '^search' | median)
find_cpu=$(column find_cpu_ms '^search' | median)
matches=$(column matches '^search' | median)
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

rss_bytes=$(awk -v k="$rss_kb" 'BEGIN { printf "%.0f", k * 1024 }')
r_startup=$(ratio "$startup" "$unzip_t")
r_plan=$(ratio "$plan_net" "$unzip_t")
r_install=$(ratio "$install_net" "$unzip_o")
r_memory=$(ratio "$rss_bytes" "$package_bytes")
r_search=$(ratio "$search" "$find_ms")

table="$results/$stamp.md"
{
  echo "Medians of $runs rounds, $(date '+%Y-%m-%d %H:%M'), $(nproc) cores; load average $(sed -n 's/^# loadavg_before=//p' "$raw") before, $(sed -n 's/^# loadavg_after=//p' "$raw") after."
  echo "Package: $package_bytes bytes ($(unzip -Z1 "$package" | wc -l) entries); the installation writes $(sed -n 's/^# written by both: //p' "$raw"), as does unzip -o."
  echo
  echo "| measure | Plugwright | of which 50 ms pauses | without pauses | peer | peer | ratio | target | |"
  echo "|---|---:|---:|---:|---|---:|---:|---:|---|"
  echo "| start-up (process start → main window mapped at 800×600) | $(fmt "$startup") ms | – | $(fmt "$startup") ms | \`unzip -t\` | $(fmt "$unzip_t") ms | $r_startup | ≤ 0.5 | $(verdict "$r_startup" 0.5) |"
  echo "| preparing the rows (\"I Agree\" → rows drawn) | $(fmt "$prepare") ms | $prepare_pauses = $(fmt "$prepare_pause_ms") ms | $(fmt "$(difference prepare_ms prepare_pause_ms | median)") ms | | | | | |"
  echo "| planning with sizes (\"Install Now!\" → confirmation box) | $(fmt "$plan") ms | $plan_pauses = $(fmt "$plan_pause_ms") ms | $(fmt "$plan_net") ms | \`unzip -t\` | $(fmt "$unzip_t") ms | $r_plan | ≤ 1.2 | $(verdict "$r_plan" 1.2) |"
  echo "| installation run (confirmation → \"Installation has finished!\") | $(fmt "$install") ms | $install_pauses = $(fmt "$install_pause_ms") ms | $(fmt "$install_net") ms | \`unzip -o\` | $(fmt "$unzip_o") ms | $r_install | ≤ 1.5 | $(verdict "$r_install" 1.5) |"
  echo "| peak resident memory (at start-up $(mib "$startup_hwm_kb") MiB; at the end $(mib "$end_anon_kb") MiB anonymous + $(mib "$end_file_kb") MiB file-backed) | $(mib "$rss_kb") MiB | | | package size | $(fmt "$(awk -v b="$package_bytes" 'BEGIN { print b / 1048576 }')") MiB | $r_memory | ≤ 2.3 | $(verdict "$r_memory" 2.3) |"
  echo "| \`searchForFiles\`, $search_files files, \`$search_pattern\` ($(fmt "$matches") matches) | $(fmt "$search") ms | – | walk alone $(fmt "$walk") ms (CPU $(fmt "$walk_cpu") ms) | \`find -iname\` | $(fmt "$find_ms") ms (CPU $(fmt "$find_cpu") ms) | $r_search | ≤ 1.5 | $(verdict "$r_search" 1.5) |"
  echo "| \`searchForFiles\` on an empty folder | $(fmt "$empty_search") ms | | | | | | | |"
} >"$table"

log "raw figures: $raw"
log "table: $table"
cat "$table"
