# Unit tests (GoogleTest) and window tests of the real program (shell
# scripts driving it under Xvfb with xdotool), all run through ctest.
# ./test.sh starts Xvfb and exports DISPLAY before running ctest.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB PLUGWRIGHT_TEST_SOURCES CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/tests/support/*.cpp"
  "${PROJECT_SOURCE_DIR}/tests/unit/*.cpp")
add_executable(plugwright_tests ${PLUGWRIGHT_TEST_SOURCES})
target_link_libraries(plugwright_tests PRIVATE plugwright_core plugwright_package_check GTest::gtest)
# The checker's tests run the generator and the checker themselves.
add_dependencies(plugwright_tests plugwright_check_package plugwright_make_demo_package)
target_include_directories(plugwright_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(plugwright_tests PRIVATE PLUGWRIGHT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
plugwright_enable_warnings(plugwright_tests)
gtest_discover_tests(plugwright_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

# Installers built on broken variants of the demo package for the window
# tests: each costs one assembly and one link, no recompilation.
set(_variants "${CMAKE_BINARY_DIR}/test-packages")
plugwright_add_demo_variant("${_variants}/no-version.zip" "metaData/version.txt")
plugwright_add_demo_variant("${_variants}/no-metadata.zip" "metaData/")
plugwright_add_demo_variant("${_variants}/no-vst3-64.zip" "VST3 64bit/")
plugwright_add_installer(Plugwright_no_version "${_variants}/no-version.zip" NO_CHECK)
plugwright_add_installer(Plugwright_no_metadata "${_variants}/no-metadata.zip" NO_CHECK)
plugwright_add_installer(Plugwright_no_vst3_64 "${_variants}/no-vst3-64.zip" NO_CHECK)

file(GLOB PLUGWRIGHT_WINDOW_TESTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/window/test_*.sh")
foreach(script IN LISTS PLUGWRIGHT_WINDOW_TESTS)
  get_filename_component(name "${script}" NAME_WE)
  add_test(NAME window.${name} COMMAND bash "${script}" "${CMAKE_BINARY_DIR}")
  set_tests_properties(window.${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK display
    ENVIRONMENT "PLUGWRIGHT_EXE_RUNNER=native")
endforeach()

# The Windows builds (./test.sh passes their folders): every executable is
# checked as a file, and the 64-bit one also goes through the window tests of
# the installation flows under wine64, in a prefix booted for each test.
# This machine cannot run 32-bit x86 code, so the i686 build is only checked.
set(PLUGWRIGHT_WINDOWS_BUILDS "" CACHE STRING
  "Windows build folders (build-win-<arch>) whose Plugwright.exe the tests check; an x86_64 one also runs the window tests under Wine")
set(_wine_window_tests
  "${PROJECT_SOURCE_DIR}/tests/window/test_install_cycle.sh"
  "${PROJECT_SOURCE_DIR}/tests/window/test_failure_prompt.sh")
file(GLOB _wine_only_tests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/window/wine/test_*.sh")
list(APPEND _wine_window_tests ${_wine_only_tests})
set(_checked_arches "")
foreach(folder IN LISTS PLUGWRIGHT_WINDOWS_BUILDS)
  get_filename_component(folder "${folder}" ABSOLUTE)
  # The architecture comes from the toolchain the folder was configured with,
  # or else from the folder's name.
  set(arch "")
  if(EXISTS "${folder}/CMakeCache.txt")
    file(STRINGS "${folder}/CMakeCache.txt" _toolchain REGEX "^CMAKE_TOOLCHAIN_FILE:")
    if(_toolchain MATCHES "mingw-(i686|x86_64)\\.cmake")
      set(arch "${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT arch AND folder MATCHES "(i686|x86_64)$")
    set(arch "${CMAKE_MATCH_1}")
  endif()
  if(NOT arch)
    message(FATAL_ERROR "PLUGWRIGHT_WINDOWS_BUILDS: cannot tell the architecture of ${folder}")
  endif()
  if(arch IN_LIST _checked_arches)
    message(FATAL_ERROR "PLUGWRIGHT_WINDOWS_BUILDS names two ${arch} builds")
  endif()
  list(APPEND _checked_arches ${arch})

  add_test(NAME windows.check_exe.${arch}
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/check-exe.sh" ${arch} "${folder}/Plugwright.exe")
  set_tests_properties(windows.check_exe.${arch} PROPERTIES TIMEOUT 60)

  if(arch STREQUAL "x86_64")
    foreach(script IN LISTS _wine_window_tests)
      get_filename_component(name "${script}" NAME_WE)
      add_test(NAME window.wine.${name} COMMAND bash "${script}" "${CMAKE_BINARY_DIR}")
      set_tests_properties(window.wine.${name} PROPERTIES TIMEOUT 600 RESOURCE_LOCK display
        ENVIRONMENT "PLUGWRIGHT_EXE_RUNNER=wine;PLUGWRIGHT_EXE_DIR=${folder}")
    endforeach()
  endif()
endforeach()
