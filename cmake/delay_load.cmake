# Delay-import libraries for the system DLLs that Windows does not protect as
# "KnownDLLs": imported the usual way, they would be looked for in the
# executable's folder first, before any of our code runs. Delay-loaded, they are
# loaded on first use by platform/windows/dll_search.cpp, from System32 only.
#
# Each library is made at configure time from MinGW's own import library: its
# __imp_ symbols give the export names (with their @N on i686), and dlltool
# writes a delay-import library for the same DLL.
#
# On i686, GNU ld drops the thunk of an import-library member whose function
# is called only through its __imp_ pointer (a plain import needs no thunk),
# but a delay import's pointer starts out aimed at that thunk: the first call
# would jump to address 0. A linker script that names every thunk, given
# before the objects, keeps them all (PLUGWRIGHT_DELAY_LOAD_KEEP_SCRIPT).
#
# plugwright_delay_load_libraries(OUT dll...): OUT gets the libraries' paths.

set(PLUGWRIGHT_DELAY_LOADED_DLLS version wininet winmm wsock32 dxgi)

# _plugwright_write_if_changed(FILE TEXT [CHANGED]): writes TEXT to FILE
# unless FILE holds it already, so that a new configure run makes and relinks
# nothing; CHANGED tells whether it wrote.
function(_plugwright_write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  set(changed FALSE)
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
    set(changed TRUE)
  endif()
  if(ARGC GREATER 2)
    set(${ARGV2} ${changed} PARENT_SCOPE)
  endif()
endfunction()

function(plugwright_delay_load_libraries out)
  find_program(PLUGWRIGHT_DLLTOOL ${PLUGWRIGHT_MINGW_TRIPLE}-dlltool REQUIRED)
  find_program(PLUGWRIGHT_NM ${PLUGWRIGHT_MINGW_TRIPLE}-nm REQUIRED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
    set(prefix "__imp__")
    set(kill_at --kill-at)
  else()
    set(machine i386:x86-64)
    set(prefix "__imp_")
    set(kill_at "")
  endif()

  set(folder "${CMAKE_BINARY_DIR}/delay-load")
  file(MAKE_DIRECTORY "${folder}")
  set(libraries "")
  set(thunks "")
  foreach(dll IN LISTS ARGN)
    find_library(_import_library_${dll} ${dll})
    set(import_library "${_import_library_${dll}}")
    if(NOT import_library)
      message(FATAL_ERROR "delay_load: MinGW's import library for ${dll}.dll not found")
    endif()
    execute_process(COMMAND "${PLUGWRIGHT_NM}" "${import_library}"
      OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "delay_load: ${PLUGWRIGHT_NM} cannot read ${import_library}")
    endif()
    string(REGEX MATCHALL " I ${prefix}[^\n]+" entries "${symbols}")
    set(exports "")
    foreach(entry IN LISTS entries)
      string(REPLACE " I ${prefix}" "" name "${entry}")
      list(APPEND exports "${name}")
    endforeach()
    list(REMOVE_DUPLICATES exports)
    list(SORT exports)
    if(NOT exports)
      message(FATAL_ERROR "delay_load: no exports found in ${import_library}")
    endif()
    list(JOIN exports "\n  " export_lines)
    foreach(name IN LISTS exports)
      string(APPEND thunks "  \"_${name}\"\n")
    endforeach()
    set(def "${folder}/${dll}.def")
    # The comment names how the library is made, so that a change to that
    # makes it again too.
    set(def_text "; dlltool --machine ${machine} ${kill_at} --output-delaylib lib${dll}_delay.a\nLIBRARY \"${dll}.dll\"\nEXPORTS\n  ${export_lines}\n")
    set(library "${folder}/lib${dll}_delay.a")
    list(APPEND libraries "${library}")
    _plugwright_write_if_changed("${def}" "${def_text}" def_changed)
    if(EXISTS "${library}" AND NOT def_changed)
      continue()
    endif()
    file(REMOVE "${library}")
    # dlltool names its symbols after the output path as given: a relative
    # one keeps the build folder out of the executable's symbol table.
    execute_process(COMMAND "${PLUGWRIGHT_DLLTOOL}" --machine ${machine} ${kill_at}
        --input-def "${dll}.def" --dllname "${dll}.dll" --output-delaylib "lib${dll}_delay.a"
      WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0 OR NOT EXISTS "${library}")
      message(FATAL_ERROR "delay_load: dlltool could not make ${library}:\n${output}")
    endif()
  endforeach()
  set(${out} "${libraries}" PARENT_SCOPE)

  set(PLUGWRIGHT_DELAY_LOAD_KEEP_SCRIPT "" PARENT_SCOPE)
  if(kill_at)
    set(script "${folder}/keep-thunks.ld")
    _plugwright_write_if_changed("${script}" "EXTERN(\n${thunks})\n")
    set(PLUGWRIGHT_DELAY_LOAD_KEEP_SCRIPT "${script}" PARENT_SCOPE)
  endif()
endfunction()
