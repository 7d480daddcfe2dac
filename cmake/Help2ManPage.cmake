# cmake -DPROGRAM=… -DPAGE=… -DHELP2MAN=… -DVERSION=… -DEPOCH=… -DDESCRIPTION=… -P Help2ManPage.cmake
# The manual page of a program that is no C++ of ours, by help2man from its --help (ManualPages.cmake):
# the help's 用法 lines become the SYNOPSIS (help2man knows only an English "Usage:"), and the page is
# left-aligned and unhyphenated, as a justified line of Chinese stretches its few blanks into wide gaps.

# help2man writes the help's UTF-8 as it is only under a UTF-8 locale.
set(ENV{LC_ALL} C.UTF-8)
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)

# The first 用法 line and the indented lines that go on from it.
set(synopsis "")
set(within FALSE)
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
    if(line MATCHES "^用法：(.*)$")
        set(within TRUE)
        set(line "${CMAKE_MATCH_1}")
    elseif(NOT within OR NOT line MATCHES "^ +[^ ]")
        if(within)
            break()
        endif()
        continue()
    endif()
    string(STRIP "${line}" line)
    string(REPLACE "\\" "\\e" line "${line}")
    string(REPLACE "-" "\\-" line "${line}")
    # The program's name in bold, its arguments as they stand.
    string(REGEX REPLACE "^([^ ]+)" "\\\\fB\\1\\\\fR" line "${line}")
    if(synopsis)
        string(APPEND synopsis ".br\n")
    endif()
    string(APPEND synopsis "${line}\n")
endforeach()
set(include "${PAGE}.h2m")
file(WRITE ${include} "[SYNOPSIS]\n${synopsis}")

execute_process(
    COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --version-string=${VERSION} "--name=${DESCRIPTION}"
            --include=${include} --output=${PAGE} ${PROGRAM}
    COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${include})

file(READ ${PAGE} text)
# The 用法 paragraph help2man leaves at the head of the description is the synopsis now.
string(REGEX REPLACE "(\\.SH DESCRIPTION\n)用法：[^\n]*\n(([^.\n][^\n]*)\n)*\\.PP\n" "\\1" text "${text}")
string(REGEX REPLACE "(\\.TH [^\n]*\n)" "\\1.ad l\n.nh\n" text "${text}")
file(WRITE ${PAGE} "${text}")
