#!/usr/bin/env bash
# build-dep.sh - checks build_dep of scripts/lib.sh with small recipes in a cache of its own:
# a recipe's first failing step stops it and leaves no cache folder, the installed files
# name the folder itself (not its stage), and a change of the recipe's text gives a new key.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
CACHE=$(mktemp -d)
trap 'rm -rf "$CACHE"' EXIT
DEP_KEY="test" DEP_KEY_FUNCS=() DEP_KEY_FILES=(/dev/null)
empty_source() { local work; work=$(mktemp -d "$CACHE/src.XXXXXX"); mkdir "$work/src"; echo "$work"; }
DEP_SOURCE=empty_source
fail() { echo "build-dep: $1"; exit 1; }
# The recipes below are called by build_dep, by name.
# shellcheck disable=SC2317

installs() { mkdir -p "$DESTDIR$2/lib"; echo "prefix=$2" > "$DESTDIR$2/lib/a.pc"; }
build_dep a 1 installs >/dev/null
first=${PREFIX[a]}
[ -f "$first/.complete" ] || fail "no complete cache folder"
[ "$(cat "$first/lib/a.pc")" = "prefix=$first" ] || fail "the .pc file names $(cat "$first/lib/a.pc")"

installs() { mkdir -p "$DESTDIR$2/lib"; echo "prefix=$2 (2)" > "$DESTDIR$2/lib/a.pc"; }
build_dep a 1 installs >/dev/null
[ "${PREFIX[a]}" != "$first" ] || fail "a changed recipe kept its key"

# shellcheck disable=SC2317
stops() { mkdir -p "$DESTDIR$2"; false; touch "$DESTDIR$2/went-on"; }
# Not in a condition, where set -e would be off inside build_dep's recipe too (as in any
# script that calls it).
set +e
(build_dep b 1 stops) >/dev/null 2>&1
status=$?
set -e
[ $status -ne 0 ] || fail "a failing recipe passed"
if compgen -G "$CACHE/b-1-*/.complete" >/dev/null; then fail "a failing recipe left a cache folder"; fi
if [ -n "$(find "$CACHE" -name went-on)" ]; then fail "a failing recipe went on after its failure"; fi
echo "build-dep: a failing step stops its recipe, the installs name their folder, a new recipe a new key"
