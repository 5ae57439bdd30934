# Shared by the MinGW-w64 toolchain files, which set PLUGWRIGHT_MINGW_ARCH
# (i686 or x86_64) and include this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${PLUGWRIGHT_MINGW_ARCH})
set(PLUGWRIGHT_MINGW_TRIPLE ${PLUGWRIGHT_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER   ${PLUGWRIGHT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLUGWRIGHT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${PLUGWRIGHT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER  ${PLUGWRIGHT_MINGW_TRIPLE}-windres)

if(DEFINED ENV{PLUGWRIGHT_MINGW_CACHE} AND NOT "$ENV{PLUGWRIGHT_MINGW_CACHE}" STREQUAL "")
  set(_plugwright_mingw_cache "$ENV{PLUGWRIGHT_MINGW_CACHE}")
else()
  set(_plugwright_mingw_cache "$ENV{HOME}/.cache/plugwright-mingw")
endif()
set(PLUGWRIGHT_MINGW_DEPS "${_plugwright_mingw_cache}/${PLUGWRIGHT_MINGW_TRIPLE}"
  CACHE PATH "Prefix holding the static MinGW builds of libpng and libjpeg")
# try_compile projects read this file again: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLUGWRIGHT_MINGW_DEPS)

# Libraries and headers come from the MinGW sysroot and the prefix only;
# programs (juceaide) and CMake packages (JUCE) may come from the host.
set(CMAKE_FIND_ROOT_PATH "/usr/${PLUGWRIGHT_MINGW_TRIPLE}" "${PLUGWRIGHT_MINGW_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Keep pkg-config away from the host's libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${PLUGWRIGHT_MINGW_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
