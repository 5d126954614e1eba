# SPDX-License-Identifier: GPL-3.0-or-later
# Soak tests: long runs of presses that must leave no trace behind.
add_library(tocinfo_soak_layer STATIC ${CMAKE_CURRENT_LIST_DIR}/soak_layer.cpp)
target_include_directories(tocinfo_soak_layer PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tocinfo_soak_layer PUBLIC tocinfo_aspi Threads::Threads)

tocinfo_add_test(soak_nested_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_nested_test.cpp
    LIBS tocinfo_sequence tocinfo_soak_layer
    LABELS threads)

tocinfo_add_test(soak_late_completion_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_late_completion_test.cpp
    LIBS tocinfo_sequence tocinfo_soak_layer
    LABELS threads)

if(TOCINFO_BUILD_APP)
    tocinfo_add_test(soak_demo_bus_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_demo_bus_test.cpp
        LIBS tocinfo_window)
    add_dependencies(soak_demo_bus_tests ASPIshim)
endif()
