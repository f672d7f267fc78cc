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
        self.assertEqual(lines[-2], "end of program")
        self.assertRegex(lines[-1], r"^Discretisation error estimate \(n_lines 20 against 10\): "
                                    r"Expansion Ratio \u00b1 [0-9.e+-]+, Nozzle length \u00b1 [0-9.e+-]+ mm$")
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
        lines = p.stdout.splitlines()
        self.assertEqual(lines[:3], ["starting TIC calculation", "calculating MOC Points...", "end of program"])
        self.assertTrue(lines[3].startswith("Discretisation error estimate (n_lines 16 against 8): "), lines)
        self.assertEqual(len(lines), 4)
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


# Inputs a calculation cannot use, with a fragment of the message each must produce.
BAD_INPUTS = [
    (["--set", "gamma=1.0"], "gamma = 1.0"),
    (["--set", "gamma=0.5"], "gamma"),
    (["--set", "gamma=abc"], "gamma"),
    (["--set", "gamma=null"], "gamma = no value"),
    (["--set", "CC_P=0"], "CC_P = 0"),
    (["--set", "CC_P=-5.0"], "CC_P"),
    (["--set", "CC_T=0.0"], "CC_T"),
    (["--set", "R_spec=-1"], "R_spec"),
    (["--set", "rad_throat=0"], "rad_throat"),
    (["--set", "rad_arc=-3.0"], "rad_arc"),
    (["--set", "Env_P=-1.0"], "Env_P"),
    (["--set", "n_lines=1"], "n_lines = 1"),
    (["--set", "n_lines=0"], "n_lines"),
    (["--set", "n_lines=-4"], "n_lines"),
    (["--set", "n_lines=100000"], "n_lines = 100000"),
    (["--set", "n_lines=12.5"], "n_lines"),
    (["--set", "Mach_IVL=1.0"], "Mach_IVL"),
    (["--set", "Mach_IVL=0.5"], "Mach_IVL"),
    (["--set", "Mach_exit=0.5"], "Mach_exit = 0.5"),
    (["--set", "Mach_exit=-2.0"], "Mach_exit"),
    (["--set", "Mach_exit=0", "--set", "Env_P=3e7"], "Mach_exit = 0"),
    (["--set", "loop_numb=0"], "loop_numb"),
    (["--set", "Error_tolerance=0"], "Error_tolerance"),
    (["--set", "Error_tolerance=-1e-5"], "Error_tolerance"),
    (["--set", "massflow=-3.0"], "massflow"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "theta_max_deg=95.0"], "theta_max_deg"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "theta_max_deg=0.0"], "theta_max_deg"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "theta_exit_deg=-1.0"], "theta_exit_deg"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "theta_exit_deg=33.0"], "theta_exit_deg"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "theta_max_deg=null"], "theta_max_deg = no value"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "epsilon=0.5"], "epsilon"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "max_length=long"], "max_length"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "Boundary_Layer_displacement=1", "--set", "mu_0=0"], "mu_0"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "max_length_percent=0"], "not compatible"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "max_length_percent=0", "--set", "max_width=100"],
     "met already at the throat"),
    (["--set", "n_lines=2"], "Please increase resolution"),
]

BAD_SEARCHES = [
    (["--set", "optimization_depth=0"], "optimization_depth"),
    (["--set", "optimization_resolution=0"], "optimization_resolution"),
    (["--set", "Mach_distribution_from=0.5"], "Mach_distribution_from"),
    (["--set", "truncation_distribution_to=150.0"], "truncation_distribution_to"),
    (["--set", "optimize_TOP=1", "--set", "theta_exit_from=-2.0"], "theta_exit_from"),
]


class BadInputs(unittest.TestCase):
    def check(self, binary, args, fragment):
        with tempfile.TemporaryDirectory() as d:
            p = subprocess.run([binary, *args, "--record", "r.json"], cwd=d, capture_output=True, text=True,
                               timeout=30)
            self.assertEqual(p.returncode, 1, (args, p.stderr))
            self.assertIn(fragment, p.stderr, args)
            self.assertEqual(os.listdir(d), [], args)  # nothing written
            if "Critical" not in p.stderr:
                self.assertEqual(len(p.stderr.strip().splitlines()), 1, p.stderr)

    def test_calculations(self):
        for args, fragment in BAD_INPUTS:
            with self.subTest(args=args):
                self.check(BINARY, args + ["--csv", "w.csv"], fragment)

    def test_searches(self):
        for args, fragment in BAD_SEARCHES:
            with self.subTest(args=args):
                self.check(OPTIMIZE, args, fragment)


if __name__ == "__main__":
    unittest.main()
