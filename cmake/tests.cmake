# Unit tests (GoogleTest) and window tests of the real program (shell
# scripts driving it under Xvfb with xdotool), all run through ctest.
# ./test.sh starts Xvfb and exports DISPLAY before running ctest.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB PLUGWRIGHT_TEST_SOURCES CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/tests/support/*.cpp"
  "${PROJECT_SOURCE_DIR}/tests/unit/*.cpp")
add_executable(plugwright_tests ${PLUGWRIGHT_TEST_SOURCES})
target_link_libraries(plugwright_tests PRIVATE plugwright_core plugwright_package_check plugwright_package_maker plugwright_exe_identity
  PkgConfig::PLUGWRIGHT_MINIZIP GTest::gtest)
# The checker's tests run the generator and the checker themselves.
add_dependencies(plugwright_tests plugwright_check_package plugwright_make_demo_package plugwright_make_package)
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

# Installers made the way makers make them (tests/window/test_made_packages.sh):
# from a plug-in project's own targets, and from packages zipped by other
# tools (no folder entries; names in code page 437) that the maker puts right.
set(_foreign "${CMAKE_BINARY_DIR}/test-packages/foreign")
add_custom_command(
  OUTPUT "${_foreign}/zip-r-D.zip" "${_foreign}/cp437.zip"
  COMMAND bash "${PROJECT_SOURCE_DIR}/tests/maker/make_foreign_zips.sh" "${_foreign}"
  DEPENDS "${PROJECT_SOURCE_DIR}/tests/maker/make_foreign_zips.sh"
  COMMENT "Zipping packages as other tools do"
  VERBATIM)
plugwright_add_product_installer(Plugwright_from_zip_r_D FROM "${_foreign}/zip-r-D.zip")
plugwright_add_product_installer(Plugwright_from_cp437 FROM "${_foreign}/cp437.zip")
add_subdirectory("${PROJECT_SOURCE_DIR}/tests/maker/sample_plugin" "${CMAKE_BINARY_DIR}/sample_plugin")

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
  "${PROJECT_SOURCE_DIR}/tests/window/test_failure_prompt.sh"
  "${PROJECT_SOURCE_DIR}/tests/window/test_links.sh")
file(GLOB _wine_only_tests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/window/wine/test_*.sh")
list(APPEND _wine_window_tests ${_wine_only_tests})
include(identity_test_product)
# _plugwright_cache_value(FOLDER VARIABLE OUT): VARIABLE's value in FOLDER's CMakeCache.txt.
function(_plugwright_cache_value folder variable out)
  set(value "")
  if(EXISTS "${folder}/CMakeCache.txt")
    file(STRINGS "${folder}/CMakeCache.txt" line REGEX "^${variable}:[A-Z]+=")
    string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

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
  add_test(NAME windows.delay_load.${arch}
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/check-delay-load.sh" ${arch} "${folder}")
  set_tests_properties(windows.delay_load.${arch} PROPERTIES TIMEOUT 60)

  # The identity, read back with icoutils: the demo package's (when the
  # build embeds it) and the second product's (when the build made it).
  _plugwright_cache_value("${folder}" PLUGWRIGHT_PACKAGE package)
  if(package MATCHES "/Lumbra-(small|full)\\.zip$")
    # 256 pixels: the amber disc of the demo logo (600 x 120, fitted to the
    # width), below its wave.
    add_test(NAME windows.identity.${arch}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/check-identity.sh" "${folder}/Plugwright.exe"
        Lumbra Lumbra 1.1.042 1.1.42.0 256:25,140:f2b544)
    set_tests_properties(windows.identity.${arch} PROPERTIES TIMEOUT 60)
  endif()
  _plugwright_cache_value("${folder}" PLUGWRIGHT_IDENTITY_TEST_INSTALLER second_product)
  if(second_product)
    add_test(NAME windows.identity_second_product.${arch}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/check-identity.sh" "${folder}/Plugwright_second_product.exe"
        "${PLUGWRIGHT_TEST_PRODUCT}" "${PLUGWRIGHT_TEST_PRODUCT_FULL_NAME}" "${PLUGWRIGHT_TEST_PRODUCT_VERSION}"
        "${PLUGWRIGHT_TEST_PRODUCT_VERSION}" ${PLUGWRIGHT_TEST_PRODUCT_ICON_PIXELS})
    set_tests_properties(windows.identity_second_product.${arch} PROPERTIES TIMEOUT 60)
  endif()

  # The signature: verified, and broken by any changed byte, when the build
  # signs; absent when it does not.
  _plugwright_cache_value("${folder}" PLUGWRIGHT_SIGN_PKCS12 pkcs12)
  _plugwright_cache_value("${folder}" PLUGWRIGHT_SIGN_PASSWORD_FILE password_file)
  if(pkcs12)
    add_test(NAME windows.signature.${arch}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/check-signature.sh" signed "${folder}" "${folder}/Plugwright.exe"
        "${pkcs12}" "${password_file}")
  else()
    add_test(NAME windows.signature.${arch}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/check-signature.sh" unsigned "${folder}" "${folder}/Plugwright.exe")
  endif()
  set_tests_properties(windows.signature.${arch} PROPERTIES TIMEOUT 60)

  if(arch STREQUAL "x86_64")
    foreach(script IN LISTS _wine_window_tests)
      get_filename_component(name "${script}" NAME_WE)
      add_test(NAME window.wine.${name} COMMAND bash "${script}" "${CMAKE_BINARY_DIR}")
      set_tests_properties(window.wine.${name} PROPERTIES TIMEOUT 600 RESOURCE_LOCK display
        ENVIRONMENT "PLUGWRIGHT_EXE_RUNNER=wine;PLUGWRIGHT_EXE_DIR=${folder}")
    endforeach()
  endif()
endforeach()
