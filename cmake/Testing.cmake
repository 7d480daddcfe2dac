# ssc_add_gtest(<name> LABEL unit|process SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# A GoogleTest executable registered test by test with CTest. Tests run on Qt's offscreen platform and
# find the project's programs through the support library (tests/support/paths.h); a suite that starts
# lottery-server adds ssc_test_server to its LIBS, which builds the server first.
#
# Every suite says what kind it is, as a CTest label: `unit` runs inside the test's own process and
# starts no program of the project (`ctest -L unit` takes seconds); `process` starts the programs
# themselves (the server, a tool, the client, the updater) or a cluster of them.
function(ssc_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL MATCHES "^(unit|process)$")
        message(FATAL_ERROR "ssc_add_gtest(${name}): LABEL unit or LABEL process")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_options ssc_test_support GTest::gtest GTest::gmock
                          GTest::gtest_main ${ARG_LIBS})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                   LABELS ${ARG_LABEL}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()
