# The Debian packages of what `cmake --install` puts in place, for /usr, one per install component:
#     cpack -G DEB   (in a build folder)   →   tessary-ssc-server_VERSION_ARCH.deb and ID_VERSION_ARCH.deb
# (only the second in a build with SSC_CLIENT_ONLY). Their Depends are what dpkg-shlibdeps finds the
# programs link; the client's also name the server's package and the fonts it draws with. Every package
# of a build carries the client's version, SSC_VERSION: a member with a version of its own is built
# with SSC_CLIENT_ONLY, beside the main build that makes the server's package.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(SSC_CLIENT_ONLY)
    set(CPACK_COMPONENTS_ALL client)
elseif(SSC_GUI)
    set(CPACK_COMPONENTS_ALL server client)
else()
    set(CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_PACKAGE_NAME ${SSC_PACKAGE_ID})
set(CPACK_PACKAGE_VERSION ${SSC_VERSION})
set(CPACK_PACKAGE_CONTACT ${SSC_PACKAGE_MAINTAINER})
# Installed with DESTDIR under /usr itself, so that install time sees the packages' prefix (installed.ini,
# the unit) and the unit may go to /lib.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The first line of each description is its summary; Debian wants the lines within 80 columns.
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ${SSC_SERVER_PACKAGE})
set(CPACK_DEBIAN_SERVER_DESCRIPTION "reference lottery server and tools of the tessary-ssc clients
The reference lottery server that speaks the protocol of the tessary-ssc
forecast clients, with a hardened systemd unit, and the tools plan-backtest,
draw-stats, draw-query and release-sign. It writes the deployment settings
that the server and every client of the machine share,
/etc/tessary-ssc/deploy.ini.")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME ${SSC_PACKAGE_ID})
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS ${SSC_SERVER_PACKAGE})
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "forecast client for a five-digit lottery: ${SSC_PLAN_NAMES}
A desktop client for followers of a five-digit lottery drawn many times a day:
the current draw, a countdown to the next one, the history of recent draws and
the forecast plan ${SSC_PLAN_NAMES} with honest hit statistics. One member of
a family of such clients, one plan each, which install side by side.")

# The server's maintainer scripts, made for /usr: deploy.ini and the unit.
include(${CMAKE_CURRENT_LIST_DIR}/installed_paths.cmake)
ssc_installed_paths(/usr)
set(scripts ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/postinst.in ${scripts}/postinst @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/postrm.in ${scripts}/postrm @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${scripts}/postinst ${CMAKE_CURRENT_LIST_DIR}/prerm ${scripts}/postrm)

include(CPack)
