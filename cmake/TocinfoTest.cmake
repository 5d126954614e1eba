# SPDX-License-Identifier: GPL-3.0-or-later
# tocinfo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                  [COST <seconds>])
# The label "threads" marks tests that the ThreadSanitizer build builds (the target threads_tests)
# and runs too; "unit" marks those that need no display, fonts, virtual machine or root, which
# the package build runs. With TOCINFO_UNIT_TESTS_ONLY the others are left out of the default
# build and of CTest.
# One GoogleTest executable, its cases discovered by CTest. A case that needs hardware or a
# virtual machine that is not there exits 77 and is reported as skipped. COST, the seconds its
# longest case may take (under the sanitizers), makes CTest start the cases first: a fresh build
# has no times of its own, and a long case started last keeps the other cores waiting.
include(GoogleTest)

# With TOCINFO_PRECOMPILE_TEST_HEADERS, GoogleTest's header is compiled once by each of two object
# libraries of one empty file, compiled as the tests are: as programs (-fPIE), and as Qt asks of
# those that link it (-fPIC); each test reuses the one that fits it. The optimizing builds leave
# it off: GCC 12 at -O2 then warns falsely (-Warray-bounds) in tests that build strings.
if(TOCINFO_PRECOMPILE_TEST_HEADERS)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/tocinfo_test_headers.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "")
    foreach(kind pie pic)
        add_library(tocinfo_test_headers_${kind} OBJECT ${empty})
        target_link_libraries(tocinfo_test_headers_${kind} PRIVATE GTest::gtest)
        target_compile_definitions(tocinfo_test_headers_${kind} PRIVATE
            TOCINFO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TOCINFO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
        target_precompile_headers(tocinfo_test_headers_${kind} PRIVATE <gtest/gtest.h>)
    endforeach()
    set_target_properties(tocinfo_test_headers_pie PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(tocinfo_test_headers_pie PRIVATE -fPIE)
endif()

# Whether what linking <libs> brings to a program's compilation has -fPIC (as Qt has).
function(tocinfo_compiled_with_fpic result)
    set(${result} OFF PARENT_SCOPE)
    foreach(lib IN LISTS ARGN)
        if(NOT TARGET ${lib})
            continue()
        endif()
        get_target_property(options ${lib} INTERFACE_COMPILE_OPTIONS)
        if("-fPIC" IN_LIST options)
            set(${result} ON PARENT_SCOPE)
            return()
        endif()
        # What a library links privately is only linked, not compiled with.
        get_target_property(used ${lib} INTERFACE_LINK_LIBRARIES)
        if(used)
            list(FILTER used EXCLUDE REGEX "^\\$<LINK_ONLY:")
            tocinfo_compiled_with_fpic(found ${used})
            if(found)
                set(${result} ON PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

function(tocinfo_add_test name)
    cmake_parse_arguments(ARG "" "COST" "SOURCES;LIBS;LABELS" ${ARGN})
    set(left_out OFF)
    if(TOCINFO_UNIT_TESTS_ONLY AND NOT "unit" IN_LIST ARG_LABELS)
        set(left_out ON)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ${left_out})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
        TOCINFO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TOCINFO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    if(left_out)
        return()
    endif()
    if(TOCINFO_PRECOMPILE_TEST_HEADERS)
        tocinfo_compiled_with_fpic(fpic ${ARG_LIBS})
        if(fpic)
            target_precompile_headers(${name} REUSE_FROM tocinfo_test_headers_pic)
        else()
            target_precompile_headers(${name} REUSE_FROM tocinfo_test_headers_pie)
        endif()
    endif()
    if("threads" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY TOCINFO_THREADS_TESTS ${name})
    endif()
    set(cost)
    if(ARG_COST)
        set(cost COST ${ARG_COST})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${cost})
    # Discovery would flatten a list of labels into further properties: the labels go on the
    # discovered cases once they are known, from a script CTest reads after the discovered one.
    if(ARG_LABELS)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
        file(WRITE ${script} "foreach(test IN LISTS ${name}_TESTS)\n"
            "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()
