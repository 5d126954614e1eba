# SPDX-License-Identifier: GPL-3.0-or-later
# The layer library's emulated bus, in process through the request-block dispatch. Its drives
# complete on their own thread, so the ThreadSanitizer build runs these too.
tocinfo_add_test(shim_emulated_tests
    SOURCES shim_bus_file_test.cpp shim_drive_test.cpp shim_cd_text_encoder_test.cpp
    shim_cue_sheet_test.cpp shim_media_test.cpp shim_timing_test.cpp shim_retry_test.cpp
    shim_test_support.cpp shim_bounded_file_test.cpp
    LIBS tocinfo_shim_emulated tocinfo_platform Threads::Threads
    LABELS threads)

# The whole program on the sample buses, through the headless runner.
if(TOCINFO_BUILD_APP)
    tocinfo_add_test(e2e_bus_tests SOURCES e2e_bus_test.cpp shim_test_support.cpp
        LIBS tocinfo_shim_emulated tocinfo_platform)
    add_dependencies(e2e_bus_tests tocinfo-headless ASPIshim)
endif()
