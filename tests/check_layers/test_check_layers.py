#!/usr/bin/env python3
"""Runs scripts/check-layers over small trees that each break one rule.

    test_check_layers.py <path of check-layers>
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

ARCHITECTURE = """# Architecture

## Libraries and layering

| folder | target | Qt | holds |
|---|---|---|---|
| `tokens/` | `tokens` | none | plain C++ |
| `low/` | `low` | Core | the bottom |
| `mid/` | `mid` | Core | above low |
| `platform/kit/` | `kit` | Gui | a library in a subfolder |
| `view/` | `view` | Widgets | widgets |
| `model/` | `model` | Gui | listed above the widgets, but without them |
| `app/`, `tests/` | `programs` | any | programs |

## Rules
"""

# A tree that keeps every rule: downward includes, a library's internal
# headers used by the library and its own tests, headers beside the file,
# programs that include anything.
CLEAN = {
    "tokens/Tokens.h": "",
    "low/Low.h": '#include "tokens/Tokens.h"\n',
    "low/Low.cpp": '#include "low/Low.h"\n#include "low/detail/Table.h"\n#include "low/Cache_p.h"\n',
    "low/detail/Table.h": "",
    "low/Cache_p.h": "",
    "mid/Mid.h": '#include "low/Low.h"\n',
    "mid/Mid.cpp": '#include "mid/Mid.h"\n#include "Beside.h"\n#include "ui_generated.h"\n',
    "view/View.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n',
    "model/Model.cpp": '#include "mid/Mid.h"\n#include "platform/kit/Kit.h"\n',
    "platform/kit/Kit.h": '#include "low/Low.h"\n',
    "app/main.cpp": '#include "model/Model.cpp"\n#include "view/View.cpp"\n#include "tests/support/Fixture.h"\n',
    "tests/support/Fixture.h": '#include "low/Low.h"\n',
    "tests/low/LowTest.cpp": '#include "tests/support/Fixture.h"\n#include "low/Cache_p.h"\n',
}


# The shell's floors: the view libraries stand between the main window's
# interfaces (shell/api/) and the main window (shell/).
SHELL_FLOORS = ARCHITECTURE.replace(
    "| `app/`, `tests/` |",
    "| `shell/api/` | `shell_api` | Widgets | what the views need of the main window |\n"
    "| `bookview/` | `bookview` | Widgets | a view library |\n"
    "| `shell/` | `shell` | Widgets | the main window |\n"
    "| `app/`, `tests/` |")

SHELL_FILES = dict(CLEAN, **{
    "shell/api/ShellViews.h": '#include "view/View.cpp"\n',
    "shell/MainWindow.h": '#include "shell/api/ShellViews.h"\n',
    "bookview/BookView.cpp": '#include "shell/api/ShellViews.h"\n',
})


def run_check(files, architecture=ARCHITECTURE):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "architecture.md"), "w", encoding="utf-8") as f:
            f.write(architecture)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stderr


def with_file(path, text):
    files = dict(CLEAN)
    files[path] = text
    return files


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        code, output = run_check(CLEAN)
        self.assertEqual(code, 0, output)
        self.assertEqual(output, "")

    def test_each_broken_rule_fails_and_names_the_place(self):
        cases = [
            ("low includes a library above it",
             "low/Up.cpp", '#include "low/Low.h"\n#include "mid/Mid.h"\n',
             "low/Up.cpp:2: includes mid/Mid.h: mid lies above low"),
            ("the bottom room includes Qt-level code",
             "tokens/Tokens.cpp", '#include "low/Low.h"\n',
             "tokens/Tokens.cpp:1: includes low/Low.h: low lies above tokens"),
            ("a library without widgets includes one with widgets, though listed above it",
             "model/Model.h", '#include "view/View.cpp"\n',
             "model/Model.h:1: includes view/View.cpp: view needs more of Qt than model"),
            ("a library includes another one's detail/ header",
             "mid/Deep.cpp", '#include "low/detail/Table.h"\n',
             "mid/Deep.cpp:1: includes low/detail/Table.h, an internal header of low"),
            ("a test of another library includes an internal header",
             "tests/mid/MidTest.cpp", '#include "low/Cache_p.h"\n',
             "tests/mid/MidTest.cpp:1: includes low/Cache_p.h, an internal header of low"),
            ("a library includes another one's _p.h header",
             "mid/Private.cpp", '  #  include "low/Cache_p.h"\n',
             "mid/Private.cpp:1: includes low/Cache_p.h, an internal header of low"),
            ("a library includes a test fixture",
             "mid/Fixture.cpp", '#include "tests/support/Fixture.h"\n',
             "mid/Fixture.cpp:1: includes tests/support/Fixture.h: the library mid includes from the "
             "programs' folder tests"),
            ("an include names a header that moved away",
             "mid/Stale.cpp", '#include "low/Moved.h"\n',
             "mid/Stale.cpp:1: includes low/Moved.h, which does not exist"),
            ("an include names a header of a folder that is no library",
             "mid/Old.cpp", '#include "platform/Gone.h"\n',
             "mid/Old.cpp:1: includes platform/Gone.h, which does not exist"),
            ("a source file lies outside every listed folder",
             "extra/Loose.cpp", "",
             "extra/Loose.cpp: lies outside every library and program folder"),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                code, output = run_check(with_file(path, text))
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_a_view_library_reaches_the_main_window_only_through_its_interfaces(self):
        code, output = run_check(SHELL_FILES, SHELL_FLOORS)
        self.assertEqual(code, 0, output)
        files = dict(SHELL_FILES)
        files["bookview/BookView.cpp"] += '#include "shell/MainWindow.h"\n'
        code, output = run_check(files, SHELL_FLOORS)
        self.assertEqual(code, 1, output)
        self.assertIn("bookview/BookView.cpp:2: includes shell/MainWindow.h: shell lies above bookview", output)

    def test_a_table_it_cannot_read_fails(self):
        cases = [
            ("no library table", "# Architecture\n"),
            ("a row without a known Qt level", ARCHITECTURE.replace("| Core | the bottom", "| Qt6 | the bottom")),
        ]
        for name, architecture in cases:
            with self.subTest(name):
                code, output = run_check(CLEAN, architecture)
                self.assertNotEqual(code, 0)
                self.assertIn("architecture.md", output)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main(verbosity=2)
