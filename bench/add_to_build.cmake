# Adds bench/ to a build tree whose top-level CMakeLists.txt does not add it
# itself. Pass it at configure time:
#
#   cmake -S . -B build-bench -DCMAKE_PROJECT_INCLUDE=$PWD/bench/add_to_build.cmake ...
#
# It is read inside project(), before any target exists, so bench/CMakeLists.txt
# is read once the top-level directory has been (as an include: deferred code
# may not add subdirectories); a build that already added the benchmarks
# through PLUGWRIGHT_BUILD_BENCHMARKS is left as it is.
function(_plugwright_add_benchmarks_late)
  if(NOT TARGET plugwright_bench)
    include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CMakeLists.txt")
  endif()
endfunction()
cmake_language(DEFER CALL _plugwright_add_benchmarks_late)
