# Installing the game as a Linux program, and its Debian package (cpack -G DEB).
# The program looks for its data in ../share/quellmark beside itself, so the two folders
# below go together and are not taken from GNUInstallDirs.
set(QM_VERSION 0.9.1)  # the window title's "ver 0.91"
set(QM_APP_ID org.quellmark.Quellmark)
set(QM_PACKAGE_MAINTAINER "Quellmark developers <maintainers@quellmark.example>"
  CACHE STRING "Maintainer of the Debian package: Name <address>")
set(QM_DIST ${CMAKE_SOURCE_DIR}/dist)
set(QM_DIST_OUT ${CMAKE_BINARY_DIR}/dist)

install(TARGETS quellmark RUNTIME DESTINATION bin)
install(DIRECTORY ${GAME_DIR}/CG ${GAME_DIR}/Scenario ${GAME_DIR}/Sound DESTINATION share/quellmark)
install(FILES ${QM_DIST}/${QM_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${QM_DIST}/${QM_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${QM_DIST}/quellmark.svg DESTINATION share/icons/hicolor/scalable/apps)

# Icons at the sizes menus ask for, drawn from the one SVG; the manual page and the Debian
# changelog compressed as Debian wants them (no name or time in the gzip header).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(QM_DIST_FILES)
foreach(size 48 64 128 256)
  set(png ${QM_DIST_OUT}/icons/${size}x${size}/quellmark.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_DIST_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --format=png -w ${size} -h ${size} -o ${png} ${QM_DIST}/quellmark.svg
    DEPENDS ${QM_DIST}/quellmark.svg
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND QM_DIST_FILES ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
configure_file(${QM_DIST}/changelog.in ${QM_DIST_OUT}/changelog @ONLY)
foreach(doc quellmark.6 changelog)
  if(doc STREQUAL "changelog")
    set(src ${QM_DIST_OUT}/changelog)
  else()
    set(src ${QM_DIST}/${doc})
  endif()
  add_custom_command(OUTPUT ${QM_DIST_OUT}/${doc}.gz
    COMMAND sh -c "${GZIP} -9n < \"$1\" > \"$2\"" gzip ${src} ${QM_DIST_OUT}/${doc}.gz
    DEPENDS ${src}
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND QM_DIST_FILES ${QM_DIST_OUT}/${doc}.gz)
endforeach()
add_custom_target(dist_files ALL DEPENDS ${QM_DIST_FILES})
install(FILES ${QM_DIST_OUT}/quellmark.6.gz DESTINATION share/man/man6)
install(FILES ${QM_DIST}/copyright ${QM_DIST_OUT}/changelog.gz DESTINATION share/doc/quellmark)

set(CPACK_PACKAGE_NAME quellmark)
set(CPACK_PACKAGE_VERSION ${QM_VERSION})
set(CPACK_PACKAGE_CONTACT "${QM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts are looked up by family (IPA Gothic and IPA Mincho), else any Japanese face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-ipafont-gothic | fonts-japanese-gothic, fonts-ipafont-mincho | fonts-japanese-mincho")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "small escape adventure told in Japanese
At night, Bena and Turi are locked in an underground store under a fort and
must find their way to the open sky before dawn. Read the story, make choices,
and get through three escape scenes played with the mouse: climbing out of a
crate while the guard walks past, finding the right key, and running the
corridor for the light. Three save slots keep the progress.")
# Debian's place for a game's program is /usr/games.
set(CPACK_PRE_BUILD_SCRIPTS ${QM_DIST}/deb_layout.cmake)
include(CPack)
