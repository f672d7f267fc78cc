#!/usr/bin/env python3
"""The trade-study entry as a process: sharded runs merged with its merge command give the
file of the whole run byte for byte, the rows go to the file or to stdout and the progress and
summary to stderr, a failed design is a row, and usage errors and file errors have their exit
statuses and leave no file behind."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SWEEP = os.path.abspath(sys.argv.pop(1))

# A small study on a coarse net: six designs.
STUDY = ["--set", "n_lines=12", "--vary", "Mach_exit=3:4:3", "--vary", "max_length_percent=60,100"]
PROGRESS = re.compile(r"^sweep +(\d+) %  (\d+)/(\d+) designs  (?:\d+:\d\d to go|done in \d+:\d\d)$")
SUMMARY = re.compile(r"^(\d+) designs, (\d+) failed, in [\d.]+ s \([\d.]+ designs/s\); best Cf [\d.]+ at design (\d+) "
                     r"\(Mach_exit [\d.]+, max_length_percent [\d.]+\)$")


def run(args, cwd):
    return subprocess.run([SWEEP, *args], cwd=cwd, capture_output=True, timeout=120)


class SweepEntry(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_shards_merge_into_the_whole_run(self):
        whole = run([*STUDY, "--no-progress"], self.dir)
        self.assertEqual(whole.returncode, 0, whole.stderr)
        lines = whole.stdout.decode().splitlines()
        self.assertTrue(lines[0].startswith("# Vantorel sweep of 6 designs: method TIC"))
        self.assertEqual(len(lines), 8)
        self.assertEqual([line.split(",")[0] for line in lines[2:]], ["0", "1", "2", "3", "4", "5"])
        summary = whole.stderr.decode().splitlines()
        self.assertEqual(len(summary), 1, summary)
        match = SUMMARY.match(summary[0])
        self.assertIsNotNone(match, summary[0])
        self.assertEqual(match.group(1, 2), ("6", "0"))
        # The summary's best design is the row of highest Cf.
        cf = {int(row.split(",")[0]): float(row.split(",")[7]) for row in lines[2:]}
        self.assertEqual(int(match.group(3)), max(cf, key=cf.get))

        for i in (1, 2, 3):
            part = run([*STUDY, "--no-progress", "--threads", "1", "--shard", f"{i}/3", "--output", f"part{i}.csv"],
                       self.dir)
            self.assertEqual(part.returncode, 0, part.stderr)
        merged = run(["merge", "study.csv", "part3.csv", "part1.csv", "part2.csv"], self.dir)
        self.assertEqual(merged.returncode, 0, merged.stderr)
        self.assertEqual(self.read("study.csv"), whole.stdout)

        # Two files only: the designs of the shard not given are named, and nothing is written.
        missing = run(["merge", "two.csv", "part1.csv", "part2.csv"], self.dir)
        self.assertEqual(missing.returncode, 1)
        self.assertIn(b"rows of shard", missing.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "two.csv")))
        duplicate = run(["merge", "dup.csv", "part1.csv", "part1.csv", "part2.csv"], self.dir)
        self.assertEqual(duplicate.returncode, 1)
        self.assertIn(b"design 0 is in both part1.csv and part1.csv", duplicate.stderr)
        self.assertEqual(run(["merge", "part1.csv", "part1.csv"], self.dir).returncode, 2)

    def test_progress_lines_and_json_lines(self):
        p = run([*STUDY, "--progress", "--jsonl", "--output", "study.jsonl"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout, b"")
        err = p.stderr.decode().splitlines()
        progress = [PROGRESS.match(line) for line in err[:-1]]
        self.assertTrue(all(progress), err)
        self.assertEqual(progress[-1].group(1, 2, 3), ("100", "6", "6"))
        self.assertRegex(err[-1], SUMMARY)
        rows = self.read("study.jsonl").decode().splitlines()
        self.assertEqual(len(rows), 7)
        self.assertTrue(rows[0].startswith('{"comment":"Vantorel sweep of 6 designs'))
        self.assertTrue(rows[0].endswith(',"axes":["Mach_exit","max_length_percent"]}'))

    def test_a_failed_design_is_a_row(self):
        p = run(["--set", "n_lines=12", "--vary", "Mach_exit=3,25", "--no-progress"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        rows = p.stdout.decode().splitlines()[2:]
        self.assertTrue(rows[0].endswith(",1,1,"), rows[0])
        self.assertIn("Invalid parameter Mach_exit = 25.0", rows[1])
        self.assertTrue(p.stderr.decode().startswith("2 designs, 1 failed,"))

    def test_landscape_figures_of_a_study_and_of_a_file(self):
        p = run([*STUDY, "--no-progress", "--output", "study.csv", "--figures", "figs", "--svg"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertTrue(self.read("figs/landscape.png").startswith(b"\x89PNG\r\n\x1a\n"))
        self.assertIn(b"<svg", self.read("figs/landscape.svg"))
        self.assertIn(b"Trade study: Cf over", self.read("figs/landscape.svg"))
        # The file's landscape, another column, drawn by `plot`.
        p = run(["plot", "study.csv", "--figures", "again", "--colour-by", "Isp_vac_s", "--svg"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn(b"Isp", self.read("again/landscape.svg"))
        # An unknown column is an error that names it, and nothing is written.
        p = run(["plot", "study.csv", "--figures", "bad", "--colour-by", "thrust"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn(b"thrust", p.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "bad")))
        # A figure folder that is a file: refused before the study runs, and no rows written.
        with open(os.path.join(self.dir, "taken"), "w") as f:
            f.write("a file")
        p = run([*STUDY, "--no-progress", "--output", "rows.csv", "--figures", "taken"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn(b"it is not a folder", p.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "rows.csv")))

    def test_a_gas_key_set_by_hand_ends_the_projects_propellant(self):
        # A project that names a propellant, then --set gamma: every design takes the typed
        # gamma, not the propellant's fill over it.
        filled = run(["--set", "n_lines=12", "--propellant", "LOX/RP-1", "--of", "2.6", "--set", "CC_P=7e6",
                      "--vary", "Mach_exit=3,3.5", "--no-progress"], self.dir)
        self.assertEqual(filled.returncode, 0, filled.stderr)
        with open(os.path.join(self.dir, "p.json"), "w") as f:
            f.write('{"propellant": "LOX/RP-1", "propellant_OF": 2.6, "CC_P": 7000000.0}')
        base = ["--set", "n_lines=12", "--vary", "Mach_exit=3,3.5", "--no-progress"]
        from_project = run(["--project", "p.json", *base], self.dir)
        self.assertEqual(from_project.returncode, 0, from_project.stderr)
        by_hand = run(["--project", "p.json", "--set", "gamma=1.3", *base], self.dir)
        plain = run(["--set", "CC_P=7e6", "--set", "gamma=1.3", *base], self.dir)
        rows = lambda p: p.stdout.decode().splitlines()[2:]
        self.assertEqual(rows(from_project), rows(filled))  # the project's propellant fills the gas
        self.assertEqual(rows(by_hand), rows(plain))  # the typed gamma, no propellant
        self.assertNotEqual(rows(by_hand), rows(filled))

    def test_usage_and_file_errors(self):
        for args in (["--set", "n_lines=12"],  # no axis
                     ["--vary", "Mach=3:4:2"],
                     ["--vary", "Mach_exit=3:4:2", "--shard", "4/3"],
                     ["--vary", "Mach_exit=3:4:2", "--method", "parabola"],
                     ["--vary", "Mach_exit=3:4:2", "--threads", "0"],
                     ["--vary", "Mach_exit=3:4:2", "--vary", "Mach_exit=5"],
                     ["--vary", "Mach_exit=3:4:2", "--propellant", "LOX/RP-1"],
                     ["--vary", "Mach_exit=3:4:2", "--propellant", "LOX/RP-1", "--of", "2.6", "--set", "gamma=1.3"],
                     ["--vary", "gamma=1.2,1.3", "--propellant", "LOX/RP-1", "--of", "2.6"],
                     ["--vary", "Mach_exit=3:4:2", "--svg"],  # figure options without --figures
                     ["--vary", "Mach_exit=3:4:2", "--colour-by", "Isp_s"],
                     ["plot", "--figures", "out"],  # no sweep file
                     ["plot", "study.csv"]):  # no figure folder
            with self.subTest(args=args):
                p = run(args, self.dir)
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertEqual(p.stdout, b"")
        # A folder that does not exist: nothing written, exit status 1.
        p = run([*STUDY, "--no-progress", "--output", "no/such/folder/study.csv"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn(b"no/such/folder/study.csv", p.stderr)
        self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    unittest.main()
