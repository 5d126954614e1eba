# SPDX-License-Identifier: GPL-3.0-or-later
# tocinfo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# The label "threads" marks tests that the ThreadSanitizer build runs too.
# One GoogleTest executable, its cases discovered by CTest. A case that needs hardware or a
# virtual machine that is not there exits 77 and is reported as skipped.
include(GoogleTest)

function(tocinfo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
        TOCINFO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TOCINFO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()
