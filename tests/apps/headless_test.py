#!/usr/bin/env python3
"""End-to-end checks of the headless entry: exit codes, stage lines, written files, and that
nothing is written when the calculation fails."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = sys.argv.pop(1)
OPTIMIZE = sys.argv.pop(1)


def run(args, cwd):
    return subprocess.run([BINARY, *args], cwd=cwd, capture_output=True, text=True, timeout=120)


class Headless(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_defaults_write_figure_record_and_wall(self):
        p = run(["--set", "n_lines=20", "--record", "rec.json", "--csv", "wall.csv", "--svg"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        lines = p.stdout.splitlines()
        self.assertEqual(lines[0], "starting MOC calculation")
        self.assertEqual([l.split(" ")[0] for l in lines[1:5]],
                         ["massflow_IVL", "massflow_kernel_vertical", "Massflow_Kernel_Sum", "Massflow_lc:"])
        self.assertEqual(lines[-1], "end of program")
        with open(self.path("rec.json")) as f:
            record = json.load(f)
        self.assertEqual(list(record)[:4], ["contour_x", "contour_y", "theta_contour", "Ma_contour"])
        with open(self.path("wall.csv")) as f:
            rows = f.read().splitlines()
        self.assertEqual(rows[0], "x_mm,y_mm")
        self.assertEqual(len(rows) - 1, len(record["contour_x"]))
        x, y = rows[1].split(",")
        self.assertEqual((float(x), float(y)), (0.0, 261.0))
        for name in ("figure_1.png", "figure_1.svg"):
            self.assertGreater(os.path.getsize(self.path(name)), 1000, name)
        with open(self.path("figure_1.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_project_file_then_set_options(self):
        with open(self.path("p.json"), "w") as f:
            json.dump({"ideal": 0, "TIC": 1, "max_length_percent": 50, "n_lines": 40, "unknown": 3,
                       "method": "TIC"}, f)
        p = run(["--project", "p.json", "--set", "n_lines=16", "--figures", "figs", "--record", "r.json"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout.splitlines(),
                         ["starting TIC calculation", "calculating MOC Points...", "end of program"])
        self.assertTrue(os.path.exists(self.path("figs/figure_1.png")))
        with open(self.path("r.json")) as f:
            self.assertIsInstance(json.load(f)["v_x_wall"], list)

    def test_parabola_flow_and_general_contour(self):
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TOP=1", "--set", "TOPflow=1",
                 "--record", "top.json"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("top.json")) as f:
            self.assertEqual(len(json.load(f)["Mach_wall"]), 39)
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "General_flow=1",
                 "--record", "gen.json", "--csv", "gen.csv", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("gen.json")) as f:
            general = json.load(f)
        self.assertEqual(len(general), 9)  # wall x, y, Mach, angle; net x, y, angle, Mach, velocity
        self.assertEqual(len(general[0]), 39)
        with open(self.path("gen.csv")) as f:
            self.assertEqual(len(f.read().splitlines()), 40)

    def test_efficiency_report(self):
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--set", "Get_Cf_TIC=1",
                 "--report", "eff.txt", "--record", "perf.json", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("eff.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("EFFICIENCY EVALUATION\n=====================\n\nMethod: TIC\n"))
        self.assertIn("Design Mach: 4.750\n", text)
        with open(self.path("perf.json")) as f:
            self.assertIn("Thrust coefficient: %.5f" % json.load(f)["Cf"], text)
        # Without an efficiency run there is no report: an error, and no file.
        p = run(["--set", "n_lines=20", "--report", "none.txt", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertFalse(os.path.exists(self.path("none.txt")))

    def test_headless_search(self):
        p = subprocess.run([OPTIMIZE, "--set", "n_lines=12", "--set", "optimization_depth=1",
                            "--set", "optimization_resolution=2", "--record", "opt.json"],
                           cwd=self.dir, capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr)
        lines = p.stdout.splitlines()
        self.assertEqual(lines[0], "starting optimization calculation TIC")
        self.assertEqual(lines[-1], "end of program")
        with open(self.path("opt.json")) as f:
            self.assertEqual(list(json.load(f)), ["Cf_max", "truncation_max", "Ma_max"])
        bad = subprocess.run([OPTIMIZE, "--csv", "x.csv"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(bad.returncode, 2)

    def test_calculation_error_writes_nothing(self):
        p = run(["--set", "n_lines=2", "--record", "r.json", "--csv", "w.csv"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn("Please increase resolution (n_lines) in parameters", p.stderr)
        self.assertEqual(os.listdir(self.dir), [])

    def test_usage_and_input_errors(self):
        for args in (["--bogus"], ["--set", "n_lines"], ["--set", "=3"], ["--record"]):
            p = run(args, self.dir)
            self.assertEqual(p.returncode, 2, args)
            self.assertIn("usage:", p.stderr)
        for content, fragment in ((None, "missing.json"), ("{not json", "bad.json"), ("[1, 2]", "bad.json")):
            name = "missing.json" if content is None else "bad.json"
            if content is not None:
                with open(self.path(name), "w") as f:
                    f.write(content)
            p = run(["--project", name, "--no-figures"], self.dir)
            self.assertEqual(p.returncode, 1, content)
            self.assertIn(fragment, p.stderr)
            self.assertEqual(p.stdout, "")
        p = run(["--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0)
        self.assertFalse(any(n.endswith(".png") for n in os.listdir(self.dir)))
        self.assertEqual(run(["--help"], self.dir).returncode, 0)


if __name__ == "__main__":
    unittest.main()
