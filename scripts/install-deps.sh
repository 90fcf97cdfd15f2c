#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the demo:
#
#   scripts/install-deps.sh                 for this machine
#   scripts/install-deps.sh --arch ARCH     to cross-build for ARCH (arm64, armhf): dpkg
#                                           learns the architecture if it does not know it,
#                                           then Debian's cross compilers and ARCH's -dev
#                                           packages beside this machine's (multiarch)
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
if [ "${1:-}" = "--arch" ]; then
  add_architecture "$2"
  # pkgconf:ARCH brings the target's pkg-config (aarch64-linux-gnu-pkg-config, ...).
  install_packages crossbuild-essential-"$2" pkgconf:"$2" \
    libsdl2-dev:"$2" libopenmpt-dev:"$2" libfreetype-dev:"$2" libfontconfig-dev:"$2" libpng-dev:"$2"
  exit 0
fi
install_packages \
  build-essential cmake pkg-config \
  libsdl2-dev libopenmpt-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  ffmpeg xmp
