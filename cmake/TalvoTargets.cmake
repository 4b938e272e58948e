# Shared compile settings and helpers for the project's targets.

find_program(TALVO_CCACHE ccache)
if(TALVO_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TALVO_CCACHE}")
endif()

option(TALVO_WERROR "Treat compiler warnings as errors (the scripts' builds do)" OFF)

add_library(talvo_warnings INTERFACE)
if(MSVC)
    target_compile_options(talvo_warnings INTERFACE /W4 /permissive- $<$<BOOL:${TALVO_WERROR}>:/WX>)
else()
    # -Winvalid-pch: a precompiled header that cannot be used is a build fault, not a slow build.
    target_compile_options(talvo_warnings INTERFACE -Wall -Wextra -Wpedantic -Winvalid-pch
                                                    $<$<BOOL:${TALVO_WERROR}>:-Werror>)
    # GCC's flow analysis of instrumented code reports values as possibly uninitialised that are
    # not (std::optional members above all), so the sanitizer build would not build with -Werror.
    if(TALVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(talvo_warnings INTERFACE -Wno-maybe-uninitialized)
    endif()
endif()

# Qt's stricter API: no implicit conversions of text to and from 8-bit strings or URLs, no Q_FOREACH,
# and string concatenation through QStringBuilder.
add_compile_definitions(QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH QT_USE_QSTRINGBUILDER)

if(TALVO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: every library is instrumented for libFuzzer's coverage and checked by ASan and
# UBSan; the fuzz programs add libFuzzer's own main (fuzz/CMakeLists.txt).
if(TALVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TALVO_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Build-time configuration every layer may read (service origins, version).
if(TALVO_PACKAGED)
    set(TALVO_PACKAGED_CXX true)
else()
    set(TALVO_PACKAGED_CXX false)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildConfig.h.in ${PROJECT_BINARY_DIR}/generated/BuildConfig.h @ONLY)
add_custom_target(talvo_build_revision
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${PROJECT_BINARY_DIR}/generated/BuildRevision.h
            -DRC_TEMPLATE=${PROJECT_SOURCE_DIR}/packaging/windows/talvo.rc.in
            -DRC_OUTPUT=${PROJECT_BINARY_DIR}/generated/talvo.rc
            -DMANIFEST_TEMPLATE=${PROJECT_SOURCE_DIR}/packaging/windows/talvo.manifest
            -DMANIFEST_OUTPUT=${PROJECT_BINARY_DIR}/generated/talvo.manifest
            -DTALVO_ICON_FILE=${PROJECT_SOURCE_DIR}/assets/icons/icon.ico
            -P ${PROJECT_SOURCE_DIR}/cmake/BuildRevision.cmake
    BYPRODUCTS ${PROJECT_BINARY_DIR}/generated/BuildRevision.h ${PROJECT_BINARY_DIR}/generated/talvo.rc
               ${PROJECT_BINARY_DIR}/generated/talvo.manifest
    COMMENT "Reading the source revision")
add_library(talvo_build_config INTERFACE)
target_include_directories(talvo_build_config INTERFACE ${PROJECT_BINARY_DIR}/generated)
add_dependencies(talvo_build_config talvo_build_revision)

include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# A listed source that is not on disk stops the configure step.
function(talvo_require_sources)
    foreach(source ${ARGN})
        if(NOT IS_ABSOLUTE ${source})
            set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        endif()
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "talvo: missing source ${source}")
        endif()
    endforeach()
endfunction()

# talvo_add_library(name [PRECOMPILED core|gui] SOURCES ... LINKS ...): one static library per
# folder. PRECOMPILED names the shared precompiled headers it uses (gui unless told).
function(talvo_add_library name)
    cmake_parse_arguments(ARG "" "PRECOMPILED" "SOURCES;LINKS" ${ARGN})
    talvo_require_sources(${ARG_SOURCES})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE talvo_warnings)
    if(NOT ARG_PRECOMPILED)
        set(ARG_PRECOMPILED gui)
    endif()
    talvo_precompiled(${name} ${ARG_PRECOMPILED})
endfunction()

# talvo_add_test(name SOURCES ... LINKS ...): one Qt Test executable registered with CTest.
function(talvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
    talvo_require_sources(${ARG_SOURCES})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} Qt6::Test talvo_warnings)
    talvo_precompiled(${name} gui)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}"
        TIMEOUT 300)
endfunction()
