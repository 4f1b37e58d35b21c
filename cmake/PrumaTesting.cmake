# pruma_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable on the shared test main; each case is its own CTest test.
function(pruma_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pruma_test_main ${ARG_LIBS} pruma::warnings)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 LABELS ${name})
endfunction()
