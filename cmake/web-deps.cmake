# web-deps.cmake - the WebAssembly builds of the dependencies (scripts/build-web.sh makes them
# from Debian's sources with Debian's emscripten and lists their folders in VELK_WEB_PREFIXES),
# found as the packages they install: SDL2's and FreeType's CMake package files, libopenmpt's
# .pc file, zlib and libpng where find_package(PNG) looks. They get the same target names that
# pkg-config gives on Linux, so every other CMakeLists serves all three builds. Everything is
# linked into the one program of the page: SDL2, libopenmpt, FreeType, libpng and zlib as
# static archives, and the engine and sound libraries too (see platform/system/web_libraries.cpp).
#
# Configured with emscripten's own toolchain file by the web preset (CMakePresets.json):
#   VELK_WEB_PREFIXES="a;b;..." VELK_HOST_TOOLS=... cmake --preset web

if(NOT VELK_WEB_PREFIXES)
  message(FATAL_ERROR "VELK_WEB_PREFIXES must list the folders of the WebAssembly builds of SDL2, "
                      "libopenmpt, FreeType, libpng and zlib (scripts/build-web.sh)")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELK_WEB_PREFIXES)
include(${CMAKE_CURRENT_LIST_DIR}/cross-deps.cmake)
velk_use_cache_folders(VELK_WEB_PREFIXES)   # never this machine's own, nor emscripten's ports

# zlib and libpng: what find_package(PNG) looks for.
find_library(ZLIB_LIBRARY NAMES libz.a PATH_SUFFIXES lib ${VELK_CACHE_FIND} REQUIRED)
find_path(ZLIB_INCLUDE_DIR zlib.h PATH_SUFFIXES include ${VELK_CACHE_FIND} REQUIRED)
find_library(PNG_LIBRARY NAMES libpng16.a PATH_SUFFIXES lib ${VELK_CACHE_FIND} REQUIRED)
find_path(PNG_PNG_INCLUDE_DIR png.h PATH_SUFFIXES include ${VELK_CACHE_FIND} REQUIRED)

# SDL2's own headers go first on the include path: emcc puts its SDL 1.2-style headers on
# every compile's system path.
find_package(SDL2 CONFIG REQUIRED ${VELK_CACHE_FIND})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 BEFORE INTERFACE ${SDL2_INCLUDE_DIR})
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)

velk_openmpt_from_pkg_config()

# FreeType's package links the zlib archive its build was given (zlib's cache folder).
find_package(freetype CONFIG REQUIRED ${VELK_CACHE_FIND})
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::FREETYPE INTERFACE freetype)

# The face the demo's texts are drawn in: the DejaVu Sans file that fontconfig picks on
# Linux and that the Windows zip ships, carried in the page's data.
find_file(VELK_FALLBACK_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)

# The font travels cut down to the 256 codes the display service draws (its glyph cache
# holds no more): Debian's fontTools keeps every outline, metric and hinting program of
# those glyphs, so FreeType draws them as from the whole file, at a tenth of the download.
find_program(VELK_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${VELK_PYTHON3} -c "import fontTools.subset" RESULT_VARIABLE VELK_NO_FONTTOOLS
                OUTPUT_QUIET ERROR_QUIET)
if(VELK_NO_FONTTOOLS)
  message(FATAL_ERROR "${VELK_PYTHON3} cannot import fontTools (install python3-fonttools)")
endif()
