#!/usr/bin/env python3
"""End-to-end checks of the headless entry: exit codes, stage lines, written files, and that
nothing is written when the calculation fails."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

BINARY = sys.argv.pop(1)
OPTIMIZE = sys.argv.pop(1)


def run(args, cwd):
    return subprocess.run([BINARY, *args], cwd=cwd, capture_output=True, text=True, timeout=120)


def provenance_line(record):
    """The line the text outputs carry, from a record's "provenance" object."""
    p = record["provenance"]
    return f"Vantorel {p['version']}, commit {p['commit']}, input sha256 {p['input_sha256']}"


def csv_rows(path):
    """The rows of a CSV file, without its "#" comment lines."""
    with open(path) as f:
        return [line for line in f.read().splitlines() if not line.startswith("#")]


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
        self.assertEqual(list(record)[-1], "provenance")
        with open(self.path("wall.csv")) as f:
            self.assertEqual(f.readline(), "# " + provenance_line(record) + "\n")
        rows = csv_rows(self.path("wall.csv"))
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
        # wall x, y, Mach, angle; net x, y, angle, Mach, velocity; the provenance
        self.assertEqual(len(general), 10)
        self.assertEqual(sorted(general[9]), ["commit", "input_sha256", "version"])
        self.assertEqual(len(general[0]), 39)
        self.assertEqual(len(csv_rows(self.path("gen.csv"))), 40)

    def test_efficiency_report(self):
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--set", "Get_Cf_TIC=1",
                 "--report", "eff.txt", "--record", "perf.json", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("eff.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("EFFICIENCY EVALUATION\n=====================\n\nMethod: TIC\n"))
        self.assertIn("\nDesign Mach number: 4.750\n", text)
        with open(self.path("perf.json")) as f:
            perf = json.load(f)
        # The table ends the report proper; the provenance line follows as a paragraph of its own.
        self.assertTrue(text.endswith(" s\n\n" + provenance_line(perf) + "\n"), text[-200:])
        lines = text.splitlines()
        def line(start):
            found = [l for l in lines if l.startswith(start)]
            self.assertEqual(len(found), 1, start)
            return found[0]
        # The record's values, in the report's formats.
        self.assertIn(" %.5f " % perf["Cf"], line("exit plane   Cf"))
        self.assertTrue(line("exit plane   Cf").endswith(" %.5f" % perf["Cf_vac"]))
        self.assertTrue(line("1-D ideal    Cf").endswith(" %.5f" % perf["Cf_1D_vac"]))
        self.assertTrue(line("1-D ideal thrust").endswith(" %.1f N" % perf["Thrust_1D"]))
        self.assertTrue(line("c* (p0 A_t / mass flow)").endswith(" %.1f m/s" % perf["c_star"]))
        # The ledger adds up to the last digit shown.
        def tenths(start):
            return round(float(line(start).split(":")[1].split(" N")[0]) * 10)
        self.assertEqual(tenths("1-D ideal thrust") - tenths("- mass flow below") -
                         tenths("- divergence, non-uniformity"), tenths("= exit-plane"))
        # A parabola with both wall angles from the angle table: the report names the angles
        # the wall was built with (at expansion ratio 82.3: 32.993 and 7.147 degrees).
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TOP=1", "--set", "Get_Cf_TOP=1",
                 "--set", "theta_max_deg=null", "--set", "theta_exit_deg=null", "--report", "top.txt",
                 "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("top.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("\nMaximum wall angle: 32.993 °\n", text)
        self.assertIn("\nExit wall angle: 7.147 °\n", text)
        # Without an efficiency run there is no report: an error, and no file.
        p = run(["--set", "n_lines=20", "--report", "none.txt", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertFalse(os.path.exists(self.path("none.txt")))

    def test_propellant_fills_the_gas_keys_before_the_run(self):
        # LOX/RP-1 at O/F 2.6 and 20.6 MPa; CEA gives T0 3835 K, M 23.83 kg/kmol, gamma 1.1402
        # at the throat and 1.2061 frozen (rocketcea 1.1.18).
        expected_keys = ["CC_P", "CC_T", "R_spec", "gamma", "mu_0", "T_ref"]
        for model, gamma in (("equilibrium", 1.1402), ("frozen", 1.2061)):
            p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--set", "Get_Cf_TIC=1",
                     "--set", "CC_P=20600000", "--propellant", "LOX/RP-1", "--of", "2.6", "--gamma-model", model,
                     "--record", "r.json", "--report", "eff.txt", "--no-figures"], self.dir)
            self.assertEqual(p.returncode, 0, p.stderr)
            lines = p.stdout.splitlines()
            self.assertEqual([l.split(" ")[0] for l in lines[:6]], expected_keys)
            self.assertEqual(lines[6], "starting Cf_TIC calculation")
            value = {l.split(" ")[0]: float(l.split(" ")[1]) for l in lines[:6]}
            self.assertEqual(lines[0], "CC_P 20600000.0")
            self.assertAlmostEqual(value["CC_T"], 3835.0, delta=1.0)
            self.assertAlmostEqual(value["R_spec"], 8314.46 / 23.833, delta=0.05)
            self.assertAlmostEqual(value["gamma"], gamma, delta=1e-4)
            self.assertEqual(value["T_ref"], value["CC_T"])
            # The run used them: c* = sqrt(gamma R T0) / (gamma (2 / (gamma + 1))^((gamma + 1) / (2 (gamma - 1)))).
            g, R, T = value["gamma"], value["R_spec"], value["CC_T"]
            cstar = (g * R * T) ** 0.5 / (g * (2 / (g + 1)) ** ((g + 1) / (2 * (g - 1))))
            with open(self.path("r.json")) as f:
                self.assertAlmostEqual(json.load(f)["c_star"] / cstar, 1.0, delta=0.01)
            with open(self.path("eff.txt"), encoding="utf-8") as f:
                text = f.read()
            described = "equilibrium at the throat" if model == "equilibrium" else "frozen"
            self.assertIn("\nPropellant: LOX/RP-1, O/F 2.6, \u03b3 %s (table)\n" % described, text)
        # Outside the pair's table: a clear error naming its range, exit 1.
        p = run(["--propellant", "LOX/RP-1", "--of", "5", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn("the table of LOX/RP-1 covers O/F 1.8 to 3.4 and chamber pressures 1e+06 to 3e+07 Pa", p.stderr)
        self.assertEqual(p.stdout, "")
        p = run(["--list-propellants"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("LOX/LH2\tO/F 3 to 8, 1e+06 to 3e+07 Pa\n", p.stdout)
        self.assertGreaterEqual(len(p.stdout.splitlines()), 8)

    def test_stl_of_the_wall_and_of_the_complete_nozzle(self):
        def triangles(name):
            with open(self.path(name), "rb") as f:
                data = f.read()
            self.assertFalse(data.startswith(b"solid"))  # not to be taken for ASCII STL
            count = struct.unpack_from("<I", data, 80)[0]
            self.assertEqual(len(data), 84 + 50 * count)
            return data, count

        def smallest_x(data, count):
            return min(struct.unpack_from("<f", data, 84 + 50 * t + 12 + 12 * v)[0]
                       for t in range(count) for v in range(3))

        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--stl", "wall.stl",
                 "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        wall, wall_count = triangles("wall.stl")
        self.assertEqual(smallest_x(wall, wall_count), 0.0)  # the designed wall starts at the throat
        # A coarser tolerance: fewer sectors around the axis, so fewer triangles.
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--stl", "coarse.stl",
                 "--chord-tolerance", "1", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertLess(triangles("coarse.stl")[1], wall_count)
        # With the convergent section the solid reaches upstream of the throat, into the chamber.
        p = run(["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--convergent",
                 "--chamber-radius", "600", "--convergent-angle", "40", "--stl", "nozzle.stl", "--no-figures"],
                self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        nozzle, nozzle_count = triangles("nozzle.stl")
        self.assertGreater(nozzle_count, wall_count)
        self.assertLess(smallest_x(nozzle, nozzle_count), -100.0)
        # A chamber too narrow for the arcs: an error naming why, and no file.
        p = run(["--set", "n_lines=20", "--convergent", "--chamber-radius", "270", "--stl", "no.stl",
                 "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn("chamber radius = 270 mm must exceed", p.stderr)
        self.assertFalse(os.path.exists(self.path("no.stl")))
        p = run(["--chord-tolerance", "0", "--stl", "no.stl"], self.dir)
        self.assertEqual(p.returncode, 2)
        self.assertFalse(os.path.exists(self.path("no.stl")))

    def test_headless_search(self):
        p = subprocess.run([OPTIMIZE, "--set", "n_lines=12", "--set", "optimization_depth=1",
                            "--set", "optimization_resolution=2", "--record", "opt.json"],
                           cwd=self.dir, capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr)
        lines = p.stdout.splitlines()
        self.assertEqual(lines[0], "starting optimization calculation TIC")
        self.assertEqual(lines[-1], "end of program")
        with open(self.path("opt.json")) as f:
            self.assertEqual(list(json.load(f)), ["Cf_max", "truncation_max", "Ma_max", "search_notes", "provenance"])
        bad = subprocess.run([OPTIMIZE, "--csv", "x.csv"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(bad.returncode, 2)

    def test_provenance_is_the_design_and_the_build(self):
        """Two runs of one design write the same record, provenance included; the order of
        --set options does not matter, a changed value does, and every output of a run carries
        the same provenance; the efficiency run of the design (a run request on top) too."""
        design = [["--set", "n_lines=16", "--set", "ideal=0", "--set", "TIC=1"],
                  ["--set", "TIC=1", "--set", "ideal=0", "--set", "n_lines=16"]]
        outputs = ["--record", "r.json", "--csv", "w.csv", "--dxf", "w.dxf", "--stl", "w.stl", "--no-figures"]
        runs = []
        for i, args in enumerate(design + design[:1]):
            folder = self.path(f"run{i}")
            os.mkdir(folder)
            p = run(args + outputs, folder)
            self.assertEqual(p.returncode, 0, p.stderr)
            with open(os.path.join(folder, "r.json"), "rb") as f:
                runs.append(f.read())
            record = json.loads(runs[-1])
            line = provenance_line(record)
            with open(os.path.join(folder, "w.csv")) as f:
                self.assertEqual(f.readline(), "# " + line + "\n")
            with open(os.path.join(folder, "w.dxf")) as f:
                self.assertEqual(f.read().split("\n")[:2], ["999", line])
            with open(os.path.join(folder, "w.stl"), "rb") as f:
                prov = record["provenance"]
                expected = f"Vantorel {prov['version']} {prov['commit']} {prov['input_sha256']}".encode()[:80]
                self.assertEqual(f.read(80), expected.ljust(80, b" "))
        self.assertEqual(runs[0], runs[2])  # the same run twice: the same bytes
        first, reordered = (json.loads(r)["provenance"] for r in runs[:2])
        self.assertEqual(first, reordered)
        self.assertRegex(first["input_sha256"], r"^[0-9a-f]{64}$")
        p = run(design[0] + ["--set", "Get_Cf_TIC=1", "--report", "e.txt", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("e.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines()[-1], provenance_line(json.loads(runs[0])))
        p = run(design[0] + ["--set", "max_length_percent=70", "--record", "other.json", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("other.json")) as f:
            other = json.load(f)["provenance"]
        self.assertNotEqual(other["input_sha256"], first["input_sha256"])
        self.assertEqual((other["version"], other["commit"]), (first["version"], first["commit"]))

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
        # Unknown keys and switch values other than 0/1/true/false are usage errors naming
        # the key; a control character in them is shown escaped.
        for binary in (BINARY, OPTIMIZE):
            for args, fragment in ((["--set", "n_linez=40"], '"n_linez" (did you mean "n_lines"?)'),
                                   (["--set", "TIC=2"], "TIC"), (["--set", "TIC=abc"], "TIC"),
                                   (["--set", "Gam\x1bma=1.2"], "Gam\\x1bma")):
                p = subprocess.run([binary, *args], cwd=self.dir, capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 2, (binary, args, p.stderr))
                self.assertIn(fragment, p.stderr, args)
                self.assertNotIn("\x1b", p.stderr)
        # A project that is a named pipe without a writer is refused at once, not waited on.
        os.mkfifo(self.path("pipe.json"))
        p = run(["--project", "pipe.json", "--no-figures"], self.dir)
        self.assertEqual(p.returncode, 1)
        self.assertIn("not a regular file but a named pipe (FIFO)", p.stderr)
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
    # Values that once ran into overflow, a negative thrust from a chamber below the ambient
    # pressure, or a truncation beyond the contour's length.
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "Get_Cf_TOP=1", "--set", "CC_P=50000.0"],
     "CC_P = 50000.0: the chamber pressure must exceed the ambient pressure Env_P = 101325.0 Pa"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "Get_Cf_TIC=1", "--set", "Env_P=1e308"], "Env_P = 1e+308"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "Get_Cf_TIC=1", "--set", "massflow=1e308"], "massflow = 1e+308"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "max_length_percent=150"], "max_length_percent = 150"),
    (["--set", "ideal=0", "--set", "General_flow=1", "--set", "rad_arc=1e308"], "rad_arc = 1e+308"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "epsilon=1e308"], "epsilon = 1e+308"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "Boundary_Layer_displacement=1", "--set", "mu_0=1e308"],
     "mu_0 = 1e+308"),
    (["--set", "Mach_exit=0", "--set", "Env_P=0"], "is inf, above 20"),
]

# Calculations that run to an end but give a result nobody may use: a failure form, a figure of
# merit or a wall that is not real numbers.
TOP_FLOW = ["--set", "ideal=0", "--set", "TOP=1", "--set", "TOPflow=1"]
TOP_PERFORMANCE = ["--set", "ideal=0", "--set", "TOP=1", "--set", "Get_Cf_TOP=1", "--set", "n_lines=20"]
BREAKDOWN = ["--set", "Mach_exit=20", "--set", "gamma=1.01", "--set", "rad_throat=1", "--set", "n_lines=20"]
FAILED_RESULTS = [
    # The flow field breaks down: its failure form, alone and under the performance evaluation.
    (TOP_FLOW + BREAKDOWN, "(Error_no_exit_point, Error_too_high_mach, Error_TOP_main): no valid exit point"),
    (TOP_FLOW + BREAKDOWN + ["--set", "Get_Cf_TOP=1"], "(Error_no_exit_point, Error_too_high_mach): no valid"),
    # No characteristic crosses the exit plane of a very long parabola.
    (TOP_PERFORMANCE + ["--set", "epsilon=10000"], "(Error_no_exit_point, Error_too_high_mach)"),
    # Parabolas that would fold back on themselves: an exit radius inside the throat arc, an
    # arc that ends beyond the exit. Bad input, named.
    (TOP_PERFORMANCE + ["--set", "Mach_exit=1.01"], "The TOP wall folds back on itself"),
    (["--set", "ideal=0", "--set", "TOP=1", "--set", "Mach_exit=1.2", "--set", "n_lines=20"],
     "The TOP wall folds back on itself: with theta_max_deg = 33.0, theta_exit_deg = 0.0 and Mach_exit = 1.2"),
    (["--set", "ideal=0", "--set", "General_flow=1", "--set", "rad_arc=1e5", "--set", "n_lines=20"],
     "The TOP wall folds back on itself"),
    # A 45/8 degree parabola at Mach 4.75 turns the flow back into a shock: its exit plane
    # carries half the throat's mass flow.
    (TOP_PERFORMANCE + ["--set", "theta_max_deg=45", "--set", "theta_exit_deg=8"],
     "differs from the flow through the throat"),
    (["--set", "ideal=0", "--set", "TIC=1", "--set", "Get_Cf_TIC=1", "--set", "n_lines=20", "--set",
      "massflow=1e-320"], "no finite result (Isp = -inf, net_Isp = -inf)"),
]

BAD_SEARCHES = [
    (["--set", "optimization_depth=0"], "optimization_depth"),
    (["--set", "optimization_resolution=0"], "optimization_resolution"),
    (["--set", "Mach_distribution_from=0.5"], "Mach_distribution_from"),
    (["--set", "Mach_distribution_to=25.0"], "Mach_distribution_to = 25.0"),
    (["--set", "truncation_distribution_to=150.0"], "truncation_distribution_to"),
    (["--set", "optimize_TOP=1", "--set", "theta_exit_from=-2.0"], "theta_exit_from"),
    (["--set", "CC_P=50000.0"], "CC_P = 50000.0"),
    # Every design is longer than the envelope.
    (["--set", "n_lines=12", "--set", "optimization_depth=1", "--set", "optimization_resolution=2",
      "--set", "opt_geometric_envelope_active=true", "--set", "opt_geometric_envelope_max_length=1"],
     "No valid design found within given geometric parameters"),
]

# Outputs that would overwrite each other or the project read; files present before the run as
# (name, content). A symbolic link is written as ("name", "->target").
CLASHES = [
    (["--record", "x.json", "--csv", "x.json"], [], "--record x.json and --csv x.json name the same file"),
    (["--record", "r.json", "--csv", "w.csv", "--report", "sub/../r.json"], [("sub/keep", "")], "name the same file"),
    (["--project", "p.json", "--record", "p.json"], [("p.json", "{}")], "names the file that --project reads"),
    (["--project", "p.json", "--csv", "./link.csv"], [("p.json", "{}"), ("link.csv", "->p.json")],
     "names the file that --project reads"),
    (["--record", "figure_1.png"], [], "names a figure file that --figures . writes"),
    (["--figures", "figs", "--svg", "--report", "figs/figure_2.svg"], [("figs/keep", "")], "names a figure file"),
    (["--project", "figure_1.png"], [("figure_1.png", "{}")], "names a figure file"),
]


class BadInputs(unittest.TestCase):
    def check(self, binary, args, fragment, status=1, present=()):
        """Runs in a fresh folder holding only `present`; the run must end with `status`, say
        `fragment` on stderr and leave the folder as it was."""
        with tempfile.TemporaryDirectory() as d:
            for name, content in present:
                os.makedirs(os.path.dirname(os.path.join(d, name)), exist_ok=True)
                if content.startswith("->"):
                    os.symlink(content[2:], os.path.join(d, name))
                else:
                    with open(os.path.join(d, name), "w") as f:
                        f.write(content)
            before = snapshot(d)
            p = subprocess.run([binary, *args], cwd=d, capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, status, (args, p.stderr))
            self.assertIn(fragment, p.stderr, args)
            self.assertEqual(snapshot(d), before, args)  # nothing written
            if status == 1 and "Critical" not in p.stderr:
                self.assertEqual(len(p.stderr.strip().splitlines()), 1, p.stderr)

    def test_calculations(self):
        for args, fragment in BAD_INPUTS + FAILED_RESULTS:
            with self.subTest(args=args):
                self.check(BINARY, args + ["--record", "r.json", "--csv", "w.csv"], fragment)

    def test_searches(self):
        for args, fragment in BAD_SEARCHES:
            with self.subTest(args=args):
                self.check(OPTIMIZE, args + ["--record", "r.json"], fragment)

    def test_outputs_that_clash_are_a_usage_error(self):
        for args, present, fragment in CLASHES:
            with self.subTest(args=args):
                self.check(BINARY, args, fragment, status=2, present=present)
        self.check(OPTIMIZE, ["--project", "p.json", "--record", "./p.json"], "names the file that --project reads",
                   status=2, present=[("p.json", "{}")])

    def test_every_output_or_none(self):
        tic = ["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1"]
        for args, fragment in (
                # A performance record holds the evaluated wall but no contour to write.
                (tic + ["--set", "Get_Cf_TIC=1", "--record", "r.json", "--report", "e.txt", "--csv", "w.csv"],
                 "no wall contour to write to w.csv"),
                # A contour run has no efficiency report.
                (tic + ["--record", "r.json", "--csv", "w.csv", "--report", "e.txt"], "no efficiency report"),
                # The last file cannot be written.
                (tic + ["--record", "r.json", "--csv", "missing/w.csv"], "the folder \"missing\" does not exist"),
                (tic + ["--record", "r.json", "--figures", "f.txt"], "it is not a folder"),
                # The figures are written with the other files or not at all: a figure that
                # cannot be written leaves no record either.
                (tic + ["--record", "r.json", "--figures", "figs"], "figure_1.png\": it is a folder")):
            with self.subTest(args=args):
                self.check(BINARY, args, fragment, present=[("f.txt", ""), ("figs/figure_1.png/keep", "")])


def snapshot(folder):
    """Every file and link below `folder` with its content or target."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            key = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[key] = "->" + os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    found[key] = f.read()
            else:
                found[key] = "folder"
    return found


if __name__ == "__main__":
    unittest.main()
