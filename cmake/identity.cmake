# The identity of each Windows installer, made from its package at build time
# (tools/make_identity.cpp): a version resource and an icon compiled in with
# windres, and a copy of the executable named "<product>-<version>-Setup.exe"
# beside it. Optionally both are signed with osslsigncode:
#
#   -DPLUGWRIGHT_SIGN_PKCS12=<certificate and key, .p12/.pfx>
#   -DPLUGWRIGHT_SIGN_PASSWORD_FILE=<file holding the PKCS#12 password>
#   -DPLUGWRIGHT_SIGN_TIMESTAMP_URL=<RFC 3161 time-stamp server>   (optional)
#
# The password is read by osslsigncode from its file; no command line, build
# file or log holds it. Unset, nothing is signed.
#
# The tool runs on the build machine (cmake/host_tools.cmake).

if(NOT CMAKE_CROSSCOMPILING)
  add_library(plugwright_exe_identity STATIC tools/exe_identity.cpp)
  target_include_directories(plugwright_exe_identity PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(plugwright_exe_identity PUBLIC plugwright_core)
  plugwright_enable_warnings(plugwright_exe_identity)

  add_executable(plugwright_make_identity tools/make_identity.cpp)
  target_link_libraries(plugwright_make_identity PRIVATE plugwright_exe_identity)
  plugwright_enable_warnings(plugwright_make_identity)
endif()

if(NOT WIN32)
  return()
endif()

set(PLUGWRIGHT_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file (certificate and key) that signs the installers; empty: no signing")
set(PLUGWRIGHT_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of PLUGWRIGHT_SIGN_PKCS12")
set(PLUGWRIGHT_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signatures; empty: no time stamp")

if(PLUGWRIGHT_SIGN_PKCS12)
  foreach(_file PLUGWRIGHT_SIGN_PKCS12 PLUGWRIGHT_SIGN_PASSWORD_FILE)
    if(NOT ${_file} OR NOT EXISTS "${${_file}}" OR IS_DIRECTORY "${${_file}}")
      message(FATAL_ERROR "Signing needs ${_file}, a readable file (now '${${_file}}')")
    endif()
  endforeach()
  find_program(PLUGWRIGHT_OSSLSIGNCODE osslsigncode)
  if(NOT PLUGWRIGHT_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode: apt-get install osslsigncode (tools/windows/setup-mingw.sh installs it)")
  endif()
endif()

# Adds the identity to the executable `target` embedding `package_zip`.
function(plugwright_windows_identity target package_zip)
  plugwright_host_tool(plugwright_make_identity tool tool_depends)

  set(dir "${CMAKE_BINARY_DIR}/identity/${target}")
  add_custom_command(
    OUTPUT "${dir}/identity.rc" "${dir}/identity.ico" "${dir}/setup-name.txt"
    COMMAND "${tool}" "${package_zip}" "${dir}"
    DEPENDS "${package_zip}" ${tool_depends}
    COMMENT "Making the identity of ${target} from ${package_zip}"
    VERBATIM)
  target_sources(${target} PRIVATE "${dir}/identity.rc")
  set_property(SOURCE "${dir}/identity.rc" PROPERTY INCLUDE_DIRECTORIES "${dir}")
  set_property(SOURCE "${dir}/identity.rc" APPEND PROPERTY OBJECT_DEPENDS "${dir}/identity.ico")

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
      "-DEXE=$<TARGET_FILE:${target}>"
      "-DSETUP_NAME_FILE=${dir}/setup-name.txt"
      "-DOSSLSIGNCODE=${PLUGWRIGHT_OSSLSIGNCODE}"
      "-DPKCS12=${PLUGWRIGHT_SIGN_PKCS12}"
      "-DPASSWORD_FILE=${PLUGWRIGHT_SIGN_PASSWORD_FILE}"
      "-DTIMESTAMP_URL=${PLUGWRIGHT_SIGN_TIMESTAMP_URL}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/finish_installer.cmake"
    VERBATIM)
endfunction()

# An installer of a second product for the identity tests (cmake/tests.cmake):
# the demo package under another name, version and logo, made by the demo
# generator on the build machine. One more assembly and link.
option(PLUGWRIGHT_IDENTITY_TEST_INSTALLER "Also build Plugwright_second_product.exe, for the identity tests" OFF)
if(PLUGWRIGHT_IDENTITY_TEST_INSTALLER)
  include(identity_test_product)
  plugwright_host_tool(plugwright_make_demo_package _generator _generator_depends)
  set(_second_package "${CMAKE_BINARY_DIR}/test-packages/second-product.zip")
  add_custom_command(
    OUTPUT "${_second_package}"
    COMMAND "${_generator}" --size small
      --product "${PLUGWRIGHT_TEST_PRODUCT}" --full-name "${PLUGWRIGHT_TEST_PRODUCT_FULL_NAME}"
      --version "${PLUGWRIGHT_TEST_PRODUCT_VERSION}" --logo "${PLUGWRIGHT_TEST_PRODUCT_LOGO}"
      "${_second_package}"
    DEPENDS ${_generator_depends} "${PLUGWRIGHT_TEST_PRODUCT_LOGO}"
    VERBATIM)
  plugwright_add_installer(Plugwright_second_product "${_second_package}")
endif()
