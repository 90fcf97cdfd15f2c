# package.cmake - the Debian package made by CPack from the install rules
# (packaging/CMakeLists.txt): scripts/make-deb.sh runs it. Its version is the project's.
set(VELK_MAINTAINER "Velkaroshin demo team <team@velkaroshin.invalid>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkaroshin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual demo with tracker music")
# Lines of the long description are kept under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
"Velkaroshin is a demo in the demoscene sense: one program that takes over the
screen at 640 x 480, plays two tracker modules one after the other, and runs a
fixed sequence of 2D, dot and 3D effects from the opening logo to the closing
picture.

The headless runner velkaroshin-capture runs the same demo without a window and
saves its frames, a trace of the run, or a video with its music.")

# velkaroshin_<version>_<architecture>.deb: this machine's (dpkg --print-architecture), or
# for a cross build its toolchain's (cmake/linux-arm64.cmake, linux-armhf.cmake).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELK_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links come from dpkg-shlibdeps; the font it draws with is found
# through fontconfig at run time, and ffmpeg is needed only for the capture's --video.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
