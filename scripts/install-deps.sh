#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the demo.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libopenmpt-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg xmp
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
