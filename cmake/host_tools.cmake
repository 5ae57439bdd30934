# Tools that run on the build machine while building (the identity tool, the
# package maker, the demo generator): a native build builds them; a cross
# build runs those of a host build of this repository, found in
# PLUGWRIGHT_HOST_TOOLS_DIR (tools/windows/build-windows.sh passes its own)
# or beside PLUGWRIGHT_HOST_MAKE_PACKAGE (what a plug-in project names).

set(PLUGWRIGHT_HOST_TOOLS_DIR "" CACHE PATH
  "Build folder of a native build whose tools (plugwright_make_identity, ...) a cross build runs")
set(PLUGWRIGHT_HOST_MAKE_PACKAGE "" CACHE FILEPATH
  "plugwright_make_package of a host build, for cross builds that make packages")

# plugwright_host_tool(NAME COMMAND DEPENDS): COMMAND runs the tool NAME in
# custom commands, and DEPENDS is what they depend on for it.
function(plugwright_host_tool name command depends)
  if(TARGET ${name})
    set(${command} "$<TARGET_FILE:${name}>" PARENT_SCOPE)
    set(${depends} ${name} PARENT_SCOPE)
    return()
  endif()
  if(PLUGWRIGHT_HOST_TOOLS_DIR)
    set(folder "${PLUGWRIGHT_HOST_TOOLS_DIR}")
  elseif(PLUGWRIGHT_HOST_MAKE_PACKAGE)
    get_filename_component(folder "${PLUGWRIGHT_HOST_MAKE_PACKAGE}" DIRECTORY)
  else()
    message(FATAL_ERROR "A cross build runs ${name} of a host build: give -DPLUGWRIGHT_HOST_TOOLS_DIR=<native build folder> "
      "(tools/windows/build-windows.sh passes it) or -DPLUGWRIGHT_HOST_MAKE_PACKAGE=<host build>/plugwright_make_package")
  endif()
  set(${command} "${folder}/${name}" PARENT_SCOPE)
  set(${depends} "${folder}/${name}" PARENT_SCOPE)
endfunction()
