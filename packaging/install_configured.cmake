# Install-time step: the files that name installed paths, made for the prefix being installed to, for
# one package: SSC_CONFIGURED_PART is server (the unit, the tools' installed.ini) or client (the
# client's installed.ini).
# In (set by packaging/CMakeLists.txt): SSC_PACKAGING_SOURCE, SSC_PACKAGING_BINARY, SSC_CONFIGURED_PART
# and what installed_paths.cmake reads.
include(${SSC_PACKAGING_SOURCE}/installed_paths.cmake)
ssc_installed_paths("${CMAKE_INSTALL_PREFIX}")

function(ssc_install_configured template destination name)
    set(made ${SSC_PACKAGING_BINARY}/install-time/${SSC_CONFIGURED_PART}/${name})
    configure_file(${SSC_PACKAGING_SOURCE}/${template} ${made} @ONLY)
    file(INSTALL ${made} DESTINATION ${destination}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

if(SSC_CONFIGURED_PART STREQUAL "server")
    ssc_install_configured(lottery-server.service.in "${SSC_UNIT_DIRECTORY}" lottery-server.service)
    ssc_install_configured(installed.ini.in "${SSC_SERVER_LIBEXEC}" installed.ini)
else()
    ssc_install_configured(installed.ini.in "${SSC_INSTALLED_LIBEXEC}" installed.ini)
endif()
