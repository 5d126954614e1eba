add_library(tocinfo_test_support STATIC fake_layer.cpp)
target_include_directories(tocinfo_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tocinfo_test_support PUBLIC tocinfo_aspi)

tocinfo_add_test(aspi_tests
    SOURCES discovery_test.cpp execute_command_test.cpp
    LIBS tocinfo_aspi tocinfo_test_support Threads::Threads
    LABELS threads)

tocinfo_add_test(sequence_tests
    SOURCES read_sequence_test.cpp os_report_test.cpp
    LIBS tocinfo_sequence tocinfo_test_support)

add_library(tocinfo_test_partial_layer SHARED partial_layer.cpp)
tocinfo_add_test(layer_loader_tests SOURCES layer_loader_test.cpp LIBS tocinfo_aspi)
add_dependencies(layer_loader_tests tocinfo_test_partial_layer ASPIshim)

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(window_tests SOURCES window_test.cpp LIBS tocinfo_window tocinfo_test_support)
endif()

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(xvfb_tests SOURCES xvfb_screenshot_test.cpp LIBS Qt6::Gui)
    add_dependencies(xvfb_tests tocinfo-headless)
endif()

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(command_line_tests SOURCES command_line_test.cpp)
    target_compile_definitions(command_line_tests PRIVATE TOCINFO_VERSION="${PROJECT_VERSION}")
    add_dependencies(command_line_tests tocinfo tocinfo-headless)
endif()
