# Installing as Linux programs are installed: the three programs in bin/ (vendrix-render's
# module of SVG and PDF pictures in lib/vendrix/modules/), the desktop entry, the icon in the hicolor
# theme, man pages and AppStream metadata. `make deb` packs the same files with CPack;
# `make uninstall` removes what the last `make install` put in place.
include(GNUInstallDirs)

# The AppStream and desktop entry identifier, and the date of this version's release, as
# AppStream and as the Debian changelog write it.
set(VENDRIX_ID org.vendrix.Vendrix)
set(VENDRIX_RELEASE_DATE 2026-12-21)
set(VENDRIX_CHANGELOG_DATE "Mon, 21 Dec 2026 00:00:00 +0000")
set(VENDRIX_ICON_SIZES 16 22 24 32 48 64 128 256)
# The Windows icon keeps the sizes the desktop and Explorer ask for.
set(VENDRIX_ICO_SIZES 16 24 32 48 256)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The folders this install creates are listed in its manifest beside the files, so that
# uninstalling removes them again once they are empty, and nothing that was there before.
set(VENDRIX_INSTALL_DIRS
    ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
    ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR} ${VENDRIX_MODULE_DIR})
foreach(size ${VENDRIX_ICON_SIZES})
  list(APPEND VENDRIX_INSTALL_DIRS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
  set(VENDRIX_INSTALL_DIRS \"${VENDRIX_INSTALL_DIRS}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/record_install_dirs.cmake\")")

install(TARGETS vendrix vendrix-calc vendrix-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# vendrix-render's module of vector pictures, where it looks for it from its own folder.
install(TARGETS vendrix-vector LIBRARY DESTINATION ${VENDRIX_MODULE_DIR})

# The icon, drawn by vendrix-icon at build time in every size of the theme, and as the Windows
# icon file for the resource of the Windows build.
set(icon_files)
foreach(size ${VENDRIX_ICON_SIZES})
  set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  add_custom_command(OUTPUT ${folder}/vendrix.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND vendrix-icon ${folder}/vendrix.png ${size}
    DEPENDS vendrix-icon VERBATIM)
  list(APPEND icon_files ${folder}/vendrix.png)
  install(FILES ${folder}/vendrix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icons/vendrix.ico
  COMMAND vendrix-icon ${CMAKE_BINARY_DIR}/icons/vendrix.ico ${VENDRIX_ICO_SIZES}
  DEPENDS vendrix-icon VERBATIM)
add_custom_target(vendrix_icons ALL DEPENDS ${icon_files} ${CMAKE_BINARY_DIR}/icons/vendrix.ico)

# Man pages carry the version and are installed compressed, as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(man_files)
foreach(page vendrix vendrix-calc vendrix-render)
  configure_file(${CMAKE_SOURCE_DIR}/data/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${GZIP} -9nkf ${page}.1
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND man_files ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${GZIP} -9nkf changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(vendrix_docs ALL DEPENDS ${man_files} ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/data/${VENDRIX_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/data/${VENDRIX_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/${VENDRIX_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${VENDRIX_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.Debian.gz)

# The Debian package: `make deb` writes build/package/vendrix_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vendrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_CONTACT "Vendrix developers <vendrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "function plotter and calculator")
# Debian wants the long description's lines shorter than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Vendrix draws the graphs of functions of x typed into its main window,
several at once, with grid, axes, number labels, a legend and a table of
values; the graph is panned and zoomed with the mouse. A calculator window
evaluates expressions with 80-bit extended precision and a points window
marks points on the graph. The command-line companions vendrix-calc and
vendrix-render calculate and draw the same expressions without a window.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)
