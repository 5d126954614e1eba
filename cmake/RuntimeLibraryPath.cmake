# SPDX-License-Identifier: GPL-3.0-or-later
# The absolute path at which a program opens a library itself: the library's run-time name (its
# SONAME) in the directory where the build found its development link.
function(tocinfo_runtime_library_path variable library)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers
        COMMAND_ERROR_IS_FATAL ANY)
    if(NOT headers MATCHES "SONAME +([^\n]+)")
        message(FATAL_ERROR "${library} names no SONAME")
    endif()
    get_filename_component(directory ${library} DIRECTORY)
    set(${variable} "${directory}/${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
