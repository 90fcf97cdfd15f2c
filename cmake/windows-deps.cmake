# windows-deps.cmake - the Windows builds of the dependencies (scripts/build-windows.sh makes
# them from Debian's sources and lists their folders in VELK_WIN_PREFIXES), found as the
# packages they install: SDL2's and FreeType's CMake package files, libopenmpt's .pc file.
# They get the same target names that pkg-config gives on Linux, so every other CMakeLists
# serves both.
#
# SDL2 is one SDL2.dll shared by the executables and both libraries (each with a static
# SDL would hold its own state); libopenmpt, FreeType, libpng and zlib are linked in.

if(NOT VELK_WIN_PREFIXES)
  message(FATAL_ERROR "VELK_WIN_PREFIXES must list the folders of the Windows builds of SDL2, "
                      "libopenmpt, FreeType, libpng and GoogleTest (scripts/build-windows.sh)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-deps.cmake)
# MinGW's own .pc files (zlib's) after the cache folders'.
velk_use_cache_folders(VELK_WIN_PREFIXES /usr/${VELK_MINGW}/lib/pkgconfig)

# zlib from libz-mingw-w64-dev, the archive rather than the DLL's import library (what
# find_package(PNG) and FreeType's package take).
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_path(ZLIB_INCLUDE_DIR zlib.h REQUIRED)

find_package(SDL2 CONFIG REQUIRED ${VELK_CACHE_FIND})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# Our own main() everywhere, not SDL's WinMain wrapper.
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2)
get_target_property(VELK_SDL2_DLL SDL2::SDL2 IMPORTED_LOCATION_RELEASE)

velk_openmpt_from_pkg_config()   # with ole32 and rpcrt4, from its Libs.private

# FreeType's package links MinGW's libz.a (the archive its build was given).
find_package(freetype CONFIG REQUIRED ${VELK_CACHE_FIND})
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::FREETYPE INTERFACE freetype)

# The MinGW runtime (libgcc, libstdc++, winpthread) is linked into every module, so the zip
# needs no runtime DLLs; the modules share only C calls and msvcrt's heap.
add_link_options(-static)

# The DejaVu Sans file that fontconfig picks on Linux for the demo's face; shipped beside
# the executables for a Windows without that face.
find_file(VELK_FALLBACK_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
