# Shared compile settings and helpers for the project's targets.

find_program(TALVO_CCACHE ccache)
if(TALVO_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TALVO_CCACHE}")
endif()

add_library(talvo_warnings INTERFACE)
if(MSVC)
    target_compile_options(talvo_warnings INTERFACE /W4 /permissive-)
else()
    target_compile_options(talvo_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()

if(TALVO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Build-time configuration every layer may read (service origins, version).
configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildConfig.h.in ${PROJECT_BINARY_DIR}/generated/BuildConfig.h @ONLY)
add_custom_target(talvo_build_revision
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${PROJECT_BINARY_DIR}/generated/BuildRevision.h -P ${PROJECT_SOURCE_DIR}/cmake/BuildRevision.cmake
    BYPRODUCTS ${PROJECT_BINARY_DIR}/generated/BuildRevision.h
    COMMENT "Reading the source revision")
add_library(talvo_build_config INTERFACE)
target_include_directories(talvo_build_config INTERFACE ${PROJECT_BINARY_DIR}/generated)
add_dependencies(talvo_build_config talvo_build_revision)

# Sources listed but not (yet) on disk are left out with a warning, so a folder that is being
# written does not stop everyone else's configure; ./test.sh fails on that warning.
function(talvo_existing_sources out)
    set(found)
    foreach(source ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source} OR IS_ABSOLUTE ${source})
            list(APPEND found ${source})
        else()
            message(WARNING "talvo: missing source ${CMAKE_CURRENT_SOURCE_DIR}/${source}")
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# talvo_add_library(name SOURCES ... LINKS ...): one static library per folder.
function(talvo_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    talvo_existing_sources(ARG_SOURCES ${ARG_SOURCES})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE talvo_warnings)
endfunction()

# talvo_add_test(name SOURCES ... LINKS ...): one Qt Test executable registered with CTest.
function(talvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
    talvo_existing_sources(ARG_SOURCES ${ARG_SOURCES})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} Qt6::Test talvo_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}"
        TIMEOUT 300)
endfunction()
