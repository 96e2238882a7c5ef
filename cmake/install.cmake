# What `cmake --install` lays out, and the Debian package CPack builds from it:
#   bin/cutboard, share/cutboard/ (the data), the desktop entry, the icons, the manual page.
include(GNUInstallDirs)

install(TARGETS cutboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/" DESTINATION ${CMAKE_INSTALL_DATADIR}/cutboard)
install(FILES "${PROJECT_SOURCE_DIR}/dist/cutboard.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/dist/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${PROJECT_SOURCE_DIR}/dist/cutboard.6" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME cutboard)
set(CPACK_PACKAGE_VENDOR "Cutboard developers")
set(CPACK_PACKAGE_CONTACT "Cutboard developers <cutboard@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade cutting game")
set(CPACK_PACKAGE_DESCRIPTION "Cutting boards slide towards a knife; tap to cut the vegetables and fruit of the knife's colour.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links come from dpkg-shlibdeps; what it opens at run time is added here:
# SDL and OpenAL (loaded when a window or a sound device is used; the versions give every
# function the game calls), the OpenGL library libepoxy loads, and the fonts the interface
# asks fontconfig for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.0.18), libopenal1 (>= 1:1.14), libgl1, fonts-league-spartan, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
