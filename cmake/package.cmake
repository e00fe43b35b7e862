# Installation and the Debian package (make package): the program under /usr/bin, its
# desktop entry, AppStream metadata, icons in the hicolor theme, the manual page, the
# changelog and the copyright file.
# The package's dependencies come from dpkg-shlibdeps over the installed program.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/deb_copyright.cmake)

# Shared with the program: the desktop entry's file name and StartupWMClass, the icon's
# name and the window's class are all the application identifier.
set(VELINTO_APP_ID "com.velinto.app")
set(VELINTO_PRODUCT_NAME "Velinto")
set(VELINTO_PROGRAM "velinto")
set(VELINTO_HOMEPAGE "https://velinto.app")
set(VELINTO_CONTACT "destek@velinto.app")
set(VELINTO_COPYRIGHT "2026 Velinto")
# The day this version (project() above) was released.
set(VELINTO_RELEASE_DATE "2026-12-13")
set(VELINTO_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the program's licence")
set(VELINTO_LICENSE_NOTICE "All rights reserved." CACHE STRING "Licence text for the copyright file")

set(VELINTO_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
configure_file(${CMAKE_SOURCE_DIR}/packaging/${VELINTO_APP_ID}.desktop.in
  ${VELINTO_PACKAGING_DIR}/${VELINTO_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${VELINTO_APP_ID}.metainfo.xml.in
  ${VELINTO_PACKAGING_DIR}/${VELINTO_APP_ID}.metainfo.xml @ONLY)
velinto_write_deb_copyright(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${VELINTO_PACKAGING_DIR}/copyright)

# The manual page and the changelog go in compressed, without a time stamp in the gzip header
# so that the same sources give the same package.
set(VELINTO_MAINTAINER "${VELINTO_PRODUCT_NAME} <${VELINTO_CONTACT}>")
execute_process(COMMAND date -R -u -d "${VELINTO_RELEASE_DATE}"
  OUTPUT_VARIABLE VELINTO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/velinto.1.in ${VELINTO_PACKAGING_DIR}/${VELINTO_PROGRAM}.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${VELINTO_PACKAGING_DIR}/changelog @ONLY)
set(velinto_gzipped "")
foreach(plain ${VELINTO_PROGRAM}.1 changelog)
  add_custom_command(
    OUTPUT ${VELINTO_PACKAGING_DIR}/${plain}.gz
    COMMAND sh -c "gzip -n -9 -c \"$0\" > \"$1\"" ${VELINTO_PACKAGING_DIR}/${plain} ${VELINTO_PACKAGING_DIR}/${plain}.gz
    DEPENDS ${VELINTO_PACKAGING_DIR}/${plain}
    VERBATIM)
  list(APPEND velinto_gzipped ${VELINTO_PACKAGING_DIR}/${plain}.gz)
endforeach()

# The icon is the page's favicon; the sizes desktops ask the theme for are rendered from it
# at build time.
set(VELINTO_ICON_SVG ${CMAKE_SOURCE_DIR}/web/static/public/favicon.svg)
set(VELINTO_ICON_SIZES 16 24 32 48 64 128 256 512)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(velinto_icon_pngs "")
foreach(size IN LISTS VELINTO_ICON_SIZES)
  set(png ${VELINTO_PACKAGING_DIR}/icons/${size}x${size}/${VELINTO_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELINTO_PACKAGING_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${png} ${VELINTO_ICON_SVG}
    DEPENDS ${VELINTO_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND velinto_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(velinto_package_files ALL DEPENDS ${velinto_icon_pngs} ${velinto_gzipped})

install(TARGETS velinto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELINTO_PACKAGING_DIR}/${VELINTO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELINTO_PACKAGING_DIR}/${VELINTO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELINTO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${VELINTO_APP_ID}.svg)
install(FILES ${VELINTO_PACKAGING_DIR}/copyright ${VELINTO_PACKAGING_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELINTO_PROGRAM})
install(FILES ${VELINTO_PACKAGING_DIR}/${VELINTO_PROGRAM}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELINTO_PROGRAM})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VELINTO_PRODUCT_NAME})
set(CPACK_PACKAGE_CONTACT ${VELINTO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "notes, sections and sticky notes")
# One line of the package's long description per line here.
set(CPACK_PACKAGE_DESCRIPTION [[
A local-first desktop notes application: notebooks, sections, rich-text
pages, sticky notes, drawings, password-locked sections, history and
backups. The notes are files in one folder that any file-sync service can
share, and the folder can also be mirrored to Google Drive or Dropbox.
The interface is in Turkish.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELINTO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed files are root's, whatever the build user's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
