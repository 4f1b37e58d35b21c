# Fuzz targets on code that uses JUCE. libFuzzer needs clang and the instrumentation has to reach into
# JUCE (its XML, JSON and number parsers are what the targets probe), so these are built by a nested
# build of this same tree with clang, where every target, JUCE included, is compiled with
# -fsanitize=fuzzer-no-link,address,undefined. The outer build only starts that build and runs each
# fuzzer briefly as a CTest test.
#
# pruma_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> CORPUS <folder>
#                  [REGRESSIONS <folder>] [MAX_LEN <bytes>] [SECONDS <seconds>])
#
#   <name>       the executable and the CTest test; the binary is <build>/fuzz/bin/<name>
#   SOURCES      the file with LLVMFuzzerTestOneInput and whatever it needs beside LIBS
#   LIBS         targets of this tree to link (built again, instrumented, in the nested build)
#   CORPUS       kept seeds, read only; new inputs go to <build>/fuzz-work/<name>/corpus
#   REGRESSIONS  inputs that once broke something, replayed on every run (optional)
#   MAX_LEN      longest input tried (default 65536); SECONDS the run's length (default 20)
#   (one input may take 30 s before it counts as a hang: a loaded machine stalls, a real hang does not end)
#
# A crash, a sanitizer report or an abort() in the target fails the test; the input is left as
# <build>/fuzz-work/<name>/crash-* (or leak-*, timeout-*).
option(PRUMA_FUZZ "Build the JUCE fuzz targets with clang in a nested build and run each briefly as a test" ON)
# Set only in the nested build.
option(PRUMA_FUZZ_NESTED "This is the nested clang build of the fuzz targets" OFF)
mark_as_advanced(PRUMA_FUZZ_NESTED)

if(PRUMA_FUZZ_NESTED)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(pruma_fuzzers)
elseif(PRUMA_FUZZ)
    find_program(PRUMA_FUZZ_CLANG NAMES clang REQUIRED)
    find_program(PRUMA_FUZZ_CLANGXX NAMES clang++ REQUIRED)
    set(PRUMA_FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz)
    include(ExternalProject)
    ExternalProject_Add(pruma_fuzz_build
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PRUMA_FUZZ_BUILD_DIR}
        CMAKE_ARGS
            -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DCMAKE_C_COMPILER=${PRUMA_FUZZ_CLANG}
            -DCMAKE_CXX_COMPILER=${PRUMA_FUZZ_CLANGXX}
            -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
            -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
            -DPRUMA_FUZZ_NESTED=ON
            -DPRUMA_FUZZ=OFF
            -DPRUMA_SANITIZE=OFF
            -DPRUMA_BUILD_BENCH=OFF
            # The GCC builds hold our code to its warnings; clang's extra ones would only stop this build.
            -DPRUMA_WERROR=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target pruma_fuzzers
        INSTALL_COMMAND ""
        # Let the nested build decide what changed.
        BUILD_ALWAYS ON)
endif()

function(pruma_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;REGRESSIONS;MAX_LEN;SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_CORPUS)
        message(FATAL_ERROR "pruma_add_fuzzer(${name}): CORPUS is required")
    endif()

    if(PRUMA_FUZZ_NESTED)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
        add_dependencies(pruma_fuzzers ${name})
    elseif(PRUMA_FUZZ)
        if(NOT ARG_MAX_LEN)
            set(ARG_MAX_LEN 65536)
        endif()
        if(NOT ARG_SECONDS)
            set(ARG_SECONDS 20)
        endif()
        set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
        file(MAKE_DIRECTORY ${work}/corpus)
        add_test(NAME ${name}
            COMMAND ${PRUMA_FUZZ_BUILD_DIR}/bin/${name}
                    -max_total_time=${ARG_SECONDS} -max_len=${ARG_MAX_LEN} -timeout=30 -rss_limit_mb=2048
                    -print_final_stats=1 -artifact_prefix=${work}/
                    ${work}/corpus ${ARG_CORPUS} ${ARG_REGRESSIONS})
        set_tests_properties(${name} PROPERTIES
            TIMEOUT 300
            LABELS fuzz
            ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
    endif()
endfunction()
