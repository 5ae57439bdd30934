# The same sources, package and toolchain give byte-identical programs from
# any checkout folder (tools/check-reproducible.sh builds twice and compares):
#  - the framework's __DATE__ and __TIME__ (Time::getCompilationDate, shown in
#    the diagnostic report) come from SOURCE_DATE_EPOCH: the environment's, or
#    else the time of the checkout's last commit. The compilers see it through
#    the launcher, which also starts ccache; ccache hashes the value wherever
#    the date macros are used, so a cached object never carries another date;
#  - no checkout or build folder in the output: -ffile-prefix-map;
#  - no link time in Windows executables: --no-insert-timestamp.
# Included right after project().

set(PLUGWRIGHT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(PLUGWRIGHT_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE PLUGWRIGHT_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT PLUGWRIGHT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No SOURCE_DATE_EPOCH and no git history: the compilation date is the build's")
  set(PLUGWRIGHT_SOURCE_DATE_EPOCH "")
endif()

set(_plugwright_launcher)
if(PLUGWRIGHT_SOURCE_DATE_EPOCH)
  list(APPEND _plugwright_launcher "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${PLUGWRIGHT_SOURCE_DATE_EPOCH}")
endif()
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  list(APPEND _plugwright_launcher "${CCACHE_PROGRAM}")
endif()
if(_plugwright_launcher)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_plugwright_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${_plugwright_launcher})
endif()

# The binary folder's map comes last so that it wins for a build folder
# inside the checkout.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
