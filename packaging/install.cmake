# SPDX-License-Identifier: GPL-3.0-or-later
# What `make install` and the Debian package put where. Included at the end of the top
# CMakeLists.txt, once every program target exists.

# The tools users run; those not built in this tree are skipped.
set(OSTREL_USER_TOOLS world texture model sound replay view map spectrogram)

# What the packages hold, without the tests: a package build with nocheck builds only this.
add_custom_target(package-files)
add_dependencies(package-files ostrel data icons)

install(TARGETS ostrel DESTINATION ${OSTREL_INSTALL_BINDIR})
foreach(tool ${OSTREL_USER_TOOLS})
  if(TARGET ostrel-${tool})
    install(TARGETS ostrel-${tool} DESTINATION ${OSTREL_INSTALL_BINDIR})
    add_dependencies(package-files ostrel-${tool})
  endif()
endforeach()

install(DIRECTORY ${OSTREL_DATA_DIR}/ DESTINATION ${OSTREL_INSTALL_DATADIR} PATTERN .stamp EXCLUDE)

foreach(size 16 32 48 64 128 256)
  install(FILES ${OSTREL_ICON_DIR}/hicolor/${size}x${size}/apps/${OSTREL_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${OSTREL_ICON_DIR}/hicolor/scalable/apps/${OSTREL_APP_ID}.svg
        DESTINATION share/icons/hicolor/scalable/apps)

# Files that carry the version, the id or the install folders are filled in from here.
set(OSTREL_BINDIR_ABSOLUTE ${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_BINDIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/ostrel.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${OSTREL_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/ostrel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${OSTREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${OSTREL_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${OSTREL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# World bundles (*.ostrel) open with the game: their type, named in the desktop entry.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ostrel.mime.xml
        DESTINATION share/mime/packages RENAME ${OSTREL_APP_ID}.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ostrel.bash-completion
        DESTINATION share/bash-completion/completions RENAME ostrel)

# Man pages: every man/*.6, with @PROJECT_VERSION@ and @OSTREL_RELEASE_DATE@ filled in.
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.6)
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${CMAKE_BINARY_DIR}/man/${name} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${name} DESTINATION share/man/man6)
endforeach()

# `make uninstall`: removes what the last `make install` wrote (its list is kept apart from
# CMake's install_manifest.txt, which the package build writes over), then the folders of the
# data set it leaves empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/installed-files.txt
          -DDATA_FOLDER=${OSTREL_INSTALL_DATADIR}
          -P ${PROJECT_SOURCE_DIR}/packaging/uninstall.cmake)
