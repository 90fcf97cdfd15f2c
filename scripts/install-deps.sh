#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the demo.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
install_packages \
  build-essential cmake pkg-config \
  libsdl2-dev libopenmpt-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  ffmpeg xmp
