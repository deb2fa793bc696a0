# Where `cmake --install` puts the game, and the Debian package CPack makes of it. The program
# finds its content from its own location (LANERUSH_INSTALLED_CONTENT), so the tree can be
# moved anywhere as a whole.
include(GNUInstallDirs)
set(LANERUSH_APP_ID org.lanerush.LaneRush)
set(LANERUSH_CONTENT_DESTINATION ${CMAKE_INSTALL_DATADIR}/lanerush/content)
file(RELATIVE_PATH LANERUSH_INSTALLED_CONTENT
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${LANERUSH_CONTENT_DESTINATION})
target_compile_definitions(lanerush_app PRIVATE
  LANERUSH_INSTALLED_CONTENT="${LANERUSH_INSTALLED_CONTENT}"
  LANERUSH_BUILD_DIR="${CMAKE_BINARY_DIR}")

install(TARGETS lanerush RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY content/ DESTINATION ${LANERUSH_CONTENT_DESTINATION})
install(FILES packaging/${LANERUSH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/${LANERUSH_APP_ID}.metainfo.xml.in ${LANERUSH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${LANERUSH_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_PACKAGE_NAME lanerush)
set(CPACK_PACKAGE_VENDOR "Lane Rush")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger, two-lane racing game")
set(CPACK_PACKAGE_DESCRIPTION
  "Your runner races computer opponents along a track joined from ready-made pieces. A tap switches lane: switch into an opponent to throw it off the track, and keep clear of the obstacles.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lane Rush developers <lanerush@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries' Debian packages, as dpkg-shlibdeps reads them off the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
