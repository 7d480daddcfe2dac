# Install-time step: the files that name installed paths, made for the prefix being installed to.
# In (set by packaging/CMakeLists.txt): SSC_PACKAGING_SOURCE, SSC_PACKAGING_BINARY, SSC_WITH_CLIENT,
# SSC_APP_NAME and what installed_paths.cmake reads.
include(${SSC_PACKAGING_SOURCE}/installed_paths.cmake)
ssc_installed_paths("${CMAKE_INSTALL_PREFIX}")

function(ssc_install_configured template destination name)
    set(made ${SSC_PACKAGING_BINARY}/install-time/${name})
    configure_file(${SSC_PACKAGING_SOURCE}/${template} ${made} @ONLY)
    file(INSTALL ${made} DESTINATION ${destination}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

ssc_install_configured(lottery-server.service.in "${SSC_UNIT_DIRECTORY}" lottery-server.service)
if(SSC_WITH_CLIENT)
    ssc_install_configured(installed.ini.in "${SSC_INSTALLED_LIBEXEC}" installed.ini)
endif()
