# Installation rules and the packages built from them: a Debian package on Linux, a per-user
# NSIS installer on Windows. scripts/package.sh makes a production build and runs CPack.

if(WIN32)
    # Everything in one folder next to talvo.exe, as windeployqt lays it out.
    set(CMAKE_INSTALL_BINDIR .)
endif()
include(GNUInstallDirs)

install(TARGETS talvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TALVO_ICON_SIZES 16 24 32 48 64 128 256)
if(UNIX AND NOT APPLE)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/talvo.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size ${TALVO_ICON_SIZES})
        install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${size}x${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME talvo.png)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/icon.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME talvo.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/OFL.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}
            RENAME fonts-Geist-OFL.txt)
endif()

if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/OFL.txt DESTINATION licences RENAME fonts-Geist-OFL.txt)
    # The Qt runtime (platform plugin, TLS backends, SVG and image formats) gathered by windeployqt,
    # and the compiler's runtime libraries.
    qt_generate_deploy_app_script(TARGET talvo OUTPUT_SCRIPT talvo_deploy_script NO_TRANSLATIONS)
    install(SCRIPT ${talvo_deploy_script})
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    include(InstallRequiredSystemLibraries)
endif()

set(CPACK_PACKAGE_NAME talvo)
set(CPACK_PACKAGE_VENDOR "TALVO")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TALVO desktop client - see the future")
set(CPACK_PACKAGE_DESCRIPTION
    "Live candles of crypto instruments in eight time frames with TALVO's indicators, their prediction\
 fans and forward lines, signal markers and an order-book heatmap; history, archive and replay;\
 forecasts checked against what happened.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://talvo.app")
set(CPACK_PACKAGE_CONTACT "TALVO <support@talvo.app>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "TALVO")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The run-time dependencies (Debian's Qt 6 libraries, QtKeychain) are read off the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

# The per-user installer's script (packaging/windows/NSIS.template.in) is CPack's template.
set(CPACK_NSIS_PACKAGE_NAME "TALVO")
set(CPACK_NSIS_DISPLAY_NAME "TALVO")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/assets/icons/icon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME talvo.exe)
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)

if(WIN32)
    set(CPACK_GENERATOR NSIS)
else()
    set(CPACK_GENERATOR DEB)
endif()
include(CPack)
