# Build helpers shared by every library, test program and benchmark.
#
# All libraries compile with the same flags, so they share one precompiled header
# (REUSE_FROM), built once per build tree; the test programs share another (tests/).

set(KEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(KestPrecompiled STATIC ${KEST_CMAKE_DIR}/KestPrecompiled.cpp)
target_link_libraries(KestPrecompiled PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(KestPrecompiled PRIVATE ${KEST_CMAKE_DIR}/KestPrecompiled.h)

# kest_add_library(<target> LINKS <targets...>): a static library of every source in the
# calling folder, which links only the layers named.
function(kest_add_library Target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${Target} STATIC ${Sources})
    target_include_directories(${Target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${Target} PUBLIC ${ARG_LINKS})
    target_precompile_headers(${Target} REUSE_FROM KestPrecompiled)
endfunction()
