# mingw-w64-x86_64.cmake - CMake toolchain for 64-bit Windows, cross-built on Debian with
# MinGW-w64 (the POSIX-threads compilers). Libraries and headers are looked for only in
# MinGW's own target folder and in the folders listed in VELK_WIN_PREFIXES (the cached
# Windows builds of the dependencies); programs come from this machine. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELK_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VELK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELK_MINGW}-windres)

# Passed on to the compile checks that CMake runs while configuring.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELK_WIN_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${VELK_MINGW} ${VELK_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and their discovery run under Wine (Debian's wine64 lies outside PATH).
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
