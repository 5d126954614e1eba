#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the running window's accessible tree through AT-SPI, as a screen reader does: every
# text box has its name, and Return and keypad Enter in a line edit start a run.
# usage: accessibility_test.py  (inside an X session and an AT-SPI bus, tocinfo running)
import subprocess
import sys
import time

import pyatspi

EXPECTED_NAMES = {
    "Device Location:", "O/S version:", "ASPI detected?", "Vendor Info:", "Product Info:",
    "Revision:", "Removable?", "Table of contents", "CD-TEXT",
}
TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}


def wait_for(what, check, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"FAIL: {what}")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "tocinfo":
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def boxes(app):
    return {n.name: n for n in walk(app) if n.getRole() in TEXT_ROLES}


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def press(key, box):
    box.queryComponent().grabFocus()
    wait_for(f"focus in {box.name}", lambda: box.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", key], check=True)


app = wait_for("no accessible application 'tocinfo'", application)
# Without a window manager nothing gives the window the keyboard: the reader's user would have.
subprocess.run(["xdotool", "search", "--sync", "--name", "^Form1$", "windowfocus", "--sync"],
               check=True, stdout=subprocess.DEVNULL)
named = wait_for("no text boxes", lambda: boxes(app))
if set(named) != EXPECTED_NAMES:
    sys.exit(f"FAIL: the text boxes are named {sorted(named)}, not {sorted(EXPECTED_NAMES)}")
buttons = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
if [b.name for b in buttons] != ["Read TOC and CD-TEXT Information"]:
    sys.exit(f"FAIL: the buttons are {[b.name for b in buttons]}")

location = named["Device Location:"]
if text_of(location) != "Text1":
    sys.exit(f"FAIL: before a press Text1 shows {text_of(location)!r}")
press("Return", named["Vendor Info:"])
wait_for("Return in Text5 started no run",
         lambda: text_of(location) == "Host Adapter: 0     Device ID: 3")
named["ASPI detected?"].queryEditableText().setTextContents("typed")
press("KP_Enter", named["Device Location:"])
wait_for("keypad Enter in Text1 started no run",
         lambda: text_of(named["ASPI detected?"]) == "yes")
print("ok: every text box is named, and Return and Enter press the button")
