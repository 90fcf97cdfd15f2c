# windows-resources.cmake - the icon and version resources of the Windows executables: the
# program's icon at 16, 32, 48 and 256 pixels as one .ico painted by the art maker during
# the build, and a version block with the product, the file's description, the version of
# the project line and the licence. velk_windows_resources(TARGET DESCRIPTION) adds both.
enable_language(RC)

set(VELK_WINDOWS_ICON ${CMAKE_BINARY_DIR}/windows/velkaroshin.ico)
set(VELK_COPYRIGHT "Copyright (c) 2026 The Velkaroshin authors. MIT licence (LICENSE.txt).")
add_custom_command(
  OUTPUT ${VELK_WINDOWS_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
  COMMAND velk_artmaker --ico ${VELK_WINDOWS_ICON}
  DEPENDS velk_artmaker
  COMMENT "Painting the Windows icon"
  VERBATIM)
add_custom_target(velk_windows_icon DEPENDS ${VELK_WINDOWS_ICON})

function(velk_windows_resources target description)
  set(VELK_RC_NAME ${target})
  set(VELK_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows-resources.rc.in ${rc} @ONLY)
  # Compiled again when the icon is painted anew.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VELK_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} velk_windows_icon)
endfunction()
