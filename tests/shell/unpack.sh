#!/usr/bin/env bash
# unpack.sh - checks that build_dep of scripts/lib.sh builds a library only from its Debian
# source with every patch applied: a dpkg-source that fails, or one that leaves a patch of
# the series unapplied, stops the build with its words and caches nothing; the patches are
# part of the cache key. dpkg-source is a stand-in here, over a made-up source package.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
CACHE=$top/cache SOURCES=$top/sources
mkdir -p "$CACHE" "$top/bin"
DEP_KEY="test" DEP_KEY_FUNCS=() DEP_KEY_FILES=(/dev/null)
fail() { echo "unpack: $1"; exit 1; }

# A downloaded source package whose series has two patches (one more commented out).
package() {  # version series...
  local dl=$SOURCES/demo_$1 stage=$top/stage-$1
  mkdir -p "$dl" "$stage/debian/patches"
  shift
  printf '%s\n' "$@" > "$stage/debian/patches/series"
  tar -cJf "$dl/demo_x.debian.tar.xz" -C "$stage" debian
  touch "$dl/demo_x.dsc" "$dl/.complete"
}
package 1 "first.patch" "#left-out.patch" "second.patch -p1"
package 2 "first.patch" "second.patch" "third.patch"

# The stand-in: DPKG_MODE says what it does with the patches.
cat > "$top/bin/dpkg-source" <<'EOF'
#!/usr/bin/env bash
dest=${*: -1}
case $DPKG_MODE in
  fails) echo "dpkg-source: error: cannot change the date of $dest/.pc/applied-patches" >&2; exit 2 ;;
  partly) mkdir -p "$dest/.pc"; echo first.patch > "$dest/.pc/applied-patches" ;;
  all) mkdir -p "$dest/.pc"
       tar -xOf "$(dirname "${*: -2:1}")"/*.debian.tar.xz debian/patches/series |
         sed 's/#.*//' | awk 'NF { print $1 }' > "$dest/.pc/applied-patches" ;;
esac
EOF
chmod +x "$top/bin/dpkg-source"
PATH=$top/bin:$PATH

# shellcheck disable=SC2317  # called by build_dep, by name
installs() { mkdir -p "$DESTDIR$2"; touch "$DESTDIR$2/built"; }

for mode in fails partly; do
  # Not in a condition, where set -e would be off inside build_dep (as in the scripts).
  set +e
  output=$(DPKG_MODE=$mode build_dep demo 1 installs 2>&1)
  status=$?
  set -e
  [ $status -ne 0 ] || fail "a dpkg-source that $mode let the build go on"
  if compgen -G "$CACHE/demo-1-*/.complete" >/dev/null; then fail "$mode: a library was cached"; fi
  if [ -n "$(find "$CACHE" -name built)" ]; then fail "$mode: the recipe ran"; fi
  case $mode in
    fails) grep -q "dpkg-source could not unpack demo 1" <<<"$output" || fail "no words for a failing dpkg-source: $output"
           grep -q "cannot change the date" <<<"$output" || fail "dpkg-source's own words are lost: $output" ;;
    partly) grep -q "without all of its patches" <<<"$output" || fail "no words for a missing patch: $output"
            grep -q "second.patch" <<<"$output" || fail "the missing patch is not named: $output" ;;
  esac
done

DPKG_MODE=all build_dep demo 1 installs >/dev/null
[ -f "${PREFIX[demo]}/.complete" ] || fail "a source with all its patches was not cached"
first=${PREFIX[demo]}
# Another series under the same recipe is another key.
DPKG_MODE=all build_dep demo 2 installs >/dev/null
[ "${first##*-}" != "${PREFIX[demo]##*-}" ] || fail "another patch series kept the cache key"
echo "unpack: a failing or partial dpkg-source stops the build and caches nothing; the patches are in the key"
