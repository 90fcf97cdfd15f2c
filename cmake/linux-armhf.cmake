# linux-armhf.cmake - CMake toolchain for 32-bit ARM Linux with hardware floats (Debian's
# armhf, Raspberry Pi OS 32-bit), cross-built on Debian with crossbuild-essential-armhf;
# tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELK_TRIPLET arm-linux-gnueabihf)
set(VELK_EMULATOR qemu-arm)
set(VELK_DEB_ARCH armhf)   # the package's architecture (packaging/package.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
