#!/usr/bin/env bash
# Installs what is missing, builds the demo with Debian's hardening flags and makes its
# package with CPack:
#
#   scripts/make-deb.sh                 build-deb/velkaroshin_<version>_amd64.deb (the deb preset)
#   scripts/make-deb.sh --arch arm64    build-arm64/velkaroshin_<version>_arm64.deb (the arm64 preset)
#   scripts/make-deb.sh --arch armhf    build-armhf/velkaroshin_<version>_armhf.deb (the armhf preset)
#
# An ARM package is cross-built: dpkg learns the architecture (multiarch) if it does not
# know it yet, apt installs Debian's cross compilers and the target's -dev packages beside
# this machine's, and the art and module makers and the option-document writer run from a
# build for this machine (host_tools in lib.sh; VELK_HOST_TOOLS may name one). The flags
# are dpkg-buildflags' for the target; the tests of the preset are left out of this build
# (`cmake --preset arm64` turns them on again).
#
# The version is the project line's in CMakeLists.txt; the dependencies come from
# dpkg-shlibdeps, against the target's libraries. The package is reproducible: the same
# source gives the same bytes whatever the path, user, locale, time zone, job count or
# clock. Its files' times are SOURCE_DATE_EPOCH, the last commit's time unless the caller
# sets it (source_date_epoch in lib.sh), and every file and folder is made under umask 022.
# The build folder's SHA256SUMS holds the package's checksum.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
umask 022
source_date_epoch

arch=$(dpkg --print-architecture)
if [ "${1:-}" = "--arch" ]; then
  case "${2:-}" in
    arm64 | armhf) arch=$2 ;;
    "$arch") ;;
    *) echo "make-deb: --arch takes arm64 or armhf (or $arch, this machine's), not '${2:-}'" >&2; exit 2 ;;
  esac
  shift 2
fi
if [ $# -ne 0 ]; then echo "make-deb: unknown argument '$1' (usage: make-deb.sh [--arch arm64|armhf])" >&2; exit 2; fi
native=0
if [ "$arch" = "$(dpkg --print-architecture)" ]; then native=1; fi

scripts/install-deps.sh   # this machine's build, and the makers of a cross build
# CPack reads the file types with `file` to find the binaries it hands to dpkg-shlibdeps.
install_packages file dpkg-dev >/dev/null
if [ $native = 0 ]; then scripts/install-deps.sh --arch "$arch"; fi

# Debian's own compiler and linker flags for packages (stack protector, fortified calls,
# read-only relocations, immediate binding), as dpkg-buildflags gives them for the target.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
export DEB_HOST_ARCH=$arch
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
JOBS=${VELK_JOBS:-$(nproc)}
if [ $native = 1 ]; then
  BUILD=build-deb
  cmake --preset deb >/dev/null
  cmake --build --preset deb -j"$JOBS"
else
  BUILD=build-$arch
  host_tools
  # The flags given here, not only through the environment, which a configured folder
  # would no longer read.
  VELK_HOST_TOOLS=$(cd "$HOST_BIN" && pwd) cmake --preset "$arch" -DVELK_BUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" >/dev/null
  cmake --build "$BUILD" -j"$JOBS"
fi
rm -f "$BUILD"/velkaroshin_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
write_checksums "$BUILD"/velkaroshin_*_"$arch".deb
ls "$BUILD"/velkaroshin_*_"$arch".deb
