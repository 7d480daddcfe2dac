# The Debian package of everything `cmake --install` puts in place, for /usr:
#     cpack -G DEB   (in a build folder)   →   tessary-ssc_VERSION_ARCH.deb
# Its Depends are what dpkg-shlibdeps finds the programs link, and the fonts the client draws with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SSC_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SSC_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "forecast client for a five-digit lottery, and its reference server")
# Debian wants the lines of the description within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop client for followers of a five-digit lottery drawn many times a day:
the current draw, a countdown to the next one, the history of recent draws and
forecast plans with honest hit statistics. The package also holds the reference
lottery server that speaks the client's protocol, with a hardened systemd
unit, and the tools plan-backtest, draw-stats, draw-query and release-sign.")
# Installed with DESTDIR under /usr itself, so that install time sees the package's prefix (installed.ini,
# the unit) and the unit may go to /lib.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")

# The maintainer scripts, made for /usr.
include(${CMAKE_CURRENT_LIST_DIR}/installed_paths.cmake)
ssc_installed_paths(/usr)
set(scripts ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/postinst.in ${scripts}/postinst @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/postrm.in ${scripts}/postrm @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${scripts}/postinst ${CMAKE_CURRENT_LIST_DIR}/prerm ${scripts}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
