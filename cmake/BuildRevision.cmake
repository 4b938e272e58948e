# Run at every build: writes the source revision the program is built from into a header,
# touching it only when something changed.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
    set(commit "")
endif()
execute_process(COMMAND git status --porcelain --untracked-files=no WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(changes)
    set(dirty true)
else()
    set(dirty false)
endif()
execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE committed_at OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT committed_at)
    set(committed_at 0)
endif()
set(content "#pragma once
// Generated at build time from the source revision.
namespace talvo::build {
inline constexpr char kCommit[] = \"${commit}\";
inline constexpr bool kDirty = ${dirty};
// The commit's time stands for the build time, so identical sources give identical programs.
inline constexpr long long kBuiltAtMs = ${committed_at}000LL;
inline constexpr char kRelease[] = \"release_${VERSION}\";
} // namespace talvo::build
")
# The Windows resource script and manifest carry the same version (configure_file writes only changes).
if(RC_TEMPLATE)
    string(REPLACE "." ";" parts "${VERSION}")
    list(GET parts 0 TALVO_VERSION_MAJOR)
    list(GET parts 1 TALVO_VERSION_MINOR)
    list(GET parts 2 TALVO_VERSION_PATCH)
    set(TALVO_VERSION "${VERSION}")
    set(TALVO_VERSION_QUAD "${VERSION}.0")
    set(TALVO_VERSION_FULL "${VERSION}")
    if(commit)
        string(SUBSTRING "${commit}" 0 7 short_commit)
        set(TALVO_VERSION_FULL "${VERSION} (${short_commit})")
    endif()
    set(TALVO_MANIFEST_FILE "${MANIFEST_OUTPUT}")
    configure_file(${MANIFEST_TEMPLATE} ${MANIFEST_OUTPUT} @ONLY)
    configure_file(${RC_TEMPLATE} ${RC_OUTPUT} @ONLY)
endif()

if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${content}")
    file(WRITE ${OUTPUT} "${content}")
endif()
