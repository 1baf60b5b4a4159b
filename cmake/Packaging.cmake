# Install rules and the Debian package: programs, desktop entries, icons,
# AppStream metainfo, man pages and the HTML user guide.
include(GNUInstallDirs)

set(SIGN_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(SIGN_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/signstudio)

foreach(program signstudio cardsetup virtualcard signctl)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES ${SIGN_DATA_DIR}/signstudio.desktop ${SIGN_DATA_DIR}/cardsetup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SIGN_DATA_DIR}/org.signstudio.signstudio.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# signctl serve as a systemd user service, and its settings file to copy.
install(FILES ${SIGN_DATA_DIR}/systemd/signctl-serve.service DESTINATION lib/systemd/user)
install(FILES ${SIGN_DATA_DIR}/systemd/serve.conf DESTINATION ${SIGN_SHARE_DIR})

# Icons: the drawn SVG, and PNG sizes made from it.
find_program(SIGN_RSVG_CONVERT rsvg-convert REQUIRED)
set(SIGN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(_icon_outputs)
foreach(app signstudio cardsetup)
    set(_svg ${SIGN_DATA_DIR}/icons/${app}.svg)
    install(FILES ${_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size IN LISTS SIGN_ICON_SIZES)
        set(_png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${app}.png)
        add_custom_command(OUTPUT ${_png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${SIGN_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_svg}
            DEPENDS ${_svg} VERBATIM)
        list(APPEND _icon_outputs ${_png})
        install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endforeach()
add_custom_target(sign_icons ALL DEPENDS ${_icon_outputs})

# Man pages, compressed as Debian keeps them.
set(_man_outputs)
foreach(program signstudio cardsetup virtualcard signctl)
    set(_page ${SIGN_DATA_DIR}/man/${program}.1)
    set(_gz ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${_gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${_page} ${_gz}
        DEPENDS ${_page} VERBATIM)
    list(APPEND _man_outputs ${_gz})
    install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(sign_man ALL DEPENDS ${_man_outputs})

# The user guide: Markdown pages turned into HTML beside their pictures in
# <build>/guide, which a program run from the build folder opens too.
find_program(SIGN_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
file(GLOB _guide_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/guide/*.md ${PROJECT_SOURCE_DIR}/doc/guide/*.png
                                           ${PROJECT_SOURCE_DIR}/doc/guide/*.css)
set(SIGN_GUIDE_BUILD_DIR ${CMAKE_BINARY_DIR}/guide)
add_custom_command(OUTPUT ${SIGN_GUIDE_BUILD_DIR}/index.html
    COMMAND ${SIGN_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/guidehtml.py ${PROJECT_SOURCE_DIR}/doc/guide ${SIGN_GUIDE_BUILD_DIR}
    DEPENDS ${_guide_sources} ${PROJECT_SOURCE_DIR}/cmake/guidehtml.py VERBATIM)
add_custom_target(sign_guide ALL DEPENDS ${SIGN_GUIDE_BUILD_DIR}/index.html)
install(DIRECTORY ${SIGN_GUIDE_BUILD_DIR}/ DESTINATION ${SIGN_SHARE_DIR}/guide)

# One Debian package holding the whole suite.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME signstudio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Sign Studio developers <signstudio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "LED display sign editor and control card tools")
set(CPACK_PACKAGE_DESCRIPTION "Composes playbills for LED display screens and sends them to their
control cards over the network, a serial port or RS-485. Includes cardsetup
(network settings of the cards), signctl (sending from scripts) and
virtualcard (a simulated card).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts the renderer draws Chinese and Latin text with, and the desktop's
# opener for the guide.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-wqy-zenhei, fonts-wqy-microhei, fonts-arphic-ukai, fonts-arphic-uming, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
