# Build helpers shared by every library, test program and benchmark.
#
# All libraries compile with the same flags, so they share one precompiled header
# (REUSE_FROM), built once per build tree; the test programs share another (tests/).

set(KEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(KestPrecompiled STATIC ${KEST_CMAKE_DIR}/KestPrecompiled.cpp)
target_link_libraries(KestPrecompiled PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_compile_features(KestPrecompiled PUBLIC cxx_std_20)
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

# kest_check_headers(<name> HEADERS <headers...> LINKS <targets...>): each header compiled
# alone, in a source of its own that includes only it, with what the targets named give
# (include folders, definitions) and without the precompiled header: a header that does not
# include what it uses stops the build. The test build (KestTests) builds these checks.
function(kest_check_headers Name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
    set(Checks "")
    foreach(Header IN LISTS ARG_HEADERS)
        cmake_path(ABSOLUTE_PATH Header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        cmake_path(GET Header STEM Stem)
        set(Check ${Kest_BINARY_DIR}/HeaderCheck/${Name}/${Stem}.cpp)
        file(CONFIGURE OUTPUT ${Check} CONTENT "#include \"${Header}\"\n" @ONLY)
        list(APPEND Checks ${Check})
    endforeach()
    if(NOT Checks)
        return()
    endif()
    add_library(${Name}HeaderCheck OBJECT ${Checks})
    target_link_libraries(${Name}HeaderCheck PRIVATE ${ARG_LINKS})
    set_target_properties(${Name}HeaderCheck PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
                          DISABLE_PRECOMPILE_HEADERS ON UNITY_BUILD OFF)
    add_dependencies(KestTests ${Name}HeaderCheck)
endfunction()

# kest_check_library_headers(<library>): kest_check_headers for the headers of a library
# made in the calling folder, where the tests are built.
function(kest_check_library_headers Target)
    if(NOT KEST_BUILD_TESTS)
        return()
    endif()
    get_target_property(Sources ${Target} SOURCES)
    list(FILTER Sources INCLUDE REGEX "\\.h$")
    kest_check_headers(${Target} HEADERS ${Sources} LINKS ${Target})
endfunction()

# kest_add_library(<target> LINKS <targets...>): a static library of every source in the
# calling folder, which links only the layers named.
function(kest_add_library Target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${Target} STATIC ${Sources})
    target_include_directories(${Target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${Target} PUBLIC ${ARG_LINKS})
    # The headers are C++20: so is a program that includes them.
    target_compile_features(${Target} PUBLIC cxx_std_20)
    target_precompile_headers(${Target} REUSE_FROM KestPrecompiled)
    kest_unity_build(${Target})
    kest_check_library_headers(${Target})
endfunction()

# kest_add_program(<target> <suite>): a showcase program, built into
# <build>/Examples/<suite>/<target>/bin/. A grid program changes to its folder followed by
# "../../../" (<build>/Examples/) and opens "../Examples/SQLData/database.sqlite" from
# there, so the executable sits four folders below the folder holding Examples/SQLData.
# ./dev run finds the programs by name in <build>/programs.txt (kest_write_program_list).
function(kest_add_program Target Suite)
    set_target_properties(${Target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${Kest_BINARY_DIR}/Examples/${Suite}/${Target}/bin)
    set_property(GLOBAL APPEND PROPERTY KEST_PROGRAMS ${Target})
endfunction()

# Writes <build>/programs.txt: one "<name> <executable>" line per program.
function(kest_write_program_list)
    get_property(Programs GLOBAL PROPERTY KEST_PROGRAMS)
    set(Lines "")
    foreach(Program IN LISTS Programs)
        string(APPEND Lines "${Program} $<TARGET_FILE:${Program}>\n")
    endforeach()
    file(GENERATE OUTPUT ${Kest_BINARY_DIR}/programs.txt CONTENT "${Lines}")
endfunction()
