# The same sources, package and toolchain give byte-identical programs from
# any checkout folder (tools/check-reproducible.sh builds twice and compares):
#  - the framework's __DATE__ and __TIME__ (Time::getCompilationDate, shown in
#    the diagnostic report) come from SOURCE_DATE_EPOCH: the environment's, or
#    else the day of the checkout's last commit (its midnight, UTC: the report
#    shows the date only, and a new value costs a recompilation of juce_core,
#    so it changes once a day at most). The compilers see it through the
#    launcher, which also starts ccache;
#  - no checkout or build folder in the output: -ffile-prefix-map;
#  - no link time in Windows executables: --no-insert-timestamp.
#
# ccache and the date: juce_Time.h names __DATE__ in a comment, so ccache
# takes every file that includes the framework for date-dependent and would
# recompile it whenever the date (the epoch) changes, that is after every
# commit. Only juce_core uses the macros, so every target but plugwright_juce
# (cmake/juce.cmake) tells ccache to ignore them (time_macros); for
# plugwright_juce ccache hashes the epoch, and a new day of commits
# recompiles juce_core alone. Our own code must not use __DATE__ or __TIME__.
# Included right after project().

set(PLUGWRIGHT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(PLUGWRIGHT_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE PLUGWRIGHT_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(PLUGWRIGHT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
      math(EXPR PLUGWRIGHT_SOURCE_DATE_EPOCH "${PLUGWRIGHT_SOURCE_DATE_EPOCH} / 86400 * 86400")
    endif()
  endif()
endif()
if(NOT PLUGWRIGHT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No SOURCE_DATE_EPOCH and no git history: the compilation date is the build's")
  set(PLUGWRIGHT_SOURCE_DATE_EPOCH "")
endif()

# PLUGWRIGHT_DATED_LAUNCHER: for the target whose code uses the date macros;
# the default launcher for every other one.
set(PLUGWRIGHT_DATED_LAUNCHER "${CMAKE_COMMAND}" -E env)
if(PLUGWRIGHT_SOURCE_DATE_EPOCH)
  list(APPEND PLUGWRIGHT_DATED_LAUNCHER "SOURCE_DATE_EPOCH=${PLUGWRIGHT_SOURCE_DATE_EPOCH}")
endif()
set(_plugwright_launcher ${PLUGWRIGHT_DATED_LAUNCHER})
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  list(APPEND _plugwright_launcher CCACHE_SLOPPINESS=time_macros "${CCACHE_PROGRAM}")
  list(APPEND PLUGWRIGHT_DATED_LAUNCHER "${CCACHE_PROGRAM}")
endif()
set(CMAKE_CXX_COMPILER_LAUNCHER ${_plugwright_launcher})
set(CMAKE_C_COMPILER_LAUNCHER ${_plugwright_launcher})

# The binary folder's map comes last so that it wins for a build folder
# inside the checkout.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
