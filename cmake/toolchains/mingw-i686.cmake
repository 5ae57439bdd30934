# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (posix threads).
# The static libpng and libjpeg come from tools/windows/setup-mingw.sh, which
# installs them below $PLUGWRIGHT_MINGW_CACHE (default
# ~/.cache/plugwright-mingw); zlib comes from libz-mingw-w64-dev.
#
#   cmake -B build-win-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake

set(PLUGWRIGHT_MINGW_ARCH i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
