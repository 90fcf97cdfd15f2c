# web-deps.cmake - the WebAssembly builds of the dependencies (scripts/build-web.sh makes them
# from Debian's sources with Debian's emscripten and lists their folders in VELK_WEB_PREFIXES).
# They get the same target names that pkg-config gives on Linux, so every other CMakeLists
# serves all three builds. Everything is linked into the one program of the page: SDL2,
# libopenmpt, FreeType, libpng and zlib as static archives, and the engine and sound
# libraries too (see platform/system/web_libraries.cpp).
#
# Configure with emcmake (emscripten's own toolchain file), e.g.
#   emcmake cmake -S . -B build-web/project -DVELK_WEB_PREFIXES="a;b;..." -DVELK_HOST_TOOLS=...

if(NOT VELK_WEB_PREFIXES)
  message(FATAL_ERROR "VELK_WEB_PREFIXES must list the folders of the WebAssembly builds of SDL2, "
                      "libopenmpt, FreeType, libpng and zlib (scripts/build-web.sh)")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELK_WEB_PREFIXES)
# A library rebuilt into a new cache folder is looked for again (CMake keeps what it found).
if(NOT "${VELK_WEB_PREFIXES}" STREQUAL "${VELK_WEB_PREFIXES_FOUND}")
  foreach(found ZLIB_LIBRARY ZLIB_INCLUDE_DIR PNG_LIBRARY PNG_PNG_INCLUDE_DIR VELK_SDL2_INCLUDE
          VELK_SDL2_LIBRARY VELK_OPENMPT_INCLUDE VELK_OPENMPT_LIBRARY VELK_FREETYPE_INCLUDE
          VELK_FREETYPE_LIBRARY PNG_LIBRARY_RELEASE PNG_LIBRARY_DEBUG ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
    unset(${found} CACHE)
  endforeach()
  set(VELK_WEB_PREFIXES_FOUND "${VELK_WEB_PREFIXES}" CACHE INTERNAL "The cache folders last looked in")
endif()
# Looked for only in these folders (never in this machine's own, nor in emscripten's ports).
set(VELK_WEB_FIND PATHS ${VELK_WEB_PREFIXES} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

find_library(ZLIB_LIBRARY NAMES libz.a PATH_SUFFIXES lib ${VELK_WEB_FIND})
find_path(ZLIB_INCLUDE_DIR zlib.h PATH_SUFFIXES include ${VELK_WEB_FIND})
# What find_package(PNG) looks for.
find_library(PNG_LIBRARY NAMES libpng16.a PATH_SUFFIXES lib ${VELK_WEB_FIND})
find_path(PNG_PNG_INCLUDE_DIR png.h PATH_SUFFIXES include ${VELK_WEB_FIND})

# SDL2's own headers go first on the include path: emcc puts its SDL 1.2-style headers on
# every compile's system path.
find_path(VELK_SDL2_INCLUDE SDL.h PATH_SUFFIXES include/SDL2 ${VELK_WEB_FIND})
find_library(VELK_SDL2_LIBRARY NAMES libSDL2.a PATH_SUFFIXES lib ${VELK_WEB_FIND})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 BEFORE INTERFACE ${VELK_SDL2_INCLUDE})
target_link_libraries(PkgConfig::SDL2 INTERFACE ${VELK_SDL2_LIBRARY})

find_path(VELK_OPENMPT_INCLUDE libopenmpt/libopenmpt.h PATH_SUFFIXES include ${VELK_WEB_FIND})
find_library(VELK_OPENMPT_LIBRARY NAMES libopenmpt.a PATH_SUFFIXES lib ${VELK_WEB_FIND})
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${VELK_OPENMPT_INCLUDE})
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${VELK_OPENMPT_LIBRARY})

find_path(VELK_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES include/freetype2 ${VELK_WEB_FIND})
find_library(VELK_FREETYPE_LIBRARY NAMES libfreetype.a PATH_SUFFIXES lib ${VELK_WEB_FIND})
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_include_directories(PkgConfig::FREETYPE INTERFACE ${VELK_FREETYPE_INCLUDE})
target_link_libraries(PkgConfig::FREETYPE INTERFACE ${VELK_FREETYPE_LIBRARY} ${ZLIB_LIBRARY})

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
