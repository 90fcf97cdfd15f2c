# windows-deps.cmake - the Windows builds of the dependencies (scripts/build-windows.sh makes
# them from Debian's sources and lists their folders in VELK_WIN_PREFIXES). They get the
# same target names that pkg-config gives on Linux, so every other CMakeLists serves both.
#
# SDL2 is one SDL2.dll shared by the executables and both libraries (each with a static
# SDL would hold its own state); libopenmpt, FreeType, libpng and zlib are linked in.

# zlib from libz-mingw-w64-dev, the archive rather than the DLL's import library.
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_path(ZLIB_INCLUDE_DIR zlib.h REQUIRED)

find_path(VELK_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED)
find_library(VELK_SDL2_IMPORT NAMES libSDL2.dll.a REQUIRED)
find_file(VELK_SDL2_DLL SDL2.dll PATH_SUFFIXES bin REQUIRED)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${VELK_SDL2_INCLUDE})
# Our own main() everywhere, not SDL's WinMain wrapper.
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${VELK_SDL2_IMPORT})

find_path(VELK_OPENMPT_INCLUDE libopenmpt/libopenmpt.h REQUIRED)
find_library(VELK_OPENMPT_LIBRARY NAMES libopenmpt.a REQUIRED)
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${VELK_OPENMPT_INCLUDE})
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${VELK_OPENMPT_LIBRARY} ole32 rpcrt4)

find_path(VELK_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
find_library(VELK_FREETYPE_LIBRARY NAMES libfreetype.a REQUIRED)
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_include_directories(PkgConfig::FREETYPE INTERFACE ${VELK_FREETYPE_INCLUDE})
target_link_libraries(PkgConfig::FREETYPE INTERFACE ${VELK_FREETYPE_LIBRARY} ${ZLIB_LIBRARY})

# The MinGW runtime (libgcc, libstdc++, winpthread) is linked into every module, so the zip
# needs no runtime DLLs; the modules share only C calls and msvcrt's heap.
add_link_options(-static)

# The DejaVu Sans file that fontconfig picks on Linux for the demo's face; shipped beside
# the executables for a Windows without that face.
find_file(VELK_FALLBACK_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
