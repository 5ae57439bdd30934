# The package maker: a host tool that writes a package ZIP from a plug-in
# build's outputs (or normalises an existing package), and the function with
# which a plug-in project that adds this repository with add_subdirectory
# builds its installer from its own targets in one step. Include after
# package_check.

if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PLUGWRIGHT_MINIZIP REQUIRED IMPORTED_TARGET minizip)

  add_library(plugwright_package_maker STATIC tools/package_maker.cpp tools/package_sources.cpp)
  target_link_libraries(plugwright_package_maker PUBLIC plugwright_package_check PRIVATE PkgConfig::PLUGWRIGHT_MINIZIP ZLIB::ZLIB)
  plugwright_enable_warnings(plugwright_package_maker)

  add_executable(plugwright_make_package tools/make_package.cpp)
  target_link_libraries(plugwright_make_package PRIVATE plugwright_package_maker)
  plugwright_enable_warnings(plugwright_make_package)
endif()

# plugwright_add_product_installer(<name>
#     PRODUCT <name> EDITION <word> VERSION <text> LICENCE <file> LOGO <file> [FULL_NAME <text>]
#     [VST_32 <file>] [VST_64 <file>] [VST3_32 <file or bundle>] [VST3_64 <file or bundle>]
#     [AAX <bundle folder>] [LIBRARY <folder>] [EXTRA <file>...]
#     [FROM <package zip or folder>] [DEPENDS <target or file>...])
#
# Makes <name>-package.zip in the current binary folder with
# plugwright_make_package and builds the installer executable <name> that
# embeds it. Inputs may be generator expressions such as
# $<TARGET_FILE:MyPlugin_VST3>; files named directly are dependencies, and
# so are the files found in the AAX and LIBRARY folders at configure time.
# Folders that a build step makes need that step's target in DEPENDS.
function(plugwright_add_product_installer name)
  set(values PRODUCT FULL_NAME EDITION VERSION LICENCE LOGO VST_32 VST_64 VST3_32 VST3_64 AAX LIBRARY FROM)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "${values}" "EXTRA;DEPENDS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "plugwright_add_product_installer: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_FROM AND NOT ARG_PRODUCT)
    message(FATAL_ERROR "plugwright_add_product_installer(${name}): give PRODUCT (or FROM an existing package)")
  endif()

  # A cross build takes the maker of a host build (cmake/host_tools.cmake).
  plugwright_host_tool(plugwright_make_package tool tool_depends)

  set(args)
  set(depends ${ARG_DEPENDS})
  set(options_of_values PRODUCT --product FULL_NAME --full-name EDITION --edition VERSION --version)
  while(options_of_values)
    list(POP_FRONT options_of_values key option)
    if(DEFINED ARG_${key})
      list(APPEND args ${option} "${ARG_${key}}")
    endif()
  endwhile()
  set(options_of_paths LICENCE --licence LOGO --logo VST_32 --vst-32 VST_64 --vst-64
                       VST3_32 --vst3-32 VST3_64 --vst3-64 AAX --aax LIBRARY --library FROM --from)
  while(options_of_paths)
    list(POP_FRONT options_of_paths key option)
    if(NOT DEFINED ARG_${key})
      continue()
    endif()
    set(path "${ARG_${key}}")
    if(path MATCHES "^\\$<")
      list(APPEND args ${option} "${path}")
      list(APPEND depends "${path}")
      continue()
    endif()
    get_filename_component(path "${path}" ABSOLUTE)
    list(APPEND args ${option} "${path}")
    file(RELATIVE_PATH below_build "${CMAKE_BINARY_DIR}" "${path}")
    if(IS_DIRECTORY "${path}" AND below_build MATCHES "^\\.\\./")
      file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${path}/*")
      list(APPEND depends ${folder_files})
    elseif(NOT key MATCHES "^(AAX|LIBRARY|VST3_32|VST3_64|FROM)$" OR path MATCHES "\\.zip$"
           OR (EXISTS "${path}" AND NOT IS_DIRECTORY "${path}"))
      list(APPEND depends "${path}")
    endif()
    # Folders that the build makes are no files to depend on: their step goes in DEPENDS.
  endwhile()
  foreach(extra IN LISTS ARG_EXTRA)
    get_filename_component(extra "${extra}" ABSOLUTE)
    list(APPEND args --extra "${extra}")
    list(APPEND depends "${extra}")
  endforeach()

  set(package "${CMAKE_CURRENT_BINARY_DIR}/${name}-package.zip")
  add_custom_command(
    OUTPUT "${package}"
    COMMAND ${tool} --quiet "${package}" ${args}
    DEPENDS ${depends} ${tool_depends}
    COMMENT "Making the package of ${name}"
    VERBATIM)
  plugwright_add_installer(${name} "${package}")
endfunction()
