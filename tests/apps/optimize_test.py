#!/usr/bin/env python3
"""End-to-end checks of the headless design search's options: the thread count does not change
what the search prints or records, the progress line stays on stderr, and the figures are
written where asked and only then."""
import os
import pty
import re
import subprocess
import sys
import tempfile
import tty
import unittest

OPTIMIZE = sys.argv.pop(1)

# Small searches: a coarse net and few designs, each a few seconds at most.
SMALL_TIC = ["--set", "n_lines=12", "--set", "optimization_depth=2", "--set", "optimization_resolution=3"]
SMALL_TOP = ["--set", "n_lines=12", "--set", "optimization_depth=1", "--set", "optimization_resolution=2",
             "--set", "optimize_TOP=1"]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
FIGURES = ["optimum_contour.png", "search_history.png"]
PROGRESS = re.compile(r"^search +(\d+) %  (\d+)/(\d+) designs  (?:(?:\d+:\d\d|--:--) to go|done in \d+:\d\d)$")


def run(args, cwd, env=None):
    return subprocess.run([OPTIMIZE, *args], cwd=cwd, capture_output=True, timeout=120,
                          env=None if env is None else {**os.environ, **env})


def run_on_terminal(args, cwd):
    """Runs with stderr on a pseudo-terminal in raw mode (no newline translation); returns
    the exit status, stdout and everything written to the terminal."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    p = subprocess.Popen([OPTIMIZE, *args], cwd=cwd, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    terminal = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # every writer is gone
            break
        if not chunk:
            break
        terminal += chunk
    os.close(master)
    stdout = p.stdout.read()
    p.stdout.close()
    return p.wait(timeout=120), stdout, terminal


class Optimize(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_thread_count_changes_neither_the_lines_nor_the_record(self):
        # The environment's count is overridden by the option: both runs ask for one thread
        # through the environment and differ only in --threads.
        for name, search in (("TIC", SMALL_TIC), ("TOP", SMALL_TOP)):
            outputs = []
            for threads in ("1", "2"):
                record = f"{name}_{threads}.json"
                p = run(search + ["--threads", threads, "--record", record], self.dir, {"VANTOREL_THREADS": "1"})
                self.assertEqual(p.returncode, 0, p.stderr)
                outputs.append((p.stdout, self.read(record)))
            with self.subTest(search=name):
                self.assertIn(f"starting optimization calculation {name}".encode(), outputs[0][0])
                self.assertIn(b'"Cf_max"', outputs[0][1])
                self.assertEqual(outputs[0], outputs[1])

    def test_progress_on_a_pipe_is_one_line_per_update_ending_at_100(self):
        quiet = run(SMALL_TIC, self.dir)
        self.assertEqual(quiet.returncode, 0, quiet.stderr)
        self.assertEqual(quiet.stderr, b"")  # not a terminal: no progress by default
        for args in (["--progress"], ["--no-progress", "--progress"]):
            with self.subTest(args=args):
                p = run(SMALL_TIC + args, self.dir)
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual(p.stdout, quiet.stdout)
                self.assertNotIn(b"\r", p.stderr)
                self.assertTrue(p.stderr.endswith(b"\n"))
                lines = p.stderr.decode().splitlines()
                matches = [PROGRESS.match(line) for line in lines]
                self.assertTrue(all(matches), lines)
                self.assertEqual({m.group(3) for m in matches}, {"18"})  # 2 levels of 3 x 3 designs
                self.assertEqual(matches[-1].group(1), "100")
                self.assertIn("done in", lines[-1])
                self.assertTrue(all(int(m.group(1)) < 100 for m in matches[:-1]), lines)
                done = [int(m.group(2)) for m in matches]
                self.assertEqual(done, sorted(done))
                self.assertLessEqual(done[-1], 18)
                self.assertGreater(done[-1], 0)
        p = run(SMALL_TIC + ["--progress", "--no-progress"], self.dir)
        self.assertEqual((p.returncode, p.stderr), (0, b""))

    def test_progress_on_a_terminal_is_redrawn_in_place(self):
        status, stdout, terminal = run_on_terminal(SMALL_TIC, self.dir)
        self.assertEqual(status, 0, terminal)
        self.assertTrue(terminal.startswith(b"\r"), terminal)
        self.assertTrue(terminal.endswith(b"\n"), terminal)
        self.assertEqual(terminal.count(b"\n"), 1, terminal)
        last = terminal[:-1].split(b"\r")[-1].decode()
        self.assertRegex(last, r"^search 100 %  \d+/18 designs  done in \d+:\d\d$")
        self.assertEqual(stdout, run(SMALL_TIC, self.dir).stdout)
        status, _, terminal = run_on_terminal(SMALL_TIC + ["--no-progress"], self.dir)
        self.assertEqual((status, terminal), (0, b""))

    def test_figures_are_written_where_asked(self):
        plain = run(SMALL_TIC, self.dir)
        for name, search in (("tic", SMALL_TIC), ("top", SMALL_TOP)):
            folder = os.path.join("out", name)  # neither folder exists yet
            p = run(search + ["--figures", folder], self.dir)
            self.assertEqual(p.returncode, 0, p.stderr)
            if name == "tic":
                self.assertEqual(p.stdout, plain.stdout)
            self.assertEqual(sorted(os.listdir(self.path(folder))), sorted(FIGURES))
            contents = []
            for figure in FIGURES:
                data = self.read(os.path.join(folder, figure))
                self.assertEqual(data[:8], PNG_SIGNATURE, figure)
                self.assertGreater(len(data), 1000, figure)
                self.assertIn(f"wrote {os.path.join(folder, figure)}", p.stderr.decode())
                contents.append(data)
            self.assertNotEqual(contents[0], contents[1])

    def test_no_figures_by_default_or_with_no_figures(self):
        for args in ([], ["--no-figures"], ["--figures", "figs", "--no-figures"], ["--no-figures", "--figures", "figs"]):
            with tempfile.TemporaryDirectory() as d:
                p = run(SMALL_TIC + args + ["--record", "r.json"], d)
                self.assertEqual(p.returncode, 0, (args, p.stderr))
                self.assertEqual(os.listdir(d), ["r.json"], args)

    def test_a_figure_folder_that_is_a_file_is_refused_before_the_search(self):
        with open(self.path("figs"), "w") as f:
            f.write("keep")
        p = run(SMALL_TIC + ["--figures", "figs", "--record", "r.json"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stdout, b"")
        self.assertIn(b"it is not a folder", p.stderr)
        self.assertEqual(os.listdir(self.dir), ["figs"])
        self.assertEqual(self.read("figs"), b"keep")
        # A record that would be replaced by a figure is a usage error.
        p = run(SMALL_TIC + ["--figures", "out", "--record", "out/search_history.png"], self.dir)
        self.assertEqual(p.returncode, 2)
        self.assertIn(b"name the same file", p.stderr)

    def test_bad_thread_counts_are_usage_errors(self):
        for value in ("0", "-1", "-99999999999999999999", "two", "", "1.5", "3x", " 2"):
            with self.subTest(value=value):
                p = run(["--threads", value, "--record", "r.json"], self.dir)
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertIn(b"--threads takes a whole number of threads, at least 1", p.stderr)
                self.assertIn(b"usage:", p.stderr)
                self.assertEqual(p.stdout, b"")
        p = run(["--threads"], self.dir)
        self.assertEqual(p.returncode, 2)
        self.assertIn(b"option --threads needs an argument", p.stderr)
        self.assertEqual(os.listdir(self.dir), [])

    def test_help_lists_every_option(self):
        p = run(["--help"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        text = p.stdout.decode()
        for option in ("--project FILE", "--set KEY=VALUE", "--record FILE", "--figures DIR", "--no-figures",
                       "--threads N", "--progress", "--no-progress", "--help"):
            described = [l for l in text.splitlines() if l.startswith("  " + option + " ")]
            self.assertEqual(len(described), 1, option)


if __name__ == "__main__":
    unittest.main()
