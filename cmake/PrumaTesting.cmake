# pruma_add_test(<name> SOURCES <files...> LIBS <targets...> [EXCLUDE <gtest filter>] [FOCUS <gtest filter>]
#                [PROPERTIES <prop value...>])
# One GoogleTest executable on the shared test main; each case is its own CTest test. Cases matching
# EXCLUDE are not listed on their own: a script test runs them where they can run, so each shows once.
# Cases matching FOCUS ("*" for all) put a window on the test display and take its keyboard focus, which
# every test process shares: they hold the lock pruma_display_focus, so one runs at a time. The others
# are told the display is shared (PRUMA_SHARED_DISPLAY), and a window made there fails its case.
# PROPERTIES go to every case (RUN_SERIAL for tests that need the display's pointer and keyboard alone).
function(pruma_add_test name)
    cmake_parse_arguments(ARG "" "EXCLUDE;FOCUS" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pruma::test_main ${ARG_LIBS} pruma::warnings)
    set(properties TIMEOUT 120 LABELS ${name} ${ARG_PROPERTIES})

    set(excluded "${ARG_EXCLUDE}")
    if(ARG_FOCUS)
        set(focusFilter "${ARG_FOCUS}")
        if(ARG_EXCLUDE)
            string(APPEND focusFilter "-${ARG_EXCLUDE}")
        endif()
        gtest_discover_tests(${name}
            TEST_FILTER "${focusFilter}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES ${properties} RESOURCE_LOCK pruma_display_focus)
        if(ARG_FOCUS STREQUAL "*")
            return()
        endif()
        set(excluded "${ARG_FOCUS}")
        if(ARG_EXCLUDE)
            string(APPEND excluded ":${ARG_EXCLUDE}")
        endif()
    endif()

    set(filter)
    if(excluded)
        set(filter TEST_FILTER "-${excluded}")
    endif()
    gtest_discover_tests(${name}
        ${filter}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties} ENVIRONMENT PRUMA_SHARED_DISPLAY=1)
endfunction()
