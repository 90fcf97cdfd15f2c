#!/usr/bin/env bash
# Cross-builds the 64-bit Windows zip on Debian 12: installs MinGW-w64, Wine and zip, builds
# SDL2, libopenmpt, FreeType, libpng and GoogleTest for Windows from Debian's own sources
# into a cache outside the tree, then the project, and writes build-win64/velkaroshin-win64.zip.
#
#   scripts/build-windows.sh            the zip (and the cross-built tests)
#   scripts/build-windows.sh --zip      the zip alone, without building the tests
#   scripts/build-windows.sh --deps     only the installs and the cached dependencies
#
# The dependency cache is ${XDG_CACHE_HOME:-$HOME/.cache}/velkaroshin/win64; each library is
# built once into its own folder there, named by its Debian version and a key of the
# compilers, the flags and its recipe (build_dep in scripts/lib.sh), so later runs and CI
# reuse it. Delete a folder to rebuild it. The project itself is the windows preset of
# CMakePresets.json, with the cache folders in VELK_WIN_PREFIXES.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-win64
JOBS=${VELK_JOBS:-2}
HOST=x86_64-w64-mingw32

only_deps=0
tests=ON
case "${1:-}" in
  --deps) only_deps=1 ;;
  --zip) tests=OFF ;;
  "") ;;
  *) echo "build-windows: unknown option $1 (--deps or --zip)" >&2; exit 2 ;;
esac

TOOL="build-windows"
# The installs, the source versions and downloads, build_dep, the makers and the licences,
# shared with the web build.
source scripts/lib.sh
CACHE=$CACHE_TOP/win64

# --- what the machine needs ----------------------------------------------------------------
packages=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine wine64 zip dpkg-dev cmake make pkg-config
  libgtest-dev fonts-dejavu-core
)
install_packages "${packages[@]}"
ensure_deb_src
# The art and module makers run at build time, so they are built for this machine too.
scripts/install-deps.sh

CC=$HOST-gcc-posix
CXX=$HOST-g++-posix
ZLIB_A=/usr/$HOST/lib/libz.a       # not libz.dll.a: zlib is linked in, not shipped
FLAGS="-O2"
GTEST_VERSION=$(dpkg-query -W -f='${Version}' libgtest-dev)
mkdir -p "$CACHE"
# What goes into every library's cache key besides its recipe (build_dep in scripts/lib.sh):
# the compilers, the flags, MinGW's zlib and the toolchain file.
DEP_KEY="$($CC --version | sed -n 1p) $($CXX --version | sed -n 1p) $FLAGS $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
DEP_KEY_FUNCS=(cmake_cross map_work_flags)
DEP_KEY_FILES=("$ROOT/cmake/mingw-w64-x86_64.cmake")

# GoogleTest's source is the one libgtest-dev installs.
googletest_source() {
  local work
  work=$(mktemp -d "$CACHE/src.XXXXXX")
  cp -r /usr/src/googletest "$work/src"
  echo "$work"
}

cmake_cross() {  # source prefix build options...
  local src=$1 prefix=$2 build=$3 flags; shift 3
  flags="$FLAGS $(map_work_flags "$src")"
  cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build "$build" -j"$JOBS"
  cmake --install "$build"
}

build_png() {
  cmake_cross "$@" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$ZLIB_A" -DZLIB_INCLUDE_DIR=/usr/$HOST/include
}
build_freetype() {
  cmake_cross "$@" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$ZLIB_A" -DZLIB_INCLUDE_DIR=/usr/$HOST/include
}
# One SDL2.dll that the executables and both libraries share.
build_sdl() {
  cmake_cross "$@" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc"
}
build_googletest() {
  cmake_cross "$@" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}
build_openmpt() {
  local src=$1 prefix=$2 build=$3 flags
  flags="$FLAGS $(map_work_flags "$src")"
  mkdir -p "$build"
  (cd "$build" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$src/configure" --host=$HOST \
      --prefix="$prefix" CC="$CC" CXX="$CXX" CFLAGS="$flags" CXXFLAGS="$flags" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
      --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
      --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
      --without-sdl2 --without-sndfile --without-flac &&
    make -j"$JOBS" && make install)
}

build_dep libpng1.6 "$PNG_VERSION" build_png
build_dep freetype "$FREETYPE_VERSION" build_freetype
DEP_SOURCE=googletest_source build_dep googletest "$GTEST_VERSION" build_googletest
build_dep libsdl2 "$SDL_VERSION" build_sdl
build_dep libopenmpt "$OPENMPT_VERSION" build_openmpt
# The cache folders the project's windows preset looks in (cmake/mingw-w64-x86_64.cmake).
VELK_WIN_PREFIXES=$(prefix_list libsdl2 libopenmpt freetype libpng1.6 googletest)
export VELK_WIN_PREFIXES
if [ $only_deps = 1 ]; then
  echo "build-windows: for cmake --preset windows: export VELK_WIN_PREFIXES='$VELK_WIN_PREFIXES'"
  exit 0
fi

# --- the art and module makers, for this machine ---------------------------------------------
host_tools

# --- the project, for Windows (the windows preset: build-win64) --------------------------------
# The executables' and libraries' PE time stamps are SOURCE_DATE_EPOCH (MinGW's ld reads it).
source_date_epoch
export VELK_HOST_TOOLS=$HOST_BIN
cmake --preset windows -DVELK_BUILD_TESTS=$tests >/dev/null
cmake --build --preset windows -j"$JOBS"

# --- the zip -----------------------------------------------------------------------------------
STAGE=$BUILD/zip/velkaroshin-win64
rm -rf "$BUILD/zip" && mkdir -p "$STAGE"
for f in velkaroshin.exe velkaroshin-capture.exe qelto.dll modplay.dll SDL2.dll \
         fandiro.mod kolmarine8.xm DejaVuSans.ttf; do
  cp "$BUILD/bin/$f" "$STAGE/"
done
$HOST-strip "$STAGE"/*.exe "$STAGE"/*.dll
cp scripts/windows-readme.txt "$STAGE/README.txt"
# Our own licence, the list of what is whose and the notices of what is linked in or shipped.
copy_licences "$STAGE"

# Every DLL that a file of the zip imports is in the zip or part of Windows itself.
windows_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll ole32.dll oleaut32.dll \
setupapi.dll shell32.dll imm32.dll version.dll winmm.dll rpcrt4.dll "
for f in "$STAGE"/*.exe "$STAGE"/*.dll; do
  for dll in $($HOST-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
    lower=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
    if [[ "$windows_dlls" != *" $lower "* ]] && [ ! -f "$STAGE/$dll" ]; then
      echo "build-windows: $(basename "$f") imports $dll, which is neither in the zip nor part of Windows"
      exit 1
    fi
  done
done
reproducible_zip "$BUILD/zip" velkaroshin-win64 "$BUILD/velkaroshin-win64.zip"
write_checksums "$BUILD/velkaroshin-win64.zip"
echo "build-windows: wrote $BUILD/velkaroshin-win64.zip ($(cut -c1-16 "$BUILD/SHA256SUMS")...)"
