#!/bin/bash
# rehome-includes.sh - rewrites include lines of platform/ headers that moved to their rooms.
#
# Run from anywhere: scripts/rehome-includes.sh [FOLDER...] (default: the whole tree). It
# rewrites #include "platform/OLD" to the header's new path in every C and C++ source and
# header below the folders (build folders left out), and prints each file it changed. A
# path already new is left alone, so it can be run again after merging work that still
# includes the old paths.
set -euo pipefail

# The one table: old path, new path.
MAP='
platform/backend.h             platform/hosts/backend.h
platform/web_backend.h         platform/hosts/web_backend.h
platform/platform.h            platform/display/platform.h
platform/platform_internal.h   platform/display/display_internal.h
platform/draw_quad.h           platform/display/draw_quad.h
platform/draw_quad_sample.h    platform/display/draw_quad_sample.h
platform/draw_quad_sample_plain.h platform/display/draw_quad_sample_plain.h
platform/font_match.h          platform/fonts/font_match.h
platform/bit_cast.h            platform/base/bit_cast.h
platform/cpu_tier.h            platform/base/cpu_tier.h
platform/float_trig.h          platform/base/float_trig.h
platform/timeline.h            platform/base/timeline.h
platform/libraries.h           platform/system/libraries.h
platform/library_binder.h      platform/system/library_binder.h
platform/console.h             platform/system/console.h
platform/web_libraries.h       platform/system/web_libraries.h
platform/child_process.h       platform/capture_system/child_process.h
platform/file_system.h         platform/capture_system/file_system.h
'

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
[ $# -gt 0 ] || set -- .

script=""
while read -r old new; do
    [ -n "$old" ] || continue
    script+="s|#include \"${old//./\\.}\"|#include \"$new\"|;"
done <<<"$MAP"

find "$@" \( -name 'build*' -o -name node_modules -o -name .git \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.cc' -o -name '*.hpp' \) -print |
    while read -r file; do
        if grep -q '#include "platform/[a-z_0-9]*\.h"' "$file"; then
            before=$(md5sum <"$file")
            sed -i "$script" "$file"
            [ "$before" = "$(md5sum <"$file")" ] || echo "$file"
        fi
    done
