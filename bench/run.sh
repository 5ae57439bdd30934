#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (full-scale demo package, larger
# packages of the same layout, no tests) and prints a table of medians, each
# figure next to its peer measured in the same run. See bench/README.md.
#
#   bench/run.sh [RUNS]        RUNS rounds after one warm-up round (default 7, at least 5)
#
# Environment: BENCH_SIZES (default "168 700 1400") the package sizes in MB,
# one column group each (168 is the full-scale demo package; the others are
# generated once into build-bench/demo/); BENCH_DISPLAY (default 77) is the
# first X display number tried for the private Xvfb; BENCH_SEARCH_FILES
# (default 100000) the size of the search tree.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
runs=${1:-7}
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 5 ] || { echo "usage: bench/run.sh [RUNS >= 5]" >&2; exit 2; }
read -r -a sizes <<<"${BENCH_SIZES:-168 700 1400}"
for mb in "${sizes[@]}"; do
  [[ "$mb" =~ ^[0-9]+$ ]] || { echo "BENCH_SIZES: $mb is not a whole number of MB" >&2; exit 2; }
done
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
# The sizes other than the full-scale demo's get installers of their own.
larger=()
for mb in "${sizes[@]}"; do
  [ "$mb" = 168 ] || larger+=("$mb")
done
larger_list=$(IFS=';'; echo "${larger[*]:-}")
# PLUGWRIGHT_BUILD_BENCHMARKS adds bench/ where the top-level CMakeLists.txt
# knows it; add_to_build.cmake adds it otherwise.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPLUGWRIGHT_FULL_SCALE_DEMO=ON -DPLUGWRIGHT_BUILD_TESTS=OFF -DPLUGWRIGHT_BUILD_BENCHMARKS=ON \
  -DPLUGWRIGHT_BENCH_SIZES_MB="$larger_list" \
  -DCMAKE_PROJECT_INCLUDE="$here/bench/add_to_build.cmake" >"$build/bench-configure.log" 2>&1 \
  || { cat "$build/bench-configure.log" >&2; exit 1; }
targets=(Plugwright plugwright_bench plugwright_bench_installer plugwright_bench_driver)
for mb in "${larger[@]}"; do
  targets+=("plugwright_bench_installer_${mb}mb")
done
log "building (two jobs at most; ccache when installed)"
cmake --build "$build" -j 2 --target "${targets[@]}" >&2

bin="$build/bench"
driver="$bin/plugwright_bench_driver"
# installer_of MB, package_of MB: the timed installer and its package.
installer_of() { if [ "$1" = 168 ]; then echo "$bin/plugwright_bench_installer"; else echo "$bin/plugwright_bench_installer_${1}mb"; fi; }
package_of() { if [ "$1" = 168 ]; then echo "$build/demo/Lumbra-full.zip"; else echo "$build/demo/Lumbra-${1}mb.zip"; fi; }
for mb in "${sizes[@]}"; do
  [ -f "$(package_of "$mb")" ] || { echo "no package at $(package_of "$mb")" >&2; exit 1; }
  [ -x "$(installer_of "$mb")" ] || { echo "no installer at $(installer_of "$mb")" >&2; exit 1; }
done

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

# Every line of the raw file carries the package size it was measured on.
program_round() {
  local mb=$1 round=$2 dir="$work/program"
  empty "$dir"
  # An empty Wine prefix with an Avid plug-in folder, so that the AAX row
  # is ticked too and the installer writes every item of the package.
  mkdir -p "$dir/home" "$dir/wine/drive_c/Program Files/Common Files/Avid/Audio/Plug-Ins"
  sync
  local line
  line=$("$driver" install "$(installer_of "$mb")" "$dir/wine" "$dir/home" "$dir/program.log") \
    || { echo "installer round $round ($mb MB) failed: $line" >&2; tail -20 "$dir/program.log" >&2; exit 1; }
  echo "size=$mb round=$round $line" >>"$raw"
  # The run must have written what unzip writes, plus the settings file.
  local installed
  installed=$(find "$dir/wine/drive_c" -type f ! -name Plugwright.settings -printf '%s\n' \
              | awk '{ n++; b += $1 } END { printf "%d files, %d bytes", n, b }')
  echo "size=$mb round=$round installed=\"$installed\"" >>"$raw"
  echo "$installed" >"$work/installed.txt"
  empty "$dir"
}

peer_round() {
  local mb=$1 round=$2 out="$work/unzip" line package
  package=$(package_of "$mb")
  sync
  line=$("$driver" time unzip -tq "$package") || { echo "unzip -t failed" >&2; exit 1; }
  echo "size=$mb round=$round peer=unzip_t $line" >>"$raw"
  empty "$out"
  mkdir -p "$out"
  sync
  line=$("$driver" time unzip -o -q "$package" "${entries[@]}" -d "$out") || { echo "unzip -o failed" >&2; exit 1; }
  echo "size=$mb round=$round peer=unzip_o $line" >>"$raw"
  echo "$(files_and_bytes "$out")" >"$work/unzipped.txt"
  empty "$out"
}

{
  echo "# $(date -Iseconds) $(uname -srm)"
  echo "# cpus=$(nproc) mem_kb=$(awk '/MemTotal/ {print $2}' /proc/meminfo)"
  echo "# loadavg_before=$(cut -d' ' -f1-3 /proc/loadavg)"
} >"$raw"

for mb in "${sizes[@]}"; do
  echo "# size=$mb package_bytes=$(stat -c %s "$(package_of "$mb")") entries=$(unzip -Z1 "$(package_of "$mb")" | wc -l)" >>"$raw"
  log "$mb MB: warm-up round"
  program_round "$mb" 0
  peer_round "$mb" 0
  if ! cmp -s "$work/installed.txt" "$work/unzipped.txt"; then
    echo "$mb MB: the installer wrote $(cat "$work/installed.txt"), unzip $(cat "$work/unzipped.txt")" >&2
    exit 1
  fi
  echo "# size=$mb written by both: $(cat "$work/installed.txt")" >>"$raw"

  for round in $(seq "$runs"); do
    log "$mb MB: round $round of $runs"
    # Alternate who goes first, so neither always finds the caches warmer.
    if [ $((round % 2)) = 1 ]; then
      program_round "$mb" "$round"; peer_round "$mb" "$round"
    else
      peer_round "$mb" "$round"; program_round "$mb" "$round"
    fi
  done
done

log "search: $search_files files"
tree="$build/bench-tree"
"$bin/plugwright_bench" make-tree "$tree" "$search_files" >&2
"$bin/plugwright_bench" search "$tree" "$search_pattern" "$runs" | sed 's/^/search /' >>"$raw"
echo "# loadavg_after=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$raw"

# --- the table ----------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# lines MB FILTER: the counted rounds' lines of size MB that match FILTER
# (the installer's lines hold startup_ms=).
lines() { grep -v '^#' "$raw" | grep "^size=$1 " | grep -v ' round=0 ' | grep -- "$2"; }
# column MB KEY FILTER: the values of KEY in those lines.
column() { lines "$1" "$3" | sed -n "s/.*\<$2=\([^ ]*\).*/\1/p"; }
# difference MB A B: A - B per installer line.
difference() {
  lines "$1" 'startup_ms=' \
    | awk -v a="$2" -v b="$3" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } print f[a] - f[b] }'
}
search_column() { grep '^search ' "$raw" | sed -n "s/.*\<$1=\([^ ]*\).*/\1/p"; }
fmt() { awk -v v="$1" 'BEGIN { printf "%.0f", v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "met" : "**missed**" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
header_value() { sed -n "s/^# size=$1 .*\<$2=\([^ ]*\).*/\1/p" "$raw" | head -n 1; }

declare -A M
for mb in "${sizes[@]}"; do
  M[$mb,bytes]=$(header_value "$mb" package_bytes)
  M[$mb,pkg_kb]=$(awk -v b="${M[$mb,bytes]}" 'BEGIN { print b / 1024 }')
  M[$mb,entries]=$(header_value "$mb" entries)
  M[$mb,written]=$(sed -n "s/^# size=$mb written by both: //p" "$raw")
  M[$mb,startup]=$(column "$mb" startup_ms 'startup_ms=' | median)
  M[$mb,placeholder]=$(column "$mb" placeholder_ms 'startup_ms=' | median)
  M[$mb,prepare]=$(column "$mb" prepare_ms 'startup_ms=' | median)
  M[$mb,prepare_net]=$(difference "$mb" prepare_ms prepare_pause_ms | median)
  M[$mb,plan]=$(column "$mb" plan_ms 'startup_ms=' | median)
  M[$mb,plan_pauses]=$(column "$mb" plan_pauses 'startup_ms=' | median)
  M[$mb,plan_net]=$(difference "$mb" plan_ms plan_pause_ms | median)
  M[$mb,install]=$(column "$mb" install_ms 'startup_ms=' | median)
  M[$mb,install_pauses]=$(column "$mb" install_pauses 'startup_ms=' | median)
  M[$mb,install_net]=$(difference "$mb" install_ms install_pause_ms | median)
  M[$mb,rss_kb]=$(column "$mb" maxrss_kb 'startup_ms=' | median)
  M[$mb,startup_hwm_kb]=$(column "$mb" startup_hwm_kb 'startup_ms=' | median)
  M[$mb,anon_kb]=$(column "$mb" peak_anon_kb 'startup_ms=' | median)
  M[$mb,vmpeak_kb]=$(column "$mb" vmpeak_kb 'startup_ms=' | median)
  M[$mb,startup_vmpeak_kb]=$(column "$mb" startup_vmpeak_kb 'startup_ms=' | median)
  M[$mb,end_anon_kb]=$(column "$mb" end_anon_kb 'startup_ms=' | median)
  M[$mb,end_file_kb]=$(column "$mb" end_file_kb 'startup_ms=' | median)
  M[$mb,unzip_t]=$(column "$mb" ms 'peer=unzip_t' | median)
  M[$mb,unzip_o]=$(column "$mb" ms 'peer=unzip_o' | median)
done

first=${sizes[0]}
last=${sizes[$((${#sizes[@]} - 1))]}
label() { awk -v b="$1" 'BEGIN { if (b >= 1e9) printf "%.2f GB", b / 1e9; else printf "%.0f MB", b / 1e6 }'; }

table="$results/$stamp.md"
{
  echo "Medians of $runs rounds per size, $(date '+%Y-%m-%d %H:%M'), $(nproc) cores; load average $(sed -n 's/^# loadavg_before=//p' "$raw") before, $(sed -n 's/^# loadavg_after=//p' "$raw") after."
  for mb in "${sizes[@]}"; do
    echo "- $(label "${M[$mb,bytes]}"): $(basename "$(package_of "$mb")"), ${M[$mb,bytes]} bytes, ${M[$mb,entries]} entries; the installation writes ${M[$mb,written]}, as does unzip -o."
  done
  echo
  # Header: one group of three columns per size.
  line="| measure | peer |"; rule="|---|---|"
  for mb in "${sizes[@]}"; do
    line+=" $(label "${M[$mb,bytes]}") | peer | ratio |"; rule+="---:|---:|---:|"
  done
  echo "$line target |"; echo "$rule---|"

  # row NAME PEER TARGET_TEXT then, per size, "VALUE|PEER|RATIO|VERDICT".
  row() {
    local name=$1 peer=$2 target=$3 cells="" verdicts="" v
    shift 3
    for v in "$@"; do
      IFS='|' read -r a b r ok <<<"$v"
      cells+=" $a | $b | $r |"
      [ -n "$ok" ] && verdicts+="${verdicts:+, }$ok"
    done
    echo "| $name | $peer |$cells $target ${verdicts:+($verdicts)} |"
  }

  cells=()
  for mb in "${sizes[@]}"; do
    r=$(ratio "${M[$mb,startup]}" "${M[$mb,unzip_t]}")
    ok=""
    [ "$mb" = "$first" ] && ok=$(verdict "$r" 0.12)
    if [ "$mb" = "$last" ] && [ "$last" != "$first" ]; then
      ok=$(verdict "$(ratio "${M[$mb,startup]}" "${M[$first,startup]}")" 1.3)
    fi
    cells+=("$(fmt "${M[$mb,startup]}") ms|$(fmt "${M[$mb,unzip_t]}") ms|$r|$ok")
  done
  row "start-up (process start → main window mapped at 800×600)" "\`unzip -t\`" "≤ 0.12 at $first MB; $last MB ≤ 1.3× its $first MB figure ($(ratio "${M[$last,startup]}" "${M[$first,startup]}")×)" "${cells[@]}"

  cells=()
  for mb in "${sizes[@]}"; do
    cells+=("$(fmt "${M[$mb,placeholder]}") ms|||")
  done
  row "of which a window mapped at another size before it" "" "" "${cells[@]}"

  cells=()
  for mb in "${sizes[@]}"; do
    cells+=("$(fmt "${M[$mb,prepare]}") ms ($(fmt "${M[$mb,prepare_net]}") ms without pauses)|||")
  done
  row "preparing the rows (\"I Agree\" → rows drawn)" "" "" "${cells[@]}"

  # A phase timed without the pauses of its boxes, against an unzip run.
  # Arguments: phase key, peer key, limit of the ratio, row title, peer title.
  net_row() {
    local phase=$1 peer=$2 limit=$3 mb r cells=()
    for mb in "${sizes[@]}"; do
      r=$(ratio "${M[$mb,${phase}_net]}" "${M[$mb,$peer]}")
      cells+=("$(fmt "${M[$mb,${phase}_net]}") ms (with ${M[$mb,${phase}_pauses]} pauses $(fmt "${M[$mb,$phase]}") ms)|$(fmt "${M[$mb,$peer]}") ms|$r|$(verdict "$r" "$limit")")
    done
    row "$4" "$5" "≤ $limit" "${cells[@]}"
  }
  net_row plan unzip_t 0.35 "planning with sizes, without pauses (\"Install Now!\" → confirmation box)" "\`unzip -t\`"
  net_row install unzip_o 0.5 "installation run, without pauses (confirmation → \"Installation has finished!\")" "\`unzip -o\`"

  cells=()
  for mb in "${sizes[@]}"; do
    pkg_kb=${M[$mb,pkg_kb]}
    r=$(ratio "${M[$mb,rss_kb]}" "$pkg_kb")
    cells+=("$(mib "${M[$mb,rss_kb]}") MiB (at start-up $(mib "${M[$mb,startup_hwm_kb]}"))|$(mib "$pkg_kb") MiB|$r|$(verdict "$r" 1.15)")
  done
  row "peak resident memory" "package size" "≤ 1.15" "${cells[@]}"

  cells=()
  for mb in "${sizes[@]}"; do
    pkg_kb=${M[$mb,pkg_kb]}
    limit_kb=$(awk -v p="$pkg_kb" 'BEGIN { print p * 0.1 + 65536 }')
    r=$(ratio "${M[$mb,anon_kb]}" "$pkg_kb")
    cells+=("$(mib "${M[$mb,anon_kb]}") MiB (at the end $(mib "${M[$mb,end_anon_kb]}") + $(mib "${M[$mb,end_file_kb]}") file-backed)|$(mib "$pkg_kb") MiB|$r|$(verdict "${M[$mb,anon_kb]}" "$limit_kb")")
  done
  row "peak anonymous memory (RssAnon, sampled every 5 ms)" "package size" "≤ 0.1× package + 64 MiB" "${cells[@]}"

  cells=()
  for mb in "${sizes[@]}"; do
    pkg_kb=${M[$mb,pkg_kb]}
    cells+=("$(mib "${M[$mb,vmpeak_kb]}") MiB (at start-up $(mib "${M[$mb,startup_vmpeak_kb]}"))|$(mib "$pkg_kb") MiB|$(ratio "${M[$mb,vmpeak_kb]}" "$pkg_kb")|")
  done
  row "peak address space (VmPeak)" "package size" "–" "${cells[@]}"

  echo
  echo "| search | Plugwright | peer | peer | ratio | target | |"
  echo "|---|---:|---|---:|---:|---:|---|"
  search=$(search_column search_ms | median); find_ms=$(search_column find_ms | median)
  r_search=$(ratio "$search" "$find_ms")
  echo "| \`searchForFiles\`, $search_files files, \`$search_pattern\` ($(fmt "$(search_column matches | median)") matches) | $(fmt "$search") ms (walk alone $(fmt "$(search_column walk_ms | median)") ms, CPU $(fmt "$(search_column walk_cpu_ms | median)") ms) | \`find -iname\` | $(fmt "$find_ms") ms (CPU $(fmt "$(search_column find_cpu_ms | median)") ms) | $r_search | ≤ 1.5 | $(verdict "$r_search" 1.5) |"
  echo "| \`searchForFiles\` on an empty folder | $(fmt "$(search_column empty_ms | median)") ms | | | | | |"
} >"$table"

log "raw figures: $raw"
log "table: $table"
cat "$table"
