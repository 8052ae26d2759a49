# Installation in the standard places and the Debian package (cpack -G DEB, or scripts/package).
include(GNUInstallDirs)

set(PL_APP_ID org.pneumalink.Pneumalink)
set(pl_linux ${PROJECT_SOURCE_DIR}/resources/linux)
set(pl_generated ${PROJECT_BINARY_DIR}/install)
set(pl_docdir ${CMAKE_INSTALL_DATADIR}/doc/pneumalink)

# Manual pages, made by the programs themselves from the definitions behind their --help.
# Compressed without a name or time stamp, so the same sources give the same files.
set(pl_man_pages)
foreach(program pneumalink-cli pneumalink)
  if(TARGET ${program})
    set(page ${pl_generated}/${program}.1)
    add_custom_command(
      OUTPUT ${page} ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pl_generated}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
              $<TARGET_FILE:${program}> --man > ${page}
      COMMAND gzip -9n -c ${page} > ${page}.gz
      DEPENDS ${program}
      COMMENT "Writing the manual page ${program}(1)"
      VERBATIM)
    list(APPEND pl_man_pages ${page}.gz)
  endif()
endforeach()

add_custom_command(
  OUTPUT ${pl_generated}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pl_generated}
  COMMAND gzip -9n -c ${pl_linux}/changelog.Debian > ${pl_generated}/changelog.Debian.gz
  DEPENDS ${pl_linux}/changelog.Debian
  VERBATIM)
add_custom_target(pl_install_files ALL DEPENDS ${pl_man_pages} ${pl_generated}/changelog.Debian.gz)

install(TARGETS pneumalink-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET pneumalink)
  install(TARGETS pneumalink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${pl_linux}/${PL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${pl_linux}/${PL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${pl_linux}/${PL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# The programs look for it in share/pneumalink beside their bin/ (text/LanguageLibraryPath).
install(FILES ${PROJECT_BINARY_DIR}/resources/Lang_dll.DLL DESTINATION ${CMAKE_INSTALL_DATADIR}/pneumalink)
install(FILES ${pl_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pl_linux}/copyright ${pl_generated}/changelog.Debian.gz DESTINATION ${pl_docdir})
# The manual, where the desktop program and the manual pages look for it.
if(TARGET manual)
  install(DIRECTORY ${PL_MANUAL_DIR}/ DESTINATION ${pl_docdir}/manual)
endif()
install(FILES ${pl_linux}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pneumalink)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pneumalink)
set(CPACK_PACKAGE_VENDOR "The Pneumalink developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Pneumalink developers <pneumalink@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "configure and diagnose pressure regulator valves on a serial line
A desktop program (pneumalink) and a command-line tool (pneumalink-cli) for
service technicians: read, edit and write a valve's parameters, record its
signals in an oscilloscope view, keep projects, calibrate and diagnose the
valve. A built-in device simulator allows trials without a valve.")
# The libraries come from the programs themselves; the desktop program also needs Qt's
# platform plugins, which nothing links to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
