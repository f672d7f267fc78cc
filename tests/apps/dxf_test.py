#!/usr/bin/env python3
"""The wall drawings of the headless entry read back by an independent reader (ezdxf): the
plain polyline, the spline and the densified polyline of one TIC wall, with the axis and the
throat marker, audited and measured against the computed wall points."""
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

import ezdxf

BINARY = sys.argv.pop(1)
TIC = ["--set", "n_lines=20", "--set", "ideal=0", "--set", "TIC=1", "--no-figures"]


def xy(v):
    return (v.x, v.y)


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    s = 0.0 if length2 == 0 else min(1.0, max(0.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2))
    return math.hypot(p[0] - a[0] - s * dx, p[1] - a[1] - s * dy)


def distances_to_polyline(points, polyline):
    """The distance of each point from the polyline; both run along the wall in order."""
    result, start = [], 0
    for p in points:
        best, best_j = math.inf, start
        for j in range(max(0, start - 2), len(polyline) - 1):
            d = distance_to_segment(p, polyline[j], polyline[j + 1])
            if d < best:
                best, best_j = d, j
            elif polyline[j][0] > p[0] + 50.0:
                break  # the wall runs along x: segments this far on cannot be nearer
        result.append(best)
        start = best_j
    return result


class DxfForms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.docs = {}
        for form in ("polyline", "spline", "dense"):
            p = subprocess.run([BINARY, *TIC, "--record", "rec.json", "--dxf", form + ".dxf", "--dxf-wall", form,
                                "--dxf-axis", "--dxf-throat", "--chord-tolerance", "0.05"],
                               cwd=cls.tmp.name, capture_output=True, text=True, timeout=300)
            assert p.returncode == 0, p.stderr
            cls.docs[form] = ezdxf.readfile(os.path.join(cls.tmp.name, form + ".dxf"))
        with open(os.path.join(cls.tmp.name, "rec.json")) as f:
            record = json.load(f)
        cls.provenance = record["provenance"]
        cls.wall = list(zip(record["contour_x"], record["contour_y"]))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def entities(self, form):
        return {e.dxf.layer: e for e in self.docs[form].modelspace()}

    def test_every_drawing_audits_clean_with_its_layers_and_markers(self):
        throat = min(self.wall, key=lambda p: p[1])
        for form, doc in self.docs.items():
            with self.subTest(form=form):
                auditor = doc.audit()
                self.assertEqual([e.message for e in auditor.errors], [])
                self.assertEqual([f.message for f in auditor.fixes], [])
                for name in ("NOZZLE_CONTOUR", "AXIS", "THROAT"):
                    self.assertTrue(doc.layers.has_entry(name), name)
                self.assertNotEqual(doc.layers.get("AXIS").color, doc.layers.get("THROAT").color)
                self.assertEqual(doc.layers.get("AXIS").dxf.linetype, "CENTER")
                # A dash-dot pattern: codes 72, 73 and 40, then 49 and 74 for each of 4 elements.
                self.assertEqual(len(doc.linetypes.get("CENTER").pattern_tags.tags), 3 + 2 * 4)
                entities = self.entities(form)
                self.assertEqual(sorted(entities), ["AXIS", "NOZZLE_CONTOUR", "THROAT"])
                axis, marker = entities["AXIS"], entities["THROAT"]
                self.assertEqual((axis.dxf.start.y, axis.dxf.end.y), (0.0, 0.0))
                self.assertLess(axis.dxf.start.x, self.wall[0][0])
                self.assertGreater(axis.dxf.end.x, self.wall[-1][0])
                self.assertEqual(tuple(marker.dxf.start), (throat[0], 0.0, 0.0))
                self.assertEqual(tuple(marker.dxf.end), (throat[0], throat[1], 0.0))

    def test_each_drawing_opens_with_the_provenance_comment(self):
        # A 999 group is a comment: ezdxf read the files above past it, and it names the build
        # and the design input of the record written beside them.
        p = self.provenance
        line = f"Vantorel {p['version']}, commit {p['commit']}, input sha256 {p['input_sha256']}"
        for form in self.docs:
            with self.subTest(form=form), open(os.path.join(self.tmp.name, form + ".dxf")) as f:
                self.assertEqual([f.readline(), f.readline(), f.readline()], ["999\n", line + "\n", "0\n"])

    def test_polyline_is_the_computed_points(self):
        wall = self.entities("polyline")["NOZZLE_CONTOUR"]
        self.assertEqual(wall.dxftype(), "LWPOLYLINE")
        self.assertEqual([tuple(p) for p in wall.get_points("xy")], self.wall)

    def test_spline_passes_through_the_wall_points_without_overshoot(self):
        spline = self.entities("spline")["NOZZLE_CONTOUR"]
        self.assertEqual(spline.dxftype(), "SPLINE")
        self.assertEqual([(p[0], p[1]) for p in spline.fit_points], self.wall)
        curve = spline.construction_tool()
        # At the chord-length parameter of each wall point the curve is at that point.
        u, parameters = 0.0, []
        for i, p in enumerate(self.wall):
            if i:
                u += math.dist(p, self.wall[i - 1])
            parameters.append(u)
        deviations = [math.dist(xy(curve.point(t)), p) for t, p in zip(parameters, self.wall)]
        self.assertLessEqual(max(deviations), 1e-3)
        # Halfway between the points the curve stays on the smooth wall that the dense
        # polyline follows to 0.05 mm: no wiggle between the points.
        dense = [tuple(p) for p in self.entities("dense")["NOZZLE_CONTOUR"].get_points("xy")]
        middles = [xy(curve.point((a + b) / 2)) for a, b in zip(parameters, parameters[1:])]
        self.assertLessEqual(max(distances_to_polyline(middles, dense)), 0.05 + 1e-6)
        # ezdxf's own flattening of the curve passes every wall point.
        flat = [xy(v) for v in spline.flattening(0.001)]
        self.assertLessEqual(max(distances_to_polyline(self.wall, flat)), 1e-3)

    def test_dense_polyline_adds_vertices_on_the_wall(self):
        dense = [tuple(p) for p in self.entities("dense")["NOZZLE_CONTOUR"].get_points("xy")]
        self.assertGreater(len(dense), len(self.wall))
        # The computed points are vertices, in order.
        remaining = iter(dense)
        self.assertTrue(all(p in remaining for p in self.wall))
        # Every vertex lies on the spline of the same wall.
        flat = [xy(v) for v in self.entities("spline")["NOZZLE_CONTOUR"].flattening(0.0005)]
        self.assertLessEqual(max(distances_to_polyline(dense, flat)), 1e-3)
        # A coarser tolerance needs fewer vertices.
        p = subprocess.run([BINARY, *TIC, "--dxf", "coarse.dxf", "--dxf-wall", "dense", "--chord-tolerance", "1"],
                           cwd=self.tmp.name, capture_output=True, text=True, timeout=300)
        self.assertEqual(p.returncode, 0, p.stderr)
        coarse = ezdxf.readfile(os.path.join(self.tmp.name, "coarse.dxf")).modelspace()[0]
        self.assertLess(len(coarse), len(dense))
        self.assertGreaterEqual(len(coarse), len(self.wall))

    def test_bad_dxf_options_are_usage_errors(self):
        for args in (["--dxf", "w.dxf", "--dxf-wall", "bezier"], ["--dxf-axis"],
                     ["--dxf", "w.dxf", "--chord-tolerance", "-1"]):
            p = subprocess.run([BINARY, *args], cwd=self.tmp.name, capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, 2, args)
            self.assertFalse(os.path.exists(os.path.join(self.tmp.name, "w.dxf")))


if __name__ == "__main__":
    unittest.main()
