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
  set_tests_properties(window.${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK display)
endforeach()
