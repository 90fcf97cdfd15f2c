#!/usr/bin/env bash
# wine-run.sh - how CTest runs a cross-built Windows program: under Debian's 64-bit Wine
# (scripts/wine-env.sh), its Windows line ends turned into Linux ones, since CTest reads
# GoogleTest's list of tests from that output. The program's exit code is kept.
set -o pipefail
source "$(dirname "$0")/../scripts/wine-env.sh"
"$WINE64" "$@" | tr -d '\r'
