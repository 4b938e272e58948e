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
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${content}")
    file(WRITE ${OUTPUT} "${content}")
endif()
