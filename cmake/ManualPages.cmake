# ssc_add_manual_page(<name> "<what it is, in English>" [PROGRAM <file>] [COMPONENT <component>])
# The program's manual page, made at build time by help2man from the program's own --help and installed
# with it (share/man/man1/<name>.1.gz), in the package the calling folder installs to. <name> is the
# program's target unless PROGRAM names the file to run. A tool's page is one line beside its
# install(): ssc_add_manual_page(draw-query "query the lottery server's draws from the command line")
# Only builds that are packaged make them (SSC_PACKAGING).
if(NOT SSC_PACKAGING)
    function(ssc_add_manual_page)
    endfunction()
    return()
endif()
find_program(SSC_HELP2MAN help2man REQUIRED)

# The pages carry the release's date rather than the day of the build, so a build made again is the same.
if(NOT DEFINED SSC_RELEASE_DATE)
    message(FATAL_ERROR "ManualPages.cmake: set SSC_RELEASE_DATE first")
endif()
execute_process(COMMAND date -u -d "${SSC_RELEASE_DATE}" +%s OUTPUT_VARIABLE ssc_release_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

function(ssc_add_manual_page name description)
    cmake_parse_arguments(ARG "" "PROGRAM;COMPONENT" "" ${ARGN})
    if(ARG_PROGRAM)
        set(program ${ARG_PROGRAM})
        set(depends ${ARG_PROGRAM})
    else()
        set(program $<TARGET_FILE:${name}>)
        set(depends ${name})
    endif()
    if(NOT ARG_COMPONENT)
        set(ARG_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.1)
    # help2man writes the help's UTF-8 as it is only under a UTF-8 locale.
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=${ssc_release_epoch}
                ${SSC_HELP2MAN} --locale=C.UTF-8 --no-info --version-string=${SSC_VERSION}
                "--name=${description}" --output=${page} ${program}
        COMMAND gzip -9 -n -f ${page}
        DEPENDS ${depends}
        COMMENT "Writing the manual page of ${name}"
        VERBATIM)
    add_custom_target(${name}-manual-page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${ARG_COMPONENT})
endfunction()
