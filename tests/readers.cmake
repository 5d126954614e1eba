# SPDX-License-Identifier: GPL-3.0-or-later
# Decoder tables over raw reply bytes; no layer is involved.
tocinfo_add_test(readers_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/readers_toc_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/readers_identity_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/readers_cdtext_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/readers_hex_fixture_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hex_fixture.cpp
    LIBS tocinfo_readers)
