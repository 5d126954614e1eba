# SPDX-License-Identifier: GPL-3.0-or-later
add_library(tocinfo_test_support STATIC fake_layer.cpp)
target_include_directories(tocinfo_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tocinfo_test_support PUBLIC tocinfo_aspi)

tocinfo_add_test(aspi_tests
    SOURCES discovery_test.cpp execute_command_test.cpp failure_words_test.cpp
    LIBS tocinfo_aspi tocinfo_test_support Threads::Threads
    LABELS threads)

tocinfo_add_test(sequence_tests
    SOURCES read_sequence_test.cpp os_report_test.cpp escaped_text_test.cpp
    LIBS tocinfo_sequence tocinfo_test_support)

add_library(tocinfo_test_partial_layer SHARED partial_layer.cpp)
tocinfo_add_test(layer_loader_tests SOURCES layer_loader_test.cpp LIBS tocinfo_aspi)
add_dependencies(layer_loader_tests tocinfo_test_partial_layer ASPIshim)

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(window_tests SOURCES window_test.cpp
        LIBS tocinfo_window tocinfo_test_support Threads::Threads)
    # The font cases once at 96 DPI and once more at scale factor 2.
    tocinfo_add_test(window_fonts_tests SOURCES window_fonts_test.cpp
        LIBS tocinfo_window tocinfo_test_support)
    gtest_discover_tests(window_fonts_tests
        TEST_SUFFIX .AtScaleFactor2
        DISCOVERY_TIMEOUT 60
        PROPERTIES SKIP_RETURN_CODE 77
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
endif()

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(xvfb_tests SOURCES xvfb_screenshot_test.cpp LIBS Qt6::Gui)
    add_dependencies(xvfb_tests tocinfo-headless)
    tocinfo_add_test(window_on_display_tests SOURCES window_on_display_test.cpp
        LIBS tocinfo_window tocinfo_test_support Threads::Threads)
    add_dependencies(window_on_display_tests tocinfo-headless ASPIshim)
endif()

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(command_line_tests SOURCES command_line_test.cpp)
    target_compile_definitions(command_line_tests PRIVATE TOCINFO_VERSION="${PROJECT_VERSION}")
    add_dependencies(command_line_tests tocinfo tocinfo-headless)
endif()

# Libraries planted where the user stands, under the names the programs load, each announcing
# itself: none of them may ever run. Built away from bin/, where the real ones are.
if(TOCINFO_BUILD_APP)
    set(planted_dir ${CMAKE_BINARY_DIR}/planted)
    add_library(tocinfo_planted_layer SHARED planted_library.cpp)
    target_compile_definitions(tocinfo_planted_layer PRIVATE PLANTED_NAME="libASPIshim.so")
    set_target_properties(tocinfo_planted_layer PROPERTIES OUTPUT_NAME ASPIshim
        LIBRARY_OUTPUT_DIRECTORY ${planted_dir})
    # It needs the real Qt Widgets by its full path (a bare name would be itself), so that the
    # programs' Qt symbols resolve and the planted copy, once taken, gets as far as running.
    # The linker records a library's own name as what is needed: a stand-in that calls itself
    # by that path, only linked against and never loaded, gives it that entry.
    add_library(tocinfo_planted_qt_stand_in SHARED planted_library.cpp)
    target_compile_definitions(tocinfo_planted_qt_stand_in PRIVATE PLANTED_NAME="stand-in")
    target_link_options(tocinfo_planted_qt_stand_in PRIVATE
        -Wl,-soname,$<TARGET_FILE:Qt6::Widgets>)
    set_target_properties(tocinfo_planted_qt_stand_in PROPERTIES NO_SONAME ON
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_library(tocinfo_planted_qt SHARED planted_library.cpp)
    target_compile_definitions(tocinfo_planted_qt PRIVATE PLANTED_NAME="libQt6Widgets.so.6")
    target_link_options(tocinfo_planted_qt PRIVATE
        -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/planted_qt.map -Wl,--no-as-needed)
    target_link_libraries(tocinfo_planted_qt PRIVATE tocinfo_planted_qt_stand_in)
    set_target_properties(tocinfo_planted_qt PROPERTIES OUTPUT_NAME Qt6Widgets SUFFIX .so.6
        LIBRARY_OUTPUT_DIRECTORY ${planted_dir})

    add_test(NAME planted_libraries COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/planted_library_test.sh
        ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${planted_dir} ${PROJECT_SOURCE_DIR}/samples/demo-bus.json)
    set_tests_properties(planted_libraries PROPERTIES TIMEOUT 60)
endif()

add_test(NAME run_paths COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run_path_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(run_paths PROPERTIES TIMEOUT 120)

add_test(NAME run_script COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set_tests_properties(run_script PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
