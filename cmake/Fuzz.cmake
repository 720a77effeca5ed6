# Fuzz targets (libFuzzer), built with clang when it is installed.
#
# The save-file reader is fuzzed on its own: the codec needs only the standard library, so its
# sources are compiled straight into the fuzzer with clang's coverage and sanitizers, outside
# the g++-built game libraries. The fuzz run is a CTest test labelled "fuzz" with a bounded time;
# ./test.sh leaves that label out unless asked (./test.sh -L fuzz).

find_program(GF_FUZZ_CXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(NOT GF_FUZZ_CXX OR NOT GF_BUILD_TESTS)
    message(STATUS "Fuzz targets: clang++ not found, skipped")
    return()
endif()

# clang alone is not enough: libFuzzer and the sanitizer runtimes come in a separate package
# (libclang-rt-*-dev). Link a one-line fuzzer once at configure time, and skip the targets
# rather than break the build where the runtime is missing.
set(GF_FUZZ_PROBE_DIR ${CMAKE_BINARY_DIR}/fuzz-probe)
file(MAKE_DIRECTORY ${GF_FUZZ_PROBE_DIR})
file(WRITE ${GF_FUZZ_PROBE_DIR}/probe.cpp
     "#include <cstddef>\n#include <cstdint>\n"
     "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
execute_process(
    COMMAND ${GF_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${GF_FUZZ_PROBE_DIR}/probe.cpp
            -o ${GF_FUZZ_PROBE_DIR}/probe
    RESULT_VARIABLE GF_FUZZ_PROBE_RESULT OUTPUT_QUIET ERROR_QUIET)
if(NOT GF_FUZZ_PROBE_RESULT EQUAL 0)
    message(STATUS "Fuzz targets: ${GF_FUZZ_CXX} cannot link libFuzzer (no clang runtime package), skipped")
    return()
endif()

set(GF_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz test runs")
set(GF_FUZZ_SAVE_SOURCES
    ${CMAKE_SOURCE_DIR}/tests/progression/fuzz/SaveFileFuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/progression/Nrbf.cpp
    ${CMAKE_SOURCE_DIR}/src/progression/NrbfReader.cpp
    ${CMAKE_SOURCE_DIR}/src/progression/NrbfWriter.cpp
    ${CMAKE_SOURCE_DIR}/src/progression/SaveRecord.cpp)
set(GF_FUZZ_SAVE_HEADERS
    ${CMAKE_SOURCE_DIR}/src/progression/Nrbf.h
    ${CMAKE_SOURCE_DIR}/src/progression/NrbfReader.h
    ${CMAKE_SOURCE_DIR}/src/progression/NrbfWriter.h
    ${CMAKE_SOURCE_DIR}/src/progression/SaveRecord.h)
set(GF_FUZZ_SAVE_BIN ${CMAKE_BINARY_DIR}/fuzz/fuzz_savefile)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

add_custom_command(
    OUTPUT ${GF_FUZZ_SAVE_BIN}
    COMMAND ${GF_FUZZ_CXX} -std=c++20 -g -O1 -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${CMAKE_SOURCE_DIR}/src ${GF_FUZZ_SAVE_SOURCES} -o ${GF_FUZZ_SAVE_BIN}
    DEPENDS ${GF_FUZZ_SAVE_SOURCES} ${GF_FUZZ_SAVE_HEADERS}
    COMMENT "Building the save-file fuzzer with clang"
    VERBATIM)
add_custom_target(fuzz_savefile ALL DEPENDS ${GF_FUZZ_SAVE_BIN})

# New inputs found by a run go to the build folder; the fixtures are the read-only seeds.
set(GF_FUZZ_SAVE_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/savefile)
file(MAKE_DIRECTORY ${GF_FUZZ_SAVE_CORPUS})
add_test(NAME SaveFileFuzz
    COMMAND ${GF_FUZZ_SAVE_BIN} -max_total_time=${GF_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 ${GF_FUZZ_SAVE_CORPUS} ${CMAKE_SOURCE_DIR}/tests/progression/fixtures)
set_tests_properties(SaveFileFuzz PROPERTIES LABELS fuzz TIMEOUT 600)
