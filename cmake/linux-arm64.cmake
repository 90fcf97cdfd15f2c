# linux-arm64.cmake - CMake toolchain for 64-bit ARM Linux (Debian's arm64, Raspberry Pi OS
# 64-bit), cross-built on Debian with crossbuild-essential-arm64; tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELK_TRIPLET aarch64-linux-gnu)
set(VELK_EMULATOR qemu-aarch64)
set(VELK_DEB_ARCH arm64)   # the package's architecture (packaging/package.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
