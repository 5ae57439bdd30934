# Sourced by the scripts that run programs of the sanitizer tree: every
# report stops the program with a failing status, stacks are symbolised, and
# the framework's known leaks are suppressed (lsan.supp says why, one by one).
fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:detect_stack_use_after_return=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$fuzz_dir/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# JUCE opens libX11 with dlopen and closes it when the framework shuts down;
# what libX11 still holds (its display and resource caches) is then
# referenced from nowhere LeakSanitizer can see, and the frames of the
# unloaded library print as "<unknown module>", so no suppression can name
# them. Loaded from the start, libX11 stays mapped to the end, and with it
# every reference: the tests that open windows then report no leak at all.
# (awk reads to the end: leaving early would kill ldconfig with SIGPIPE, which
# pipefail turns into a failure of the sourcing script.)
libx11=$(ldconfig -p 2>/dev/null | awk '$1 == "libX11.so.6" && /x86-64/ && ! found { print $NF; found = 1 }')
if [ -n "$libx11" ]; then
  export LD_PRELOAD="$libx11${LD_PRELOAD:+:$LD_PRELOAD}"
fi
# The framework's X11 layer runs "gsettings get ... gtk-theme" to learn the
# desktop's theme, and gsettings' dconf back end then writes
# $HOME/.cache/dconf/user, a moment later, from another process: inside the
# temporary home of whichever test runs, where the tests that check that
# nothing is written outside the destination see it. The memory back end
# gives the same answer and writes nothing.
export GSETTINGS_BACKEND=memory
export LSAN_OPTIONS="suppressions=$fuzz_dir/lsan.supp:print_suppressions=1${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
