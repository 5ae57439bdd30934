# The package checker: a library that the command-line tool and the unit
# tests share, and the tool that plugwright_add_package_blocks runs on every
# package before embedding it. Include this before the first installer is
# added, or that installer's package goes in unchecked.
# A cross build runs no tools of its own: the host build checks the package.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_library(plugwright_package_check STATIC tools/package_check.cpp)
target_include_directories(plugwright_package_check PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(plugwright_package_check PUBLIC plugwright_core PRIVATE ZLIB::ZLIB)
plugwright_enable_warnings(plugwright_package_check)

add_executable(plugwright_check_package tools/check_package.cpp)
target_link_libraries(plugwright_check_package PRIVATE plugwright_package_check)
plugwright_enable_warnings(plugwright_check_package)
