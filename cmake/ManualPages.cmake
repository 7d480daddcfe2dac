# The programs' manual pages, made at build time and installed with them (share/man/man1/<name>.1.gz),
# in the package the calling folder installs to. Only builds that are packaged make them (SSC_PACKAGING).
#
# ssc_add_manual_page(<name> WRITER <source> LIBRARIES <targets>... [COMPONENT <component>])
#   A program of ours: the page is written from the program's own table of options (cli/manual_page.h)
#   by a small program built from <source> against the libraries that hold the table:
#       ssc_add_manual_page(draw-stats WRITER manual_page.cpp LIBRARIES ssc_draw_stats_tool)
# ssc_add_manual_page(<name> "<what it is>" PROGRAM <file> [COMPONENT <component>])
#   A program that is no C++ of ours (the client's launcher, a shell script): help2man makes the page
#   from its --help (cmake/Help2ManPage.cmake), with the synopsis of its 用法 lines, left-aligned.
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

function(ssc_add_manual_page name)
    cmake_parse_arguments(ARG "" "PROGRAM;COMPONENT;WRITER" "LIBRARIES" ${ARGN})
    if(NOT ARG_COMPONENT)
        set(ARG_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.1)
    if(ARG_WRITER)
        set(writer ${name}-manual-page-writer)
        add_executable(${writer} ${ARG_WRITER})
        target_link_libraries(${writer} PRIVATE project_options ssc_cli ${ARG_LIBRARIES})
        set_target_properties(${writer} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set(write COMMAND ${writer} ${page} ${SSC_RELEASE_DATE})
        set(depends ${writer})
    elseif(ARG_PROGRAM AND ARG_UNPARSED_ARGUMENTS)
        list(GET ARG_UNPARSED_ARGUMENTS 0 description)
        set(write COMMAND ${CMAKE_COMMAND} -DPROGRAM=${ARG_PROGRAM} -DPAGE=${page} -DHELP2MAN=${SSC_HELP2MAN}
                          -DVERSION=${SSC_VERSION} -DEPOCH=${ssc_release_epoch} "-DDESCRIPTION=${description}"
                          -P ${PROJECT_SOURCE_DIR}/cmake/Help2ManPage.cmake)
        set(depends ${ARG_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/Help2ManPage.cmake)
    else()
        message(FATAL_ERROR "ssc_add_manual_page(${name}): WRITER <source>, or a description and PROGRAM <file>")
    endif()
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        ${write}
        COMMAND gzip -9 -n -f ${page}
        DEPENDS ${depends}
        COMMENT "Writing the manual page of ${name}"
        VERBATIM)
    add_custom_target(${name}-manual-page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${ARG_COMPONENT})
endfunction()
