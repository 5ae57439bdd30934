# A build with clang's AddressSanitizer and UndefinedBehaviorSanitizer for
# every target, the JUCE modules included, plus the libFuzzer targets of
# tests/fuzz. Configure a separate tree (tests/fuzz/build.sh makes build-fuzz/):
#
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
#         -DPLUGWRIGHT_SANITIZERS=ON
#
# Everything is also compiled with -fsanitize=fuzzer-no-link, so the fuzz
# targets see coverage inside the framework's ZIP reader and string code; the
# unit tests link the same objects without libFuzzer's main.
if(NOT PLUGWRIGHT_SANITIZERS)
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "PLUGWRIGHT_SANITIZERS needs clang for C and C++ (libFuzzer): "
    "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
endif()
if(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "PLUGWRIGHT_SANITIZERS is for the native Linux build")
endif()

# One set of flags for every configuration: -O1 keeps reports readable and
# the modules quick to compile; line tables are enough for symbolised stacks.
foreach(lang C CXX)
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set(CMAKE_${lang}_FLAGS_${config} "-DNDEBUG")
  endforeach()
endforeach()

set(PLUGWRIGHT_SANITIZER_FLAGS
  -fsanitize=address,undefined
  # A finding must stop the program: UBSan otherwise prints and goes on.
  -fno-sanitize-recover=all
  -fno-omit-frame-pointer
  -O1 -gline-tables-only)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:${PLUGWRIGHT_SANITIZER_FLAGS}>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link>")
add_link_options(-fsanitize=address,undefined)

# The options the sanitizer runtimes read in every program of this tree; the
# fuzz runs and ./test.sh set them explicitly as well.
set(PLUGWRIGHT_LSAN_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/tests/fuzz/lsan.supp")

# UBSan reads its suppression file (tests/fuzz/ubsan.supp) only for checks
# compiled as recoverable. The one report it names comes from the framework's
# core module, so that module alone gets the null-argument check recoverable;
# UBSAN_OPTIONS=halt_on_error=1 still stops at any report not suppressed.
function(_plugwright_sanitizer_source_options)
  if(NOT JUCE_MODULES_DIR)
    message(FATAL_ERROR "cmake/sanitizers.cmake: JUCE_MODULES_DIR unknown")
  endif()
  set_property(SOURCE "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
    APPEND PROPERTY COMPILE_OPTIONS -fsanitize-recover=nonnull-attribute)
endfunction()
cmake_language(DEFER CALL _plugwright_sanitizer_source_options)
