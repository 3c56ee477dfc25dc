# Installation and the Debian package.
#
#   cmake --install build [--prefix DIR]   the program, its engine module, desktop entry, icons,
#                                          metainfo, manual page, copyright and changelog
#   cd build && cpack -G DEB               a .deb of the same files under /usr
#
# The desktop entry and the metainfo file are named after the application id
# (TAVIK_APP_ID, set in the top CMakeLists.txt), so that software centres can
# tie the two together; the icon keeps the program's name.

include(GNUInstallDirs)

install(TARGETS tavik-search RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tavik_web_engine LIBRARY DESTINATION ${TAVIK_ENGINE_MODULE_DIR})
install(TARGETS tavik_sound_wait LIBRARY DESTINATION ${TAVIK_ENGINE_MODULE_DIR}/${TAVIK_SOUND_WAIT_FOLDER})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavik-search.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${TAVIK_APP_ID}.desktop)

configure_file(${CMAKE_SOURCE_DIR}/packaging/tavik-search.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TAVIK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TAVIK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16x16 32x32 48x48 128x128)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/${size}/tavik-search.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# The manual page, the copyright in Debian's machine-readable format and the
# changelog in Debian's format. The page and the changelog are compressed as
# Debian ships them, without a time stamp, so that every build gives the same bytes.
find_program(TAVIK_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tavik-search.1.in
               ${CMAKE_BINARY_DIR}/packaging/tavik-search.1 @ONLY)
set(compressed_docs)
foreach(document ${CMAKE_BINARY_DIR}/packaging/tavik-search.1 ${CMAKE_SOURCE_DIR}/packaging/changelog)
  get_filename_component(name ${document} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${TAVIK_GZIP} -9 -n -c ${document} > ${compressed}
    DEPENDS ${document} VERBATIM)
  list(APPEND compressed_docs ${compressed})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/packaging/tavik-search.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package. dpkg-shlibdeps finds the libraries the program links to; what
# it loads or runs only at run time is named in the project's one list of
# Debian packages, packaging/debian-packages.txt, which tools/install-deps
# installs from too: its [run] section is the package's Depends, its
# [run-optional] section its Recommends (the list says why each is there).
# The GStreamer sets are Depends, not Recommends as the engine's own package
# has them: watching the film found is what the program is for, and without
# -bad and -libav it plays none of what film sites serve, only WebM. The sound
# outputs are Recommends: without them, or without a sound server, videos
# still play, silently.
# The hicolor icon cache and the desktop database are refreshed by the triggers
# of the packages that own them, so no maintainer scripts are needed (and the
# engine module's folder keeps CPack from adding ldconfig calls).
include(DebianPackageList)
tavik_debian_packages(run_packages run)
tavik_debian_packages(optional_packages run-optional)
list(JOIN run_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN optional_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavik-search)
set(CPACK_PACKAGE_VENDOR "Pellin")
set(CPACK_PACKAGE_CONTACT "Pellin <pellin@tavik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Film search tool with a built-in web view")
set(CPACK_PACKAGE_DESCRIPTION
    "Type a film name and click Search: the search service's results open in the\n program's web view, where the film can be watched online.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAVIK_SITE_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
