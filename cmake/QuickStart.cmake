# SPDX-License-Identifier: GPL-3.0-or-later
# The report and the layer library are linked to start (and the report to end) quickly where processes start slowly (a
# virtual machine without acceleration, where the report's whole run is a few tenths of a
# second). They carry the parts of the C++ runtime that they use: loading and relocating
# libstdc++ and libgcc_s was some 20 ms a run there. The layer hides what it carries
# (--exclude-libs), so a program with a runtime of its own, the window's, keeps it. Under the
# sanitizers the shared runtime stays: their own runtimes take the place of parts of it.
# Their relative relocations are packed (DT_RELR, glibc 2.36 and later): the loader reads a few
# hundred bytes in place of some 80 KiB of relocation entries.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TOCINFO_LINKER_PACKS_RELOCATIONS)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(TOCINFO_STATIC_CXX_RUNTIME_DEFAULT OFF)
else()
    set(TOCINFO_STATIC_CXX_RUNTIME_DEFAULT ON)
endif()
option(TOCINFO_STATIC_CXX_RUNTIME "Link the C++ runtime into the report and the layer"
    ${TOCINFO_STATIC_CXX_RUNTIME_DEFAULT})

# tocinfo_quick_start(TARGET [QUICK_EXIT]): QUICK_EXIT for a program that ends with std::_Exit
# once it has written everything (TOCINFO_QUICK_EXIT is 1), except where a sanitizer's leak
# check runs at the end (0).
function(tocinfo_quick_start target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "QUICK_EXIT" "" "")
    if(TOCINFO_STATIC_CXX_RUNTIME)
        # GCC's and Clang's driver options for the static archives of both runtimes.
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    if(ARG_QUICK_EXIT AND CMAKE_CXX_FLAGS MATCHES "-fsanitize")
        target_compile_definitions(${target} PRIVATE TOCINFO_QUICK_EXIT=0)
    elseif(ARG_QUICK_EXIT)
        target_compile_definitions(${target} PRIVATE TOCINFO_QUICK_EXIT=1)
    endif()
    if(TOCINFO_LINKER_PACKS_RELOCATIONS)
        target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
endfunction()
