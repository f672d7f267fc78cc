#!/usr/bin/env python3
"""The headless entry's CAD exports end to end: the STEP and IGES files of the computed wall,
the solid wall with --thickness, the schema choice, refused options, and a standard output
that stays the stage lines alone."""
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = sys.argv.pop(1)
TIC = ["--set", "ideal=0", "--set", "TIC=1", "--set", "n_lines=16", "--no-figures"]


def run(args, cwd):
    return subprocess.run([BINARY, *args], cwd=cwd, capture_output=True, timeout=120)


class CadExports(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_step_and_iges_of_the_wall_leave_standard_output_alone(self):
        plain = run(TIC, self.dir)
        self.assertEqual(plain.returncode, 0, plain.stderr)
        p = run([*TIC, "--step", "wall.stp", "--iges", "wall.igs"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout, plain.stdout)
        step = self.read("wall.stp").decode("ascii")
        self.assertTrue(step.startswith("ISO-10303-21;"), step[:80])
        self.assertIn("Vantorel", step)
        self.assertIn("AUTOMOTIVE_DESIGN", step)
        self.assertNotIn("MANIFOLD_SOLID_BREP", step)
        lines = self.read("wall.igs").decode("ascii").splitlines()
        self.assertEqual(lines[0][72], "S")
        self.assertTrue(all(len(line) == 80 for line in lines))
        self.assertIn("Vantorel", "".join(line[:72] for line in lines if line[72] == "G"))

    def test_thickness_gives_a_solid_and_the_schema_option_ap242(self):
        p = run([*TIC, "--step", "solid.stp", "--thickness", "2", "--step-schema", "ap242"], self.dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        step = self.read("solid.stp").decode("ascii")
        self.assertIn("MANIFOLD_SOLID_BREP", step)
        self.assertIn("AP242_MANAGED_MODEL_BASED_3D_ENGINEERING", step)
        p = run([*TIC, "--step", "again.stp", "--thickness", "2", "--step-schema", "ap242"], self.dir)
        self.assertEqual(self.read("again.stp"), self.read("solid.stp"))

    def test_refused_options_write_nothing(self):
        for args in (["--step", "a.stp", "--thickness", "0"], ["--step", "a.stp", "--thickness", "-2"],
                     ["--step", "a.stp", "--thickness", "2mm"], ["--thickness", "2"],
                     ["--step", "a.stp", "--step-schema", "ap203"], ["--iges", "a.igs", "--step-schema", "ap242"],
                     ["--step", "same", "--iges", "same"]):
            p = run([*TIC, *args], self.dir)
            self.assertEqual(p.returncode, 2, args)
            self.assertEqual(p.stdout, b"", args)
        # The folded outer surface of a wall thicker than its throat curvature allows.
        p = run([*TIC, "--step", "a.stp", "--iges", "a.igs", "--thickness", "1e6"], self.dir)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn(b"thick", p.stderr)
        self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    unittest.main()
