# Fills the installer template as CPack does, over a placeholder payload, and compiles it with
# Debian's makensis (warnings are errors); then checks the per-user promises in the script.
# -DMAKENSIS=… -DTEMPLATE=… -DICON=… -DVERSION=… -DWORK_DIR=…
if(NOT MAKENSIS)
    message("SKIPPED: makensis is not installed")
    return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(payload ${WORK_DIR}/payload)
foreach(file talvo.exe Qt6Core.dll platforms/qwindows.dll tls/qschannelbackend.dll licences/fonts-Geist-OFL.txt)
    file(WRITE ${payload}/${file} "placeholder\n")
endforeach()

set(CPACK_TEMPORARY_DIRECTORY ${payload})
set(CPACK_TOPLEVEL_DIRECTORY ${WORK_DIR})
set(CPACK_OUTPUT_FILE_NAME talvo-${VERSION}-win64.exe)
set(CPACK_PACKAGE_VERSION ${VERSION})
set(CPACK_NSIS_MUI_ICON ${ICON})
# The uninstaller's lists, as CPack writes them: every file, then the folders deepest first.
file(GLOB_RECURSE files RELATIVE ${payload} ${payload}/*)
set(CPACK_NSIS_DELETE_FILES "")
set(folders "")
foreach(file ${files})
    string(REPLACE "/" "\\" native "${file}")
    string(APPEND CPACK_NSIS_DELETE_FILES "    Delete \"$INSTDIR\\${native}\"\n")
    get_filename_component(folder ${file} DIRECTORY)
    if(folder)
        list(APPEND folders ${folder})
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
set(CPACK_NSIS_DELETE_DIRECTORIES "")
foreach(folder ${folders})
    string(REPLACE "/" "\\" native "${folder}")
    string(APPEND CPACK_NSIS_DELETE_DIRECTORIES "    RMDir \"$INSTDIR\\${native}\"\n")
endforeach()
configure_file(${TEMPLATE} ${WORK_DIR}/project.nsi @ONLY)

execute_process(COMMAND ${MAKENSIS} -V2 -WX ${WORK_DIR}/project.nsi RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "makensis refused the installer script:\n${output}")
endif()
file(READ ${WORK_DIR}/${CPACK_OUTPUT_FILE_NAME} head LIMIT 2 HEX)
if(NOT head STREQUAL "4d5a")
    message(FATAL_ERROR "makensis wrote no Windows program")
endif()

# No administrator rights and nothing machine-wide: the user's folder, the user's registry.
file(READ ${WORK_DIR}/project.nsi script)
foreach(expected "RequestExecutionLevel user" "InstallDir \"$LOCALAPPDATA\\Programs\\TALVO\""
                 "WriteRegStr HKCU \"Software\\Classes\\\${SCHEME}\" \"URL Protocol\" \"\""
                 "shell\\open\\command\" \"\" '\"$INSTDIR\\\${EXE}\" \"%1\"'"
                 "DeleteRegKey HKCU \"Software\\Classes\\\${SCHEME}\"" "Delete \"$INSTDIR\\platforms\\qwindows.dll\""
                 "RMDir \"$INSTDIR\\platforms\"" "CreateShortcut \"$SMPROGRAMS\\TALVO.lnk\"")
    string(FIND "${script}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the installer script lacks '${expected}'")
    endif()
endforeach()
foreach(refused "HKLM" "RequestExecutionLevel admin" "$PROGRAMFILES")
    string(FIND "${script}" "${refused}" at)
    if(NOT at LESS 0)
        message(FATAL_ERROR "the installer script reaches beyond the user: '${refused}'")
    endif()
endforeach()
