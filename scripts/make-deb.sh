#!/usr/bin/env bash
# Installs what is missing, builds the demo with Debian's hardening flags into build-deb/
# and makes the package build-deb/velkaroshin_<version>_amd64.deb with CPack. The version
# is the project line's in CMakeLists.txt; the dependencies come from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# CPack reads the file types with `file` to find the binaries it hands to dpkg-shlibdeps.
if ! command -v file >/dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends file dpkg-dev >/dev/null
fi
# Debian's own compiler and linker flags for packages (stack protector, fortified calls,
# read-only relocations, immediate binding), as dpkg-buildflags gives them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/velkaroshin_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/velkaroshin_*_amd64.deb
