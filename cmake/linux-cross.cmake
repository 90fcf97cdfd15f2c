# linux-cross.cmake - what the ARM Linux toolchains share (cmake/linux-arm64.cmake,
# cmake/linux-armhf.cmake set VELK_TRIPLET, the processor and the emulator first): Debian's
# cross compilers and the target's multiarch libraries, found through the target's own
# pkg-config; programs come from this machine. Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VELK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VELK_TRIPLET}-g++)

# Debian's multiarch folders: /usr/lib/TRIPLET and /usr/include/TRIPLET beside the shared
# headers of /usr/include, and the cross compilers' own /usr/TRIPLET.
set(CMAKE_LIBRARY_ARCHITECTURE ${VELK_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${VELK_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The target's .pc files alone (the cross pkg-config reads the multiarch folder itself).
set(PKG_CONFIG_EXECUTABLE /usr/bin/${VELK_TRIPLET}-pkg-config CACHE FILEPATH "the target's pkg-config")
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VELK_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# Tests, their discovery and the children they start run under the emulator; -L / gives it
# the target's loader and libraries, which multiarch installs under / (/lib/ld-linux-*.so.*,
# /usr/lib/TRIPLET).
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELK_EMULATOR} -L /)
