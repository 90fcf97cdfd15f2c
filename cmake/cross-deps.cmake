# cross-deps.cmake - what the Windows and web builds' dependency files (windows-deps.cmake,
# web-deps.cmake) share: their libraries come from the cache folders that the build scripts
# fill (scripts/lib.sh, build_dep) and are looked for there only, as CMake packages and
# through pkg-config, never in this machine's own folders.

# Looks in the cache folders listed in the variable named: CMake packages are found with
# VELK_CACHE_FIND (their folders, nothing else), pkg-config reads only those folders' .pc
# files, and what an earlier configure found in other folders (a library rebuilt into a new
# cache folder) is looked for again, since CMake keeps what it found.
macro(velk_use_cache_folders prefixes_variable)
  if(NOT "${${prefixes_variable}}" STREQUAL "${VELK_CACHE_FOLDERS_FOUND}")
    get_property(velk_cached DIRECTORY PROPERTY CACHE_VARIABLES)
    foreach(velk_entry IN LISTS velk_cached)
      if(velk_entry MATCHES "^(SDL2_DIR|freetype_DIR|GTest_DIR|ZLIB_|PNG_|OPENMPT_|pkgcfg_lib_|__pkg_config_)")
        unset(${velk_entry} CACHE)
      endif()
    endforeach()
    set(VELK_CACHE_FOLDERS_FOUND "${${prefixes_variable}}" CACHE INTERNAL "The cache folders last looked in")
  endif()
  set(VELK_CACHE_FIND PATHS ${${prefixes_variable}} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  # pkg-config's finds of the libraries a .pc file names stay inside the cache folders too.
  list(APPEND CMAKE_FIND_ROOT_PATH ${${prefixes_variable}})
  set(velk_pc_dirs "")
  foreach(velk_prefix IN LISTS ${prefixes_variable})
    list(APPEND velk_pc_dirs ${velk_prefix}/lib/pkgconfig)
  endforeach()
  string(REPLACE ";" ":" velk_pc_dirs "${velk_pc_dirs};${ARGN}")
  set(ENV{PKG_CONFIG_LIBDIR} "${velk_pc_dirs}")
  set(ENV{PKG_CONFIG_PATH} "")
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
  find_package(PkgConfig REQUIRED)
endmacro()

# PkgConfig::OPENMPT from libopenmpt's .pc file, a static archive: with the libraries its
# Libs.private names (pkg-config --static), which an imported target of pkg_check_modules
# leaves out.
macro(velk_openmpt_from_pkg_config)
  pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
  set(velk_private ${OPENMPT_STATIC_LIBRARIES})
  list(REMOVE_ITEM velk_private ${OPENMPT_LIBRARIES})
  if(velk_private)
    set_property(TARGET PkgConfig::OPENMPT APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${velk_private})
  endif()
endmacro()
