# The package ZIP becomes blocks of 1,000,000 bytes compiled into the program.
# One generated assembler file holds one .incbin per block, so a new package
# only re-assembles that file and relinks.

set(PLUGWRIGHT_PACKAGE "" CACHE FILEPATH "Package ZIP to embed (default: the generated demo package)")

if(CMAKE_CROSSCOMPILING)
  # The demo generator would be built for the target system; the host build
  # makes the package (tools/windows/build-windows.sh passes it in).
  if(NOT PLUGWRIGHT_PACKAGE)
    message(FATAL_ERROR "A cross build needs -DPLUGWRIGHT_PACKAGE=<package.zip>")
  endif()
else()
  add_executable(plugwright_make_demo_package tools/make_demo_package.cpp)
  target_link_libraries(plugwright_make_demo_package PRIVATE plugwright_juce)
  plugwright_enable_warnings(plugwright_make_demo_package)

  if(PLUGWRIGHT_FULL_SCALE_DEMO)
    set(_demo_size full)
  else()
    set(_demo_size small)
  endif()
  set(PLUGWRIGHT_DEMO_PACKAGE "${CMAKE_BINARY_DIR}/demo/Lumbra-${_demo_size}.zip")
  add_custom_command(
    OUTPUT "${PLUGWRIGHT_DEMO_PACKAGE}"
    COMMAND plugwright_make_demo_package --size ${_demo_size} "${PLUGWRIGHT_DEMO_PACKAGE}"
    DEPENDS plugwright_make_demo_package
    COMMENT "Generating the ${_demo_size} demo package"
    VERBATIM)
  add_custom_target(plugwright_demo_package DEPENDS "${PLUGWRIGHT_DEMO_PACKAGE}")
endif()

if(PLUGWRIGHT_PACKAGE)
  get_filename_component(PLUGWRIGHT_EMBEDDED_PACKAGE "${PLUGWRIGHT_PACKAGE}" ABSOLUTE)
else()
  set(PLUGWRIGHT_EMBEDDED_PACKAGE "${PLUGWRIGHT_DEMO_PACKAGE}")
endif()

# The assembler's sections and symbol names for the target system. A macro,
# so that the installer functions set them again where they are called: a
# plug-in project's folders do not see this folder's variables.
macro(_plugwright_block_sections)
  if(WIN32)
    set(PLUGWRIGHT_BLOCK_SECTION ".section .rdata,\"dr\"")
    set(PLUGWRIGHT_TABLE_SECTION "${PLUGWRIGHT_BLOCK_SECTION}")
    set(PLUGWRIGHT_STACK_NOTE "")
  else()
    set(PLUGWRIGHT_BLOCK_SECTION ".section .rodata")
    # The address table needs relocating in a position-independent executable.
    set(PLUGWRIGHT_TABLE_SECTION ".section .data.rel.ro,\"aw\"")
    set(PLUGWRIGHT_STACK_NOTE ".section .note.GNU-stack,\"\",@progbits")
  endif()
  # 32-bit Windows decorates C symbols with a leading underscore.
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(PLUGWRIGHT_SYMBOL_PREFIX "_")
  else()
    set(PLUGWRIGHT_SYMBOL_PREFIX "")
  endif()
endmacro()
_plugwright_block_sections()

# An object library holding `package_zip` as package blocks. The package
# checker (cmake/package_check.cmake) runs on the package first and a broken
# package fails the build; NO_CHECK skips that for packages broken on purpose.
function(plugwright_add_package_blocks target package_zip)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "NO_CHECK" "" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "plugwright_add_package_blocks: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  _plugwright_block_sections()
  set(check_command)
  set(check_depends)
  set(action "Splitting")
  # A cross build cannot run its own tools; the host build checks the same package.
  if(NOT ARG_NO_CHECK AND NOT CMAKE_CROSSCOMPILING)
    if(TARGET plugwright_check_package)
      # Depending on the tool as well re-checks every package when it changes.
      set(check_command COMMAND plugwright_check_package --quiet "${package_zip}")
      set(check_depends plugwright_check_package)
      set(action "Checking and splitting")
    else()
      message(WARNING "${target}: ${package_zip} goes in unchecked: include(package_check) before adding package blocks")
    endif()
  endif()

  if(NOT CMAKE_ASM_COMPILE_OBJECT)
    message(FATAL_ERROR "${target}: the package blocks are assembled, and ASM is not enabled here: "
                        "add ASM to the languages of your project(), e.g. project(MyPlugin LANGUAGES C CXX ASM)")
  endif()
  # Called from a plug-in project's own folders too: paths of this repository
  # come from this file's place, not from the calling project.
  get_filename_component(root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  set(asm "${CMAKE_BINARY_DIR}/package/${target}.S")
  add_custom_command(
    OUTPUT "${asm}"
    ${check_command}
    COMMAND ${CMAKE_COMMAND}
      -DPACKAGE=${package_zip} -DOUTPUT=${asm}
      "-DSECTION=${PLUGWRIGHT_BLOCK_SECTION}" "-DTABLE_SECTION=${PLUGWRIGHT_TABLE_SECTION}" "-DSTACK_NOTE=${PLUGWRIGHT_STACK_NOTE}"
      -DSYMBOL_PREFIX=${PLUGWRIGHT_SYMBOL_PREFIX}
      -P "${root}/package/write_blocks_asm.cmake"
    DEPENDS "${package_zip}" "${root}/package/write_blocks_asm.cmake" ${check_depends}
    COMMENT "${action} ${package_zip} into package blocks"
    VERBATIM)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${package_zip}")
  add_library(${target} OBJECT "${asm}")
endfunction()

# An installer executable embedding `package_zip`. Every installer shares the
# compiled program code, so a new package costs one assembly and one link.
function(plugwright_add_installer name package_zip)
  plugwright_add_package_blocks(${name}_package_blocks "${package_zip}" ${ARGN})
  get_filename_component(root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  add_executable(${name} "${root}/app/main.cpp" "${root}/app/application.cpp" "${root}/package/embedded_package.cpp")
  target_link_libraries(${name} PRIVATE plugwright_core ${name}_package_blocks)
  plugwright_enable_warnings(${name})
  plugwright_platform_executable(${name})
  if(WIN32)
    # Version resource, icon, "<product>-<version>-Setup.exe", signing (cmake/identity.cmake).
    plugwright_windows_identity(${name} "${package_zip}")
  endif()
endfunction()

# A test package: the demo package without the entries under the given prefixes.
function(plugwright_add_demo_variant output)
  set(omit_args)
  foreach(prefix IN LISTS ARGN)
    list(APPEND omit_args --omit "${prefix}")
  endforeach()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND plugwright_make_demo_package --size small ${omit_args} "${output}"
    DEPENDS plugwright_make_demo_package
    VERBATIM)
endfunction()
