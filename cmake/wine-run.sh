#!/usr/bin/env bash
# wine-run.sh - how CTest runs a cross-built Windows program: under Debian's 64-bit Wine
# (scripts/wine-env.sh), its Windows line ends turned into Linux ones, since CTest reads
# GoogleTest's list of tests from that output. The program's exit code is kept.
# The output goes through files, not pipes: the first program of a Wine session starts
# Wine's own services, which inherit its standard handles and outlive it, and a pipe
# held open by them would keep CTest waiting for its end.
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/../scripts/wine-env.sh"
out=$(mktemp) && err=$(mktemp) || exit 1
# Without address randomisation (setarch -R): Debian's Wine has no preloader to keep the
# low addresses Windows programs need free, and now and then (about one test run in ten
# here) a randomly placed mapping took the one of the shared user data, and the program
# ended at once with "failed to map the shared user data: c0000018".
setarch -R "$WINE64" "$@" >"$out" 2>"$err" </dev/null
status=$?
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
rm -f "$out" "$err"
exit $status
