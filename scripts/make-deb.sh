#!/usr/bin/env bash
# Installs what is missing, builds the demo with Debian's hardening flags into build-deb/
# (the deb preset) and makes the package build-deb/velkaroshin_<version>_amd64.deb with
# CPack. The version is the project line's in CMakeLists.txt; the dependencies come from
# dpkg-shlibdeps.
#
# The package is reproducible: the same source gives the same bytes whatever the path,
# user, locale, time zone, job count or clock. Its files' times are SOURCE_DATE_EPOCH, the
# last commit's time unless the caller sets it (source_date_epoch in lib.sh), and every file
# and folder is made under umask 022. build-deb/SHA256SUMS holds the package's checksum.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
umask 022
source_date_epoch
scripts/install-deps.sh
# CPack reads the file types with `file` to find the binaries it hands to dpkg-shlibdeps.
install_packages file dpkg-dev >/dev/null
# Debian's own compiler and linker flags for packages (stack protector, fortified calls,
# read-only relocations, immediate binding), as dpkg-buildflags gives them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
cmake --preset deb >/dev/null
cmake --build --preset deb -j"${VELK_JOBS:-$(nproc)}"
rm -f build-deb/velkaroshin_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
write_checksums build-deb/velkaroshin_*_amd64.deb
ls build-deb/velkaroshin_*_amd64.deb
