#!/usr/bin/env bash
# Builds the web page on Debian 12: installs Debian's emscripten and what it needs, builds SDL2,
# libopenmpt, FreeType, libpng and zlib for WebAssembly from Debian's own sources into a cache
# outside the tree, then the project, and writes build-web/site/ and build-web/velkaroshin-web.zip.
#
#   scripts/build-web.sh            the site and the zip
#   scripts/build-web.sh --deps     only the installs and the cached dependencies
#   scripts/build-web.sh --prepare  only the installs and the source downloads: after it,
#                                   --deps needs neither apt nor the network, so it can run
#                                   in the background beside other work (as .ci/run does)
#   VELK_SITE_ADDRESS=https://host/path/ scripts/build-web.sh
#                                   the site for that address: its shared link's tags name
#                                   the picture absolutely (unset: relative to the page)
#
# The dependency cache is ${XDG_CACHE_HOME:-$HOME/.cache}/velkaroshin/web; each library is built
# once into its own folder there, named by its Debian version and a key of the compiler, the
# flags and its recipe (build_dep in scripts/lib.sh), like the Windows cache, so later runs and
# CI reuse it. Delete a folder to rebuild it. The project itself is the web preset of
# CMakePresets.json, with the cache folders in VELK_WEB_PREFIXES.
# Downloaded source packages are kept in .../velkaroshin/sources and shared with the Windows build.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-web
JOBS=${VELK_JOBS:-2}

only_deps=0
only_prepare=0
if [ "${1:-}" = "--deps" ]; then only_deps=1; fi
if [ "${1:-}" = "--prepare" ]; then only_prepare=1; fi

TOOL="build-web"
# The installs, the source versions and downloads, build_dep, the makers and the licences,
# shared with the Windows build.
source scripts/lib.sh
CACHE=$CACHE_TOP/web

# --- what the machine needs ----------------------------------------------------------------
install_packages emscripten node-acorn node-terser autotools-dev dpkg-dev cmake make pkg-config zip fonts-dejavu-core \
  python3-fonttools
ensure_deb_src

# Debian's emscripten runs its JavaScript tools with the first node on PATH; a node from another
# package source does not look in Debian's module folder, where acorn lies.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# (sed reads to the end: head would close the pipe early, and emcc fails on a broken pipe.)
EMCC_VERSION=$(emcc --version | sed -n 1p)

# The libraries are built for size: they are most of the page's download, and their work
# (blits, glyphs, inflating) is a small part of a frame's.
FLAGS="-Os"
mkdir -p "$CACHE" "$SOURCES"

# What goes into every library's cache key besides its recipe (build_dep in scripts/lib.sh):
# the compiler and the flags, since each of them changes the objects.
DEP_KEY="$EMCC_VERSION $FLAGS"
DEP_KEY_FUNCS=(cmake_web map_work_flags in_work_folder)
DEP_KEY_FILES=()

zlib_prefix() { echo "${PREFIX[zlib]}"; }

# Every compile of a library writes its work folder as /velk-work (map_work_flags), given to
# emcc through its environment, past every configure's and CMake's own flags (libopenmpt's
# configure cache records the flags it was given). Each builder calls it first, in its
# subshell.
in_work_folder() {  # source folder
  EMCC_CFLAGS=$(map_work_flags "$1")
  export EMCC_CFLAGS
}

stamp() { echo "velk-time $1 at $((SECONDS - step_started)) s"; }

cmake_web() {  # source prefix build options...
  local src=$1 prefix=$2 build=$3; shift 3
  in_work_folder "$src"
  step_started=$SECONDS
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$FLAGS" -DCMAKE_CXX_FLAGS_RELEASE="$FLAGS" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  stamp configured
  cmake --build "$build" -j"$JOBS" ${VELK_TARGETS:+--target $VELK_TARGETS}
  stamp built
  cmake --install "$build"
}

# zlib's own configure: its CMakeLists.txt names win32/zlib1.rc, which Debian's tarball drops.
build_zlib() {
  local src=$1 prefix=$2
  in_work_folder "$src"
  step_started=$SECONDS
  (cd "$src" && CFLAGS="$FLAGS" emconfigure ./configure --static --prefix="$prefix" &&
     stamp configured && emmake make -j"$JOBS" libz.a && emmake make install)
}
build_png() {
  local z; z=$(zlib_prefix)
  VELK_TARGETS=png_static cmake_web "$@" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$z/lib/libz.a" -DZLIB_INCLUDE_DIR="$z/include"
}
# Only the modules a TrueType face needs (the rest is never used and only adds to the page):
# the TrueType driver, its tables, the anti-aliasing renderer, the automatic hinter. No
# PostScript glyph names (psnames, 62 KB of tables): the page loads glyphs by character code
# from the faces' Unicode maps, never by name.
# The curves are flattened as on x86-64 (ftgrays.c takes its DDA path where SSE2 is, and
# another one elsewhere): every build draws the same glyph coverage, byte for byte.
build_freetype() {
  local z; z=$(zlib_prefix)
  sed -i 's/^#if FT_SSE2                || \\$/#if FT_SSE2 || defined( __wasm__ ) || \\/' "$1/src/smooth/ftgrays.c"
  grep -q '^#if FT_SSE2 || defined( __wasm__ ) || ' "$1/src/smooth/ftgrays.c"
  cat > "$1/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  cmake_web "$@" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$z/lib/libz.a" -DZLIB_INCLUDE_DIR="$z/include"
}
# SDL's emscripten video and audio; no threads (audio then runs from the browser's audio
# callback). Only the parts the demo uses: video (a canvas, no OpenGL), audio, events,
# timers, files; no joysticks, haptics, sensors, power, locale; no dummy or disk drivers.
# No ccache, which SDL would use by itself where it finds one: a library's objects come from
# its recipe alone.
#
# SDL's configure asks about 160 questions of the compiler, each a whole emcc compile and
# link (seconds each), and their answers never change for one emcc and one SDL source.
# cmake/web-sdl2-checks.cmake holds the answers this configure gave with Debian's emcc
# 3.1.6; given to CMake as an initial cache, it answers them at once. It is used only with
# the emcc it was recorded with; any other emcc asks every question and leaves its own
# answers in the cache folder (sdl2-checks.cmake), to be copied into cmake/ if wanted.
SDL_CHECKS=$ROOT/cmake/web-sdl2-checks.cmake
build_sdl() {
  local src=$1 prefix=$2 build=$3 checks=()
  if [ -f "$SDL_CHECKS" ] && grep -qxF "# recorded with: $EMCC_VERSION" "$SDL_CHECKS"; then
    checks=(-C "$SDL_CHECKS")
  fi
  VELK_TARGETS=SDL2-static cmake_web "$src" "$prefix" "$build" "${checks[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_CCACHE=OFF -DSDL_THREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
    -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF
  record_checks "$build/CMakeCache.txt" > "$DESTDIR$prefix/sdl2-checks.cmake"
}
# The answers of CMake's compile checks in a cache (check_include_file, check_symbol_exists,
# check_c_source_compiles, ...: internal entries described "Have ..." or "Test ..."), as an
# initial-cache script.
record_checks() {  # CMakeCache.txt
  echo "# web-sdl2-checks.cmake - the answers of SDL 2.26.5's configure checks for WebAssembly,"
  echo "# an initial cache for scripts/build-web.sh (which says why and when it is used)."
  echo "# recorded with: $EMCC_VERSION"
  awk '/^\/\/(Have |Test )/ { help = substr($0, 3); next }
       help != "" && /^[A-Za-z0-9_]+:INTERNAL=/ {
         split($0, kv, ":INTERNAL="); printf "set(%s \"%s\" CACHE INTERNAL \"%s\")\n", kv[1], kv[2], help }
       { help = "" }' "$1"
}
# libopenmpt's own autotools build: its config.sub predates WebAssembly, Debian's is newer.
# Built for size (-Os): it is half of the page's code, and mixing four to eight channels
# costs it little either way.
# Its configure's answers are kept like SDL's: cmake/web-openmpt-config.cache, autoconf's own
# cache file, recorded with Debian's emcc 3.1.6 and used only with it.
OPENMPT_CHECKS=$ROOT/cmake/web-openmpt-config.cache
#
# The page plays only its own two modules, a ProTracker MOD and a FastTracker 2 XM: the
# table of format loaders keeps those two, and every other loader (more than a hundred KB of
# the page's compressed code) is left out of the link. Those two load as before.
build_openmpt() {
  local src=$1 prefix=$2 build=$3 aux
  in_work_folder "$src"
  sed -i '/^\tMPT_DECLARE_FORMAT(/{/MPT_DECLARE_FORMAT(\(XM\|MOD\)),/!d}' "$src/soundlib/Sndfile.cpp"
  [ "$(sed -n '/^\tMPT_DECLARE_FORMAT(/p' "$src/soundlib/Sndfile.cpp" | wc -l)" = 2 ]
  aux=$(dirname "$(find "$src" -maxdepth 2 -name config.sub | head -1)")
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$aux/"
  mkdir -p "$build"
  if [ -f "$OPENMPT_CHECKS" ] && grep -qxF "# recorded with: $EMCC_VERSION, CC=emcc" "$OPENMPT_CHECKS"; then
    cp "$OPENMPT_CHECKS" "$build/config.cache"
  fi
  step_started=$SECONDS
  (cd "$build" && emconfigure "$src/configure" --cache-file=config.cache --host=wasm32-unknown-emscripten \
      CC=emcc CXX=em++ \
      --prefix="$prefix" CFLAGS="-Os" CXXFLAGS="-Os" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
      --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
      --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
      --without-sdl2 --without-sndfile --without-flac &&
    stamp configured && emmake make -j"$JOBS" && stamp built && emmake make install)
  { echo "# web-openmpt-config.cache - the answers of libopenmpt 0.6.9's configure for WebAssembly,"
    echo "# autoconf's cache file for scripts/build-web.sh (which says why and when it is used)."
    echo "# recorded with: $EMCC_VERSION, CC=emcc"
    grep -v '^#' "$build/config.cache"; } > "$DESTDIR$prefix/openmpt-config.cache"
}

if [ $only_prepare = 1 ]; then
  download zlib "$ZLIB_VERSION"
  download libpng1.6 "$PNG_VERSION"
  download freetype "$FREETYPE_VERSION"
  download libsdl2 "$SDL_VERSION"
  download libopenmpt "$OPENMPT_VERSION"
  exit 0
fi

deps_started=$SECONDS
build_dep zlib "$ZLIB_VERSION" build_zlib
build_dep libpng1.6 "$PNG_VERSION" build_png zlib
build_dep freetype "$FREETYPE_VERSION" build_freetype zlib
build_dep libsdl2 "$SDL_VERSION" build_sdl
build_dep libopenmpt "$OPENMPT_VERSION" build_openmpt
cpu_seconds
echo "build-web: dependencies ready in $((SECONDS - deps_started)) s ($CPU_SECONDS s of CPU)"
# The cache folders the project's web preset looks in (cmake/web-deps.cmake).
VELK_WEB_PREFIXES=$(prefix_list libsdl2 libopenmpt freetype libpng1.6 zlib)
export VELK_WEB_PREFIXES
if [ $only_deps = 1 ]; then
  echo "build-web: for cmake --preset web: export VELK_WEB_PREFIXES='$VELK_WEB_PREFIXES'"
  exit 0
fi

# --- the art and module makers, for this machine ---------------------------------------------
host_tools
export VELK_HOST_TOOLS=$HOST_BIN

# --- the project, for the web (the web preset: build-web/project, the site in build-web/site) --
SITE=$BUILD/site
cmake --preset web -DVELK_SITE_ADDRESS="${VELK_SITE_ADDRESS:-}" >/dev/null
cmake --build --preset web -j"$JOBS"

# Our own licence, the list of what is whose and the notices of what the page carries.
copy_licences "$SITE"
# The service worker lists the site's files and is keyed by their contents: written again
# now that the licences are in.
cmake -DSITE="$SITE" -DTEMPLATE="$ROOT/web/service_worker.js.in" -P "$ROOT/web/service_worker.cmake"

# --- the zip: the same files as the site, in one folder ----------------------------------------
STAGE=$BUILD/zip/velkaroshin-web
rm -rf "$BUILD/zip" && mkdir -p "$STAGE"
cp -r "$SITE"/. "$STAGE"/
reproducible_zip "$BUILD/zip" velkaroshin-web "$BUILD/velkaroshin-web.zip"
rm -rf "$BUILD/zip"
write_checksums "$BUILD/velkaroshin-web.zip"
echo "build-web: wrote $SITE and $BUILD/velkaroshin-web.zip ($(cut -c1-16 "$BUILD/SHA256SUMS")...)"
