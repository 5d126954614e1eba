# The layer library's emulated bus, in process through the request-block dispatch.
tocinfo_add_test(shim_emulated_tests
    SOURCES shim_bus_file_test.cpp shim_drive_test.cpp
    shim_cd_text_encoder_test.cpp shim_test_support.cpp
    LIBS tocinfo_shim_core tocinfo_aspi tocinfo_platform Threads::Threads)
