# Run after each link of a Windows installer (cmake/identity.cmake):
#   1. signs EXE with osslsigncode when PKCS12 is given (SHA-256; the password
#      comes from PASSWORD_FILE through -readpass, never on a command line;
#      a time stamp from TIMESTAMP_URL when given);
#   2. copies the (signed) EXE to the name in SETUP_NAME_FILE beside it,
#      removing the copy an earlier package named otherwise.
#
#   cmake -DEXE=... -DSETUP_NAME_FILE=... [-DOSSLSIGNCODE=... -DPKCS12=...
#         -DPASSWORD_FILE=... -DTIMESTAMP_URL=...] -P finish_installer.cmake

foreach(_var EXE SETUP_NAME_FILE)
  if(NOT ${_var})
    message(FATAL_ERROR "finish_installer.cmake: ${_var} is not set")
  endif()
endforeach()

if(PKCS12)
  set(_signed "${EXE}.signed")
  file(REMOVE "${_signed}")
  set(_timestamp)
  if(TIMESTAMP_URL)
    set(_timestamp -ts "${TIMESTAMP_URL}")
  endif()
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}" -h sha256
            ${_timestamp} -in "${EXE}" -out "${_signed}"
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _output)
  if(NOT _result EQUAL 0 OR NOT EXISTS "${_signed}")
    file(REMOVE "${_signed}" "${EXE}")
    message(FATAL_ERROR "Signing ${EXE} failed:\n${_output}")
  endif()
  # osslsigncode writes a plain file: the program must stay executable.
  file(CHMOD "${_signed}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(RENAME "${_signed}" "${EXE}")
  message(STATUS "Signed ${EXE}")
endif()

file(READ "${SETUP_NAME_FILE}" _name)
if(_name STREQUAL "" OR _name MATCHES "[/\\\\]")
  message(FATAL_ERROR "finish_installer.cmake: bad installer name '${_name}' in ${SETUP_NAME_FILE}")
endif()
get_filename_component(_dir "${EXE}" DIRECTORY)
set(_record "${EXE}.setup-name")
if(EXISTS "${_record}")
  file(READ "${_record}" _previous)
  if(NOT _previous STREQUAL _name)
    file(REMOVE "${_dir}/${_previous}")
  endif()
endif()
file(COPY_FILE "${EXE}" "${_dir}/${_name}")
file(WRITE "${_record}" "${_name}")
