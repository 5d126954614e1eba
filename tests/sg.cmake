# The layer library's real-drive backend: in process over a fake sysfs tree and a fake SG_IO,
# and against a real kernel in QEMU.
tocinfo_add_test(sg_tests
    SOURCES sg_sysfs_scan_test.cpp sg_result_mapping_test.cpp sg_bus_test.cpp
    LIBS tocinfo_shim_core Threads::Threads)
