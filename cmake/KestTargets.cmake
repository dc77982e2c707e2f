# Build helpers shared by every library, test program and benchmark.
#
# All libraries compile with the same flags, so they share one precompiled header
# (REUSE_FROM), built once per build tree; the test programs share another (tests/).

set(KEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(KestPrecompiled STATIC ${KEST_CMAKE_DIR}/KestPrecompiled.cpp)
target_link_libraries(KestPrecompiled PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(KestPrecompiled PRIVATE ${KEST_CMAKE_DIR}/KestPrecompiled.h)

# Unity builds compile a folder's sources a few at a time as one translation unit: the
# shared headers are parsed and their templates instantiated once per batch instead of once
# per file, which more than halves the compiler's work. KEST_UNITY_BUILD=OFF compiles file by
# file (to check that each source includes what it uses).
option(KEST_UNITY_BUILD "Compile sources in batches" ON)
set(KEST_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

function(kest_unity_build Target)
    if(KEST_UNITY_BUILD)
        set_target_properties(${Target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEST_UNITY_BATCH_SIZE})
        # A batch includes its sources, so GCC takes a source's anonymous-namespace types
        # for a header's and warns where a test derives from them.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${Target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# kest_add_library(<target> LINKS <targets...>): a static library of every source in the
# calling folder, which links only the layers named.
function(kest_add_library Target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${Target} STATIC ${Sources})
    target_include_directories(${Target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${Target} PUBLIC ${ARG_LINKS})
    target_precompile_headers(${Target} REUSE_FROM KestPrecompiled)
    kest_unity_build(${Target})
endfunction()

# kest_add_program(<target> <suite>): a showcase program, built into
# <build>/Examples/<suite>/<target>/bin/. A grid program changes to its folder followed by
# "../../../" (<build>/Examples/) and opens "../Examples/SQLData/database.sqlite" from
# there, so the executable sits four folders below the folder holding Examples/SQLData.
# ./dev run finds the programs by name in <build>/programs.txt (kest_write_program_list).
function(kest_add_program Target Suite)
    set_target_properties(${Target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Examples/${Suite}/${Target}/bin)
    set_property(GLOBAL APPEND PROPERTY KEST_PROGRAMS ${Target})
endfunction()

# Writes <build>/programs.txt: one "<name> <executable>" line per program.
function(kest_write_program_list)
    get_property(Programs GLOBAL PROPERTY KEST_PROGRAMS)
    set(Lines "")
    foreach(Program IN LISTS Programs)
        string(APPEND Lines "${Program} $<TARGET_FILE:${Program}>\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/programs.txt CONTENT "${Lines}")
endfunction()
