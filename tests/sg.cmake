# SPDX-License-Identifier: GPL-3.0-or-later
# The layer library's real-drive backend: in process over a fake sysfs tree and a fake SG_IO,
# and against a real kernel in QEMU.
tocinfo_add_test(sg_tests
    SOURCES sg_sysfs_scan_test.cpp sg_result_mapping_test.cpp sg_bus_test.cpp
        sg_command_allow_list_test.cpp sg_sense_format_test.cpp sg_address_mapping_test.cpp
    LIBS tocinfo_shim_linux Threads::Threads
    LABELS threads)

# Six VM boots of 12 to 20 seconds each under TCG; skipped (77) without qemu, a kernel, busybox,
# xorriso or the headless runner. Alone on the machine: each boot keeps one core busy.
add_test(NAME sg_qemu_scenarios
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/qemu/run_scenarios.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set_tests_properties(sg_qemu_scenarios PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 900 RUN_SERIAL TRUE LABELS qemu)

if(TOCINFO_BUILD_APP)
    add_test(NAME sg_install COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/sg_install_test.sh
        ${CMAKE_BINARY_DIR})
    set_tests_properties(sg_install PROPERTIES TIMEOUT 120)
endif()

# Sends writing, formatting and ejecting commands through the real backend inside the VM.
add_executable(command_probe qemu/command_probe.cpp)
target_link_libraries(command_probe PRIVATE tocinfo_aspi)
