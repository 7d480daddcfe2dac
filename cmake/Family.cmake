# The family of clients: one plan each, built from this tree with its own name, server id, plans and
# version, and a short ASCII package id from which every installed name derives, so that members install
# side by side. Each setting left empty takes this build's default, the client made so far:
#
#     cmake --preset release -DSSC_PACKAGE_ID=tessary-ssc-h2 -DSSC_APP_NAME=Tessary后二单式 \
#           -DSSC_APP_ID=1012 -DSSC_PLAN_NAMES=后二单式25-75注 -DSSC_VERSION=1.02 -DSSC_CLIENT_ONLY=ON
#
# Out: SSC_APP_NAME, SSC_APP_ID, SSC_PLAN_NAMES, SSC_VERSION, SSC_PACKAGE_ID with their values, and
# SSC_DESKTOP_ID (com.tessary.ssc for tessary-ssc: the desktop entry, icons and metainfo), SSC_FAMILY
# (the folder of the deploy.ini every member and the server share: /etc/tessary-ssc) and
# SSC_SERVER_PACKAGE (the package of the server and the tools, which every member depends on).

# Empty in the cache means the default, so that a build folder follows a default changed here (the
# project's version above all) instead of keeping the one it was first configured with.
function(ssc_family_setting name default help)
    set(${name} "" CACHE STRING "${help} (empty: ${default})")
    if("${${name}}" STREQUAL "")
        set(${name} "${default}" PARENT_SCOPE)
    endif()
endfunction()

ssc_family_setting(SSC_APP_NAME "Tessary平刷个位大小"
                   "The client's name: caption, title, settings section, executable's file name")
ssc_family_setting(SSC_APP_ID 1011 "The application id the client sends with every server call")
ssc_family_setting(SSC_PLAN_NAMES "后一大小" "The plans the client keeps; a range such as 后二单式25-75注 adds the bet strip")
ssc_family_setting(SSC_VERSION ${PROJECT_VERSION}
                   "The client's version, compared with the announced one, and its packages' version")
ssc_family_setting(SSC_PACKAGE_ID tessary-ssc
                   "Short ASCII id: package, launcher, desktop id, icons, settings folder, installed paths")
# A member besides the main build needs only its client: the server, the tools and the tests come from
# the main build, and its package depends on the server's package.
option(SSC_CLIENT_ONLY "Build and package only the client (another member of the family)" OFF)

if(SSC_CLIENT_ONLY AND (NOT SSC_GUI OR SSC_FUZZ))
    message(FATAL_ERROR "SSC_CLIENT_ONLY builds the Qt client: it needs SSC_GUI and no SSC_FUZZ")
endif()

set(SSC_FAMILY tessary-ssc)
set(SSC_SERVER_PACKAGE ${SSC_FAMILY}-server)

# Control characters (U+0001 to U+001F and U+007F) as a regular expression's bracket.
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete_character)
set(ssc_control_characters "[${first_control}-${last_control}${delete_character}]")

function(ssc_refuse_family_setting name problem)
    message(FATAL_ERROR "${name}=\"${${name}}\": ${problem}")
endfunction()

# Every name must fit every file it goes into: the executable's file name, the desktop entry, the XML of
# the metainfo, the section of 配置.ini (written in GBK).
function(ssc_check_app_name)
    if(SSC_APP_NAME MATCHES "[][/\\\\\"<>&]" OR SSC_APP_NAME MATCHES "${ssc_control_characters}"
       OR SSC_APP_NAME MATCHES "^ " OR SSC_APP_NAME MATCHES " $")
        ssc_refuse_family_setting(SSC_APP_NAME
            "no control characters, no / \\ \" < > & [ ], and no space at either end")
    endif()
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/ssc-app-name.txt)
    file(WRITE ${probe} "${SSC_APP_NAME}")
    execute_process(COMMAND iconv -f UTF-8 -t GBK ${probe} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
        ssc_refuse_family_setting(SSC_APP_NAME "must be written in GBK (it names the section of 配置.ini)")
    endif()
endfunction()

ssc_check_app_name()
if(NOT SSC_APP_ID MATCHES "^[0-9]+$" OR SSC_APP_ID GREATER 2147483647)
    ssc_refuse_family_setting(SSC_APP_ID "a whole number from 0 to 2147483647")
endif()
if(SSC_PLAN_NAMES MATCHES "${ssc_control_characters}")
    ssc_refuse_family_setting(SSC_PLAN_NAMES "no control characters")
endif()
if(NOT SSC_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
    ssc_refuse_family_setting(SSC_VERSION "digits and dots, as the update check compares versions")
endif()
# A Debian package name and, with its hyphens as dots, the parts of a desktop id, none starting with
# a digit.
string(LENGTH "${SSC_PACKAGE_ID}" package_id_length)
if(NOT SSC_PACKAGE_ID MATCHES "^[a-z][a-z0-9]*(-[a-z][a-z0-9]*)*$" OR package_id_length GREATER 40)
    ssc_refuse_family_setting(SSC_PACKAGE_ID
        "lower-case ASCII letters and digits in parts joined by hyphens, each part starting with a letter, "
        "at most 40 characters")
endif()
if(SSC_PACKAGE_ID STREQUAL SSC_SERVER_PACKAGE)
    ssc_refuse_family_setting(SSC_PACKAGE_ID "is the name of the server's package")
endif()
string(REPLACE "-" "." SSC_DESKTOP_ID "com.${SSC_PACKAGE_ID}")

message(STATUS "Family member: ${SSC_APP_NAME} ${SSC_VERSION} (id ${SSC_APP_ID}, plans ${SSC_PLAN_NAMES}), "
               "package ${SSC_PACKAGE_ID}")
