# Where the installed files name each other, from the prefix they are installed under. Used at install
# time (the prefix of `cmake --install --prefix` or CPack's /usr is known only then) and when the
# Debian packages' maintainer scripts are made for /usr.
# In: SSC_PACKAGE_ID, SSC_FAMILY, SSC_SERVER_PACKAGE and the GNUInstallDirs relative folders
# SSC_INSTALL_{BINDIR,LIBEXECDIR,DATADIR}.
# Out: SSC_DEPLOY_DIRECTORY (the family's, shared by the server and every member), SSC_INSTALLED_LIBEXEC
# (the member's), SSC_SERVER_LIBEXEC, SSC_SERVER_PROGRAM, SSC_SERVER_DOC_DIRECTORY, SSC_UNIT_DIRECTORY.
function(ssc_installed_paths prefix)
    # The system's configuration folder as GNUInstallDirs places it: /etc for /usr, /etc/opt/NAME for
    # /opt/NAME, PREFIX/etc otherwise.
    if(prefix STREQUAL "/usr" OR prefix STREQUAL "/")
        set(sysconfdir "/etc")
    elseif(prefix MATCHES "^/opt/")
        set(sysconfdir "/etc${prefix}")
    else()
        set(sysconfdir "${prefix}/etc")
    endif()
    # Debian 12 keeps the system's units in /lib/systemd/system; other prefixes have their own folder,
    # which systemd reads for /usr/local.
    if(prefix STREQUAL "/usr")
        set(unitdir "/lib/systemd/system")
    else()
        set(unitdir "${prefix}/lib/systemd/system")
    endif()
    set(SSC_DEPLOY_DIRECTORY "${sysconfdir}/${SSC_FAMILY}" PARENT_SCOPE)
    set(SSC_INSTALLED_LIBEXEC "${prefix}/${SSC_INSTALL_LIBEXECDIR}/${SSC_PACKAGE_ID}" PARENT_SCOPE)
    set(SSC_SERVER_LIBEXEC "${prefix}/${SSC_INSTALL_LIBEXECDIR}/${SSC_SERVER_PACKAGE}" PARENT_SCOPE)
    set(SSC_SERVER_PROGRAM "${prefix}/${SSC_INSTALL_BINDIR}/lottery-server" PARENT_SCOPE)
    set(SSC_SERVER_DOC_DIRECTORY "${prefix}/${SSC_INSTALL_DATADIR}/doc/${SSC_SERVER_PACKAGE}" PARENT_SCOPE)
    set(SSC_UNIT_DIRECTORY "${unitdir}" PARENT_SCOPE)
endfunction()
