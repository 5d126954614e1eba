#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs scripts/check-includes on a small tree that keeps every include rule, then on copies of
it with one include (or one file) planted that breaks a rule: the clean tree passes, and each
planted fault fails with exactly its one line.

usage: check_includes_test.py CHECK_INCLUDES
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK_INCLUDES = None

# A file of each folder that a rule names, with includes that the rules allow.
CLEAN_TREE = {
    "bytes/byte_order.h": ["<cstdint>"],
    "text/utf8.h": ['"bytes/byte_order.h"', "<string_view>"],
    "wire/srb.h": ['"text/utf8.h"', '"bytes/byte_order.h"'],
    "platform/event.h": ['"wire/srb.h"', "<sys/eventfd.h>"],
    "aspi/layer.h": ['"platform/event.h"', "<scsi/sg_lib.h>"],
    "platform/exit_status.h": [],
    "readers/cdbs.h": ['"aspi/layer.h"', "<aspi/layer.h>"],
    "readers/toc_reader.cpp": ['"readers/cdbs.h"', '"cdbs.h"', "<wire/srb.h>"],
    "app/read_sequence.cpp": ['"readers/cdbs.h"', '"platform/exit_status.h"'],
    "app/form1.h": ["<QWidget>", '"app/read_sequence.h"'],
    "app/read_sequence.h": [],
    "app/form1.cpp": ['"app/form1.h"', "<QtGui/QKeyEvent>", "<qglobal.h>"],
    "report/main.cpp": ['"readers/cdbs.h"', '"platform/exit_status.h"', "<discid/discid.h>"],
    "shim/backend.h": ['"wire/srb.h"', '"platform/event.h"'],
    "shim/srb_dispatch.cpp": ['"shim/backend.h"'],
    "shim/aspi_shim.cpp": ['"shim/emulated/emulated_bus.h"', '"shim/linux/sg_bus.h"'],
    "shim/emulated/media/msf_text.h": ['"shim/backend.h"'],
    "shim/emulated/drive/emulated_drive.h": ['"shim/emulated/media/msf_text.h"'],
    "shim/emulated/bus_file/bus_file.h": ['"shim/emulated/drive/emulated_drive.h"',
                                          "<nlohmann/json.hpp>"],
    "shim/emulated/emulated_bus.h": ['"shim/emulated/bus_file/bus_file.h"'],
    "shim/linux/sg_bus.h": ['"shim/backend.h"'],
    "shim/linux/sg_io.cpp": ["<scsi/sg.h>", '"shim/linux/sg_bus.h"'],
    "packaging/render_icon.cpp": ["<QSvgRenderer>"],
    "tests/shim/linux/sg_io_test.cpp": ["<scsi/sg.h>", '"app/form1.h"', "<QTest>"],
    "fuzz/toc_decoder_fuzz.cpp": ['"report/main.cpp"', '"shim/backend.h"'],
    "bench/press_bench.cpp": ['"app/form1.h"', '"shim/emulated/emulated_bus.h"'],
    # Generated sources of a build tree are no part of the tree's rules.
    "build/default/moc_form1.cpp": ['"app/form1.h"', "<QObject>"],
}

# (name, file, the line planted at its end, the one line the check must print)
PLANTED = [
    ("a quoted include of a folder above", "readers/cdbs.h", '#include "app/form1.h"',
     'readers/cdbs.h:3: includes "app/form1.h", which readers/ may not'),
    ("an angle-bracket include of the layer", "readers/cdbs.h", "#include <shim/backend.h>",
     "readers/cdbs.h:3: includes <shim/backend.h>, which readers/ may not"),
    ("a relative path to a folder above", "readers/toc_reader.cpp", '#include "../app/form1.h"',
     'readers/toc_reader.cpp:4: includes "../app/form1.h", which readers/ may not'),
    ("a path from the root that climbs back", "wire/srb.h", "#  include <text/../aspi/layer.h>",
     "wire/srb.h:3: includes <text/../aspi/layer.h>, which wire/ may not"),
    ("the report on the window's room", "report/main.cpp", '#include "app/read_sequence.h"',
     'report/main.cpp:4: includes "app/read_sequence.h", which report/ may not'),
    ("the program on the layer library", "aspi/layer.h", '#include "shim/backend.h"',
     'aspi/layer.h:3: includes "shim/backend.h", which aspi/ may not'),
    ("the layer library on the program", "shim/backend.h", '#include "aspi/layer.h"',
     'shim/backend.h:3: includes "aspi/layer.h", which shim/ may not'),
    ("the real backend on the emulated one", "shim/linux/sg_bus.h",
     '#include "shim/emulated/emulated_bus.h"',
     'shim/linux/sg_bus.h:2: includes "shim/emulated/emulated_bus.h", which shim/linux/ may not'),
    ("the emulated backend on the real one", "shim/emulated/emulated_bus.h",
     "#include <shim/linux/sg_bus.h>",
     "shim/emulated/emulated_bus.h:2: includes <shim/linux/sg_bus.h>, which shim/emulated/ may "
     "not"),
    ("a factory header outside the entry points", "shim/srb_dispatch.cpp",
     '#include "shim/linux/sg_bus.h"',
     'shim/srb_dispatch.cpp:2: includes "shim/linux/sg_bus.h", which shim/ may not'),
    ("the media on the drive above them", "shim/emulated/media/msf_text.h",
     '#include "shim/emulated/drive/emulated_drive.h"',
     'shim/emulated/media/msf_text.h:2: includes "shim/emulated/drive/emulated_drive.h", which '
     "shim/emulated/media/ may not"),
    ("the icon drawer on the program", "packaging/render_icon.cpp", '#include "text/utf8.h"',
     'packaging/render_icon.cpp:2: includes "text/utf8.h", which packaging/ may not'),
    ("a file of a folder under a named one", "readers/mmc/toc.h", '#include "app/form1.h"',
     "readers/mmc/toc.h: a source file in readers/mmc/, a folder no include rule names"),
    ("a file of a folder no rule names", "tools/probe.cpp", "#include <cstdio>",
     "tools/probe.cpp: a source file in tools/, a folder no include rule names"),
    ("a source file at the root", "probe.cc", "#include <cstdio>",
     "probe.cc: a source file in the root, a folder no include rule names"),
    ("a header of another suffix is checked too", "readers/cdbs.hpp", '#include "app/form1.h"',
     'readers/cdbs.hpp:1: includes "app/form1.h", which readers/ may not'),
    ("the SG_IO header in another file of the real backend", "shim/linux/sg_bus.h",
     "#include <scsi/sg.h>",
     "shim/linux/sg_bus.h:2: includes <scsi/sg.h>, which only shim/linux/sg_io.cpp may"),
    ("the SG_IO header quoted, outside the layer", "aspi/layer.h", '#include "scsi/sg.h"',
     'aspi/layer.h:3: includes "scsi/sg.h", which only shim/linux/sg_io.cpp may'),
    ("Qt in the report", "report/main.cpp", "#include <QString>",
     "report/main.cpp:4: includes <QString>, Qt, which only the window's files may"),
    ("a Qt module path in a reader", "readers/cdbs.h", "#include <QtCore/QByteArray>",
     "readers/cdbs.h:3: includes <QtCore/QByteArray>, Qt, which only the window's files may"),
    ("Qt in the window's Qt-free read sequence", "app/read_sequence.cpp",
     "#include <QCoreApplication>",
     "app/read_sequence.cpp:3: includes <QCoreApplication>, Qt, which only the window's files "
     "may"),
    ("a lower-case Qt header in the layer", "shim/backend.h", "#include <qglobal.h>",
     "shim/backend.h:3: includes <qglobal.h>, Qt, which only the window's files may"),
]


def write_tree(root):
    for relative, includes in CLEAN_TREE.items():
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f"#include {name}\n" for name in includes))


def check(root):
    return subprocess.run([sys.executable, CHECK_INCLUDES, str(root)], capture_output=True,
                          text=True, timeout=60, check=False)


class CheckIncludes(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp())
        write_tree(self.root)

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_the_clean_tree_passes(self):
        run = check(self.root)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))

    def test_each_planted_fault_fails_with_its_line(self):
        for name, relative, line, expected in PLANTED:
            with self.subTest(name):
                planted = self.root.parent / f"{self.root.name}-planted"
                shutil.copytree(self.root, planted)
                try:
                    path = planted / relative
                    path.parent.mkdir(parents=True, exist_ok=True)
                    with path.open("a") as file:
                        file.write(line + "\n")
                    run = check(planted)
                finally:
                    shutil.rmtree(planted)
                self.assertEqual((run.returncode, run.stdout), (1, expected + "\n"))


if __name__ == "__main__":
    CHECK_INCLUDES = sys.argv.pop(1)
    unittest.main()
