# pruma_add_test(<name> SOURCES <files...> LIBS <targets...> [EXCLUDE <gtest filter>] [PROPERTIES <prop value...>])
# One GoogleTest executable on the shared test main; each case is its own CTest test. Cases matching
# EXCLUDE are not listed on their own: a script test runs them where they can run, so each shows once.
# PROPERTIES go to every case (RUN_SERIAL for tests that need the display's pointer and keyboard alone).
function(pruma_add_test name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pruma::test_main ${ARG_LIBS} pruma::warnings)
    set(filter)
    if(ARG_EXCLUDE)
        set(filter TEST_FILTER "-${ARG_EXCLUDE}")
    endif()
    gtest_discover_tests(${name}
        ${filter}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 LABELS ${name} ${ARG_PROPERTIES})
endfunction()
