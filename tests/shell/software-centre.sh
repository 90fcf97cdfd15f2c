#!/usr/bin/env bash
# software-centre.sh - checks check_software_centre of scripts/lib.sh over small packages
# made of the tree's own menu entry and metainfo: they pass, and each fault a software
# centre would trip on (an id that is not reverse-DNS, a menu entry not named by the id, an
# icon missing at a size, a menu entry desktop-file-validate refuses) fails with its words.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
id=org.velkaroshin.velkaroshin
fail() { echo "software-centre: $1"; exit 1; }

# A package of the menu entry, the metainfo and the icons, as packaging/ installs them;
# FAULT changes one thing.
package() {  # fault
  local root=$top/$1 size
  rm -rf "$root"
  mkdir -p "$root/DEBIAN" "$root/usr/share/applications" "$root/usr/share/metainfo"
  printf 'Package: velkaroshin\nVersion: 1.0.0\nArchitecture: all\nMaintainer: t <t@t.invalid>\nDescription: t\n' \
    > "$root/DEBIAN/control"
  sed 's/@PROJECT_VERSION@/1.0.0/; s/@VELK_RELEASE_DATE@/2026-12-16/' \
    "$VELK_ROOT/packaging/$id.metainfo.xml.in" > "$root/usr/share/metainfo/$id.metainfo.xml"
  cp "$VELK_ROOT/packaging/$id.desktop" "$root/usr/share/applications/"
  for size in 48 64 128 256; do
    mkdir -p "$root/usr/share/icons/hicolor/${size}x$size/apps"
    printf 'png' > "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
  done
  case $1 in
    plain-id) sed -i "s|<id>$id</id>|<id>velkaroshin</id>|" "$root/usr/share/metainfo/$id.metainfo.xml" ;;
    entry-name) mv "$root/usr/share/applications/$id.desktop" "$root/usr/share/applications/velkaroshin.desktop"
                sed -i "s|>$id.desktop<|>velkaroshin.desktop<|" "$root/usr/share/metainfo/$id.metainfo.xml" ;;
    icon-size) rm "$root/usr/share/icons/hicolor/64x64/apps/$id.png" ;;
    bad-entry) sed -i 's/^Categories=.*/Categories=NoSuchCategory;/' "$root/usr/share/applications/$id.desktop" ;;
  esac
  dpkg-deb -b --root-owner-group "$root" "$top/$1.deb" >/dev/null
}

package none
check_software_centre "$top/none.deb" >"$top/out" 2>&1 || fail "the tree's own files fail: $(cat "$top/out")"
grep -q "AppStream $id clean" "$top/out" || fail "no line for a clean package: $(cat "$top/out")"

# fault|the words it must give
cases=(
  "plain-id|cid-desktopapp-is-not-rdns"
  "entry-name|is not named by the component id"
  "icon-size|is in 3 of hicolor's sizes"
  "bad-entry|desktop-file-validate findings"
)
for entry in "${cases[@]}"; do
  fault=${entry%%|*} words=${entry#*|}
  package "$fault"
  if check_software_centre "$top/$fault.deb" >"$top/out" 2>&1; then fail "$fault: passed"; fi
  grep -qF "$words" "$top/out" || fail "$fault: not the words '$words': $(cat "$top/out")"
done
echo "software-centre: the tree's files pass; ${#cases[@]} faults refused with their words"
