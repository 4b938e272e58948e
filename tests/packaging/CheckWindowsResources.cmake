# Compiles the generated Windows resource script with Debian's MinGW resource compiler and checks
# that the icon, the version information and the manifest are in it.
# -DWINDRES=… -DINCLUDE_DIR=<MinGW headers> -DRC_FILE=… -DVERSION=… -DWORK_DIR=…
if(NOT WINDRES OR NOT EXISTS "${INCLUDE_DIR}/winresrc.h")
    message("SKIPPED: the MinGW resource compiler or its headers are not installed")
    return()
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
# The host's preprocessor stands in for the MinGW compiler, which the check does not need.
execute_process(
    COMMAND ${WINDRES} --preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            --preprocessor-arg=-D_WIN32 --preprocessor-arg=-D_WIN64 -I${INCLUDE_DIR}
            ${RC_FILE} -O res -o ${WORK_DIR}/talvo.res
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the resource script does not compile: ${errors}")
endif()
execute_process(COMMAND ${WINDRES} -i ${WORK_DIR}/talvo.res -O rc OUTPUT_VARIABLE decompiled RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the compiled resources cannot be read back")
endif()
string(REPLACE "." ", " quad "${VERSION}.0")
foreach(expected "RT_ICON" "FILEVERSION ${quad}" "PRODUCTVERSION ${quad}" "VALUE \"FileVersion\", \"${VERSION}\""
                 "VALUE \"ProductName\", \"TALVO\"" "VALUE \"CompanyName\", \"TALVO\"")
    string(FIND "${decompiled}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the resources lack '${expected}'")
    endif()
endforeach()
# The manifest is stored as it is: DPI awareness, the UTF-8 code page, the supported systems.
file(STRINGS ${WORK_DIR}/talvo.res raw REGEX "dpiAwareness|activeCodePage|supportedOS")
foreach(expected "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2"
                 "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
                 "supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"")
    string(FIND "${raw}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the manifest lacks '${expected}'")
    endif()
endforeach()
