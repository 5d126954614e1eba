# SPDX-License-Identifier: GPL-3.0-or-later
# The report and the layer library carry the parts of the C++ runtime that they use. Loading and
# relocating libstdc++ and libgcc_s is a good part of a short command's run where processes start
# slowly (a virtual machine without acceleration: some 20 ms a run). The layer hides what it
# carries (--exclude-libs), so a program with a runtime of its own, the window's, keeps it.
# Under the sanitizers the shared runtime stays: their own runtimes take the place of parts of it.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(TOCINFO_STATIC_CXX_RUNTIME_DEFAULT OFF)
else()
    set(TOCINFO_STATIC_CXX_RUNTIME_DEFAULT ON)
endif()
option(TOCINFO_STATIC_CXX_RUNTIME "Link the C++ runtime into the report and the layer"
    ${TOCINFO_STATIC_CXX_RUNTIME_DEFAULT})

function(tocinfo_static_cxx_runtime target)
    if(TOCINFO_STATIC_CXX_RUNTIME)
        # GCC's and Clang's driver options for the static archives of both runtimes.
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()
