#!/usr/bin/env bash
# CI stage: anyone can rebuild it and get the same bytes. The .deb, the Windows zip and the
# page (its site folder and its zip), which the earlier stages built in this tree, are built
# a second time from a clone of the last commit at another path and depth, under another
# umask, locale, time zone and job count (the .deb also as another user), and compared byte
# for byte; on a difference, diffoscope's words for the first differing file. The library
# caches are shared by both builds, so they are checked apart: one library of each cross
# build is built in two fresh cache folders at different depths, and their files compared
# (a file that names its own folder, such as a .pc file, with that folder taken out).
#
# Run after scripts/ci-package.sh, scripts/ci-windows.sh and scripts/ci-web.sh, on a tree
# without uncommitted changes (the second build is of the last commit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ROOT=$PWD
install_packages diffoscope-minimal git util-linux
started=$SECONDS
work=$(mktemp -d /tmp/velk-repro.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
again_jobs=$((jobs + 1))   # another count than the first builds', and every core busy
failures=0

# The first difference between two files, in diffoscope's words.
explain() {  # first second
  echo "ci-reproducible: $1 and $2 differ:"
  diffoscope --no-progress --text - "$1" "$2" 2>&1 | head -60 || true
}
built_at=$SECONDS
same() {  # what first second
  if cmp -s "$2" "$3"; then
    echo "ci-reproducible: $1 the same: $(sha256sum < "$2" | cut -c1-16)... (built again in $((SECONDS - built_at)) s)"
  else
    explain "$2" "$3"
    failures=$((failures + 1))
  fi
  built_at=$SECONDS
}

# The second tree, deeper and elsewhere; the environment that differs from the first build.
again=$work/one/two/three/velkaroshin-again
git clone -q "$ROOT" "$again"
differently() {
  (umask 077; cd "$again" && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 VELK_JOBS=$again_jobs "$@")
}

# --- the .deb, as the unprivileged user nobody where this runs as root -------------------
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chown -R nobody:nogroup "$again"
  mkdir -p "$work/home" && chown nobody:nogroup "$work/home"
  differently setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$work/home" scripts/make-deb.sh > "$work/deb.log" 2>&1 || { tail -30 "$work/deb.log"; exit 1; }
  chown -R root:root "$again"
  deb_user=nobody
else
  differently scripts/make-deb.sh > "$work/deb.log" 2>&1 || { tail -30 "$work/deb.log"; exit 1; }
  deb_user=$(id -un)
fi
deb=$(cd build-deb && ls velkaroshin_*_amd64.deb)
same "the .deb (again as $deb_user)" "build-deb/$deb" "$again/build-deb/$deb"

# --- the Windows zip and the page, with this tree's makers (their output is checked above
# through the .deb's icons and below through every picture the page and the zip carry) ------
if [ -x "$ROOT/build/bin/velk-artmaker" ]; then export VELK_HOST_TOOLS=$ROOT/build/bin; fi
differently scripts/build-windows.sh --zip > "$work/win.log" 2>&1 || { tail -30 "$work/win.log"; exit 1; }
same "the Windows zip" build-win64/velkaroshin-win64.zip "$again/build-win64/velkaroshin-win64.zip"
differently scripts/build-web.sh > "$work/web.log" 2>&1 || { tail -30 "$work/web.log"; exit 1; }
same "the page's zip" build-web/velkaroshin-web.zip "$again/build-web/velkaroshin-web.zip"
site_first=$(cd build-web/site && find . -type f | LC_ALL=C sort | xargs sha256sum)
site_again=$(cd "$again/build-web/site" && find . -type f | LC_ALL=C sort | xargs sha256sum)
if [ "$site_first" = "$site_again" ]; then
  echo "ci-reproducible: the page's site folder the same: $(wc -l <<<"$site_first") files"
else
  first_name=$(diff <(echo "$site_first") <(echo "$site_again") | sed -n 's/^< [0-9a-f]*  //p' | head -1)
  explain "build-web/site/$first_name" "$again/build-web/site/$first_name"
  failures=$((failures + 1))
fi

# --- one library of each cross build's cache, built in two folders -------------------------
cache_same() {  # script library
  local a=$work/cache-a b=$work/cache-b/deeper folder_a folder_b f differ=0
  mkdir -p "$a" "$b"
  for c in "$a" "$b"; do
    XDG_CACHE_HOME=$c VELK_SOURCES=$SOURCES VELK_ONLY_DEP=$2 "$1" --deps > "$work/dep.log" 2>&1 ||
      { tail -30 "$work/dep.log"; exit 1; }
  done
  folder_a=$(compgen -G "$a/velkaroshin/*/$2-*" | head -1)
  folder_b=$(compgen -G "$b/velkaroshin/*/$2-*" | head -1)
  while read -r f; do
    if ! cmp -s <(sed "s#$folder_a#CACHE#g" "$folder_a/$f") <(sed "s#$folder_b#CACHE#g" "$folder_b/$f"); then
      [ $differ -gt 0 ] || explain "$folder_a/$f" "$folder_b/$f"
      differ=$((differ + 1))
    fi
  done < <(cd "$folder_a" && find . -type f | LC_ALL=C sort)
  if [ $differ -eq 0 ]; then
    echo "ci-reproducible: $2 built by $1 in two cache folders: the same files"
  else
    failures=$((failures + 1))
  fi
  rm -rf "$a" "$work/cache-b"
}
cache_same scripts/build-windows.sh libpng1.6
cache_same scripts/build-web.sh zlib

echo "ci-reproducible: done in $((SECONDS - started)) s"
if [ $failures -ne 0 ]; then echo "ci-reproducible: $failures artefacts differ"; exit 1; fi
