#!/usr/bin/env python3
"""The headless entries load Qt and OpenCASCADE only when they draw or write a CAD model, and
load those modules only from their own folder (or the installed one): a missing or foreign
module is a clear error with exit status 1, a module elsewhere is never loaded.

Which libraries a process loads is read from the dynamic loader itself (LD_DEBUG=files)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HEADLESS, OPTIMIZE, RENDER_MODULE, CAD_MODULE, FOREIGN_MODULE, CMAKE, BUILD_DIR, SWEEP = sys.argv[1:9]
del sys.argv[1:9]

SMALL = ["--set", "n_lines=12"]
SMALL_SEARCH = [*SMALL, "--set", "optimization_depth=1", "--set", "optimization_resolution=2", "--no-progress"]
SMALL_STUDY = [*SMALL, "--vary", "Mach_exit=3:4:2", "--vary", "max_length_percent=80,100", "--no-progress"]
RENDER_NAME = os.path.basename(RENDER_MODULE)
CAD_NAME = os.path.basename(CAD_MODULE)


def run(program, args, cwd, env=None):
    return subprocess.run([program, *args], cwd=cwd, capture_output=True, text=True, timeout=120,
                          env={**os.environ, **(env or {})})


def loaded_files(program, args, cwd):
    """The exit status and the shared objects the process opened, by file name."""
    p = run(program, args, cwd, {"LD_DEBUG": "files"})
    names = set()
    for line in p.stderr.splitlines():
        if "file=" in line:
            names.add(os.path.basename(line.split("file=", 1)[1].split()[0]))
    return p, names


def qt_or_cad(names):
    return sorted(n for n in names if n.startswith(("libQt6", "libqcustomplot", "libTK")))


class LoadedLibraries(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_runs_without_drawing_load_neither_qt_nor_opencascade(self):
        for program, args in ((HEADLESS, ["--help"]), (HEADLESS, [*SMALL, "--no-figures", "--record", "r.json"]),
                              (HEADLESS, [*SMALL, "--no-figures", "--stl", "w.stl", "--dxf", "w.dxf"]),
                              (OPTIMIZE, ["--help"]), (OPTIMIZE, SMALL_SEARCH),
                              (SWEEP, [*SMALL_STUDY, "--output", "s.csv"])):
            with self.subTest(program=os.path.basename(program), args=args):
                p, names = loaded_files(program, args, self.dir)
                self.assertEqual(p.returncode, 0, p.stderr[-2000:])
                self.assertEqual(qt_or_cad(names), [])
                self.assertNotIn(RENDER_NAME, names)
                self.assertNotIn(CAD_NAME, names)

    def test_figures_and_cad_models_come_through_their_modules(self):
        # The same reading sees the libraries when a run does need them, so the check above
        # does not pass merely for want of output.
        for program, args, module, library in (
                (HEADLESS, [*SMALL, "--figures", "figs"], RENDER_NAME, "libQt6Widgets.so.6"),
                (HEADLESS, [*SMALL, "--no-figures", "--step", "w.step"], CAD_NAME, "libTKSTEP.so.7.6"),
                (OPTIMIZE, [*SMALL_SEARCH, "--figures", "opt"], RENDER_NAME, "libQt6Widgets.so.6"),
                (SWEEP, [*SMALL_STUDY, "--figures", "land"], RENDER_NAME, "libQt6Widgets.so.6")):
            with self.subTest(program=os.path.basename(program), args=args):
                p, names = loaded_files(program, args, self.dir)
                self.assertEqual(p.returncode, 0, p.stderr[-2000:])
                self.assertIn(module, names)
                self.assertIn(library.split(".so")[0], {n.split(".so")[0] for n in names})
                if module == CAD_NAME:
                    self.assertNotIn(RENDER_NAME, names)
        self.assertTrue(os.path.getsize(os.path.join(self.dir, "figs", "figure_1.png")) > 1000)
        self.assertTrue(os.path.getsize(os.path.join(self.dir, "opt", "search_history.png")) > 1000)
        with open(os.path.join(self.dir, "w.step")) as f:
            self.assertTrue(f.read().startswith("ISO-10303-21;"))


class ModuleLocation(unittest.TestCase):
    """Copies of the programs in folders of their own, with or without modules beside them."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.bin = os.path.join(self.dir, "bin")
        self.work = os.path.join(self.dir, "work")
        os.makedirs(self.bin)
        os.makedirs(self.work)
        for program in (HEADLESS, OPTIMIZE):
            shutil.copy2(program, self.bin)
        self.headless = os.path.join(self.bin, os.path.basename(HEADLESS))
        self.optimize = os.path.join(self.bin, os.path.basename(OPTIMIZE))

    def tearDown(self):
        self.tmp.cleanup()

    def check_refused(self, program, args, module_name, description, reason, env=None):
        p = run(program, args, self.work, env)
        expected = (f"{program}: cannot load the {description} " + os.path.join(self.bin, module_name) + ": ")
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertTrue(p.stderr.startswith(expected), p.stderr)
        self.assertIn(reason, p.stderr)
        self.assertEqual(p.stderr.count("\n"), 1, p.stderr)
        self.assertEqual(os.listdir(self.work), [], "a refused run writes nothing")

    def test_a_missing_module_is_a_clear_error_and_only_its_runs_need_it(self):
        missing = "No such file or directory"
        self.check_refused(self.headless, [*SMALL, "--figures", ".", "--record", "r.json"], RENDER_NAME,
                           "figure renderer", missing)
        self.check_refused(self.headless, [*SMALL, "--no-figures", "--iges", "w.igs"], CAD_NAME, "CAD exporter",
                           missing)
        self.check_refused(self.optimize, [*SMALL_SEARCH, "--figures", "."], RENDER_NAME, "figure renderer", missing)
        p = run(self.headless, [*SMALL, "--no-figures", "--record", "r.json"], self.work)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.work, "r.json")))

    def test_modules_elsewhere_are_never_loaded(self):
        # The real modules in the current folder and on the library search path, but not
        # beside the program.
        elsewhere = os.path.join(self.dir, "lib")
        os.makedirs(elsewhere)
        for module in (RENDER_MODULE, CAD_MODULE):
            shutil.copy2(module, elsewhere)
        env = {"LD_LIBRARY_PATH": elsewhere}
        for module in (RENDER_MODULE, CAD_MODULE):
            shutil.copy2(module, self.work)
        try:
            p = run(self.headless, [*SMALL, "--figures", "figs"], self.work, env)
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertIn("cannot load the figure renderer " + os.path.join(self.bin, RENDER_NAME), p.stderr)
            p = run(self.headless, [*SMALL, "--no-figures", "--step", "w.step"], self.work, env)
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertIn("cannot load the CAD exporter " + os.path.join(self.bin, CAD_NAME), p.stderr)
        finally:
            for module in (RENDER_MODULE, CAD_MODULE):
                os.remove(os.path.join(self.work, os.path.basename(module)))

    def test_a_module_of_another_build_is_refused_before_its_entry_runs(self):
        shutil.copy2(FOREIGN_MODULE, os.path.join(self.bin, RENDER_NAME))
        self.check_refused(self.headless, [*SMALL, "--figures", "."], RENDER_NAME, "figure renderer",
                           'its interface is "vantorel figure renderer 0"')

    def test_found_beside_the_program_a_symbolic_link_leads_to(self):
        for module in (RENDER_MODULE, CAD_MODULE):
            shutil.copy2(module, self.bin)
        link = os.path.join(self.work, "vh")
        os.symlink(self.headless, link)
        p = run(link, [*SMALL, "--figures", "figs", "--step", "w.step"], self.work)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.work, "figs", "figure_1.png")))
        self.assertTrue(os.path.exists(os.path.join(self.work, "w.step")))


class Installed(unittest.TestCase):
    def test_installed_programs_find_their_modules(self):
        with tempfile.TemporaryDirectory() as prefix:
            p = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], capture_output=True, text=True)
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
            headless = os.path.join(prefix, "bin", os.path.basename(HEADLESS))
            optimize = os.path.join(prefix, "bin", os.path.basename(OPTIMIZE))
            # Not beside the programs: in the installed library folder.
            self.assertFalse(os.path.exists(os.path.join(prefix, "bin", RENDER_NAME)))
            work = os.path.join(prefix, "work")
            os.makedirs(work)
            p = run(headless, [*SMALL, "--figures", "figs", "--iges", "w.igs"], work)
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertTrue(os.path.exists(os.path.join(work, "figs", "figure_1.png")))
            self.assertTrue(os.path.exists(os.path.join(work, "w.igs")))
            p = run(optimize, [*SMALL_SEARCH, "--figures", "opt"], work)
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertTrue(os.path.exists(os.path.join(work, "opt", "optimum_contour.png")))


if __name__ == "__main__":
    unittest.main()
