#!/usr/bin/python3
"""Writes the propellant table the program reads (data/propellants.csv) and the held-out
states at the table's cell midpoints that its interpolation is tested against
(tests/data/propellant_midpoints.csv).

Run by hand from the repository root with Debian's interpreter and python3-rocketcea
(scripts/setup --cea installs it):

    /usr/bin/python3 tools/propellants/make_table.py

Every state is an equilibrium chamber at infinite contraction (cea_state.state). The grid
is logarithmic in chamber pressure (1 to 30 MPa) and uniform in O/F over each pair's
useful range, which brackets the ratios engines run at and stays clear of the mixtures CEA
cannot burn.
"""

import datetime
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cea_state  # noqa: E402

# Name shown, CEA oxidiser, CEA fuel, O/F range.
PAIRS = [
    ("LOX/LH2", "LOX", "LH2", 3.0, 8.0),
    ("LOX/RP-1", "LOX", "RP1", 1.8, 3.4),
    ("LOX/CH4", "LOX", "CH4", 2.4, 4.4),
    ("LOX/ethanol", "LOX", "Ethanol", 1.0, 2.2),
    ("N2O4/MMH", "N2O4", "MMH", 1.2, 3.0),
    ("N2O4/UDMH", "N2O4", "UDMH", 1.4, 3.4),
    ("N2O4/Aerozine-50", "N2O4", "A50", 1.2, 2.8),
    ("N2O/ethanol", "N2O", "Ethanol", 2.5, 6.5),
    ("H2O2(98%)/RP-1", "98_H2O2", "RP1", 5.0, 9.0),
]
PRESSURE_MIN, PRESSURE_MAX, PRESSURES = 1.0e6, 30.0e6, 16  # Pa
MIXTURES = 21

COLUMNS = ["T0_K", "molecular_weight", "gamma_chamber", "gamma_throat", "gamma_frozen", "viscosity_Pa_s",
           "cstar_m_s", "Isp_vac_sea_level_nozzle_s"]


def pressures():
    step = math.log(PRESSURE_MAX / PRESSURE_MIN) / (PRESSURES - 1)
    return [PRESSURE_MIN * math.exp(i * step) for i in range(PRESSURES)]


def mixtures(low, high):
    return [low + (high - low) * i / (MIXTURES - 1) for i in range(MIXTURES)]


def row(name, pressure, of, s):
    return ",".join([name, f"{pressure:.10g}", f"{of:.10g}"] + [f"{s[c]:.7g}" for c in COLUMNS])


def main():
    from rocketcea import _version
    from rocketcea.cea_obj import CEA_Obj

    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    today = datetime.date.today().isoformat()
    header = [
        "# Chamber states of propellant pairs, made by tools/propellants/make_table.py on " + today,
        "# with rocketcea " + _version.__version__ + " (NASA CEA): equilibrium combustion, infinite-area chamber,",
        "# propellants at CEA's default storage temperatures.",
        f"# Grid: {PRESSURES} chamber pressures from {PRESSURE_MIN:g} to {PRESSURE_MAX:g} Pa, equal steps in log p;"
        f" {MIXTURES} O/F per pair, equal steps.",
        "# Columns: T0 chamber temperature; molecular weight of the chamber gas [kg/kmol];",
        "# gamma_chamber, gamma_throat: equilibrium isentropic exponents there; gamma_frozen: cp/cv of the",
        "# chamber composition; viscosity of the chamber gas; c*; vacuum Isp of a nozzle expanded to 101325 Pa.",
    ]
    for name, ox, fuel, low, high in PAIRS:
        header.append(f"# pair {name}: oxidiser {ox}, fuel {fuel}, O/F {low!r} to {high!r}")
    columns = "pair,chamber_pressure_Pa,OF," + ",".join(COLUMNS)

    table, midpoints = [], []
    p = pressures()
    for name, ox, fuel, low, high in PAIRS:
        cea = CEA_Obj(oxName=ox, fuelName=fuel)
        m = mixtures(low, high)
        for pressure in p:
            for of in m:
                table.append(row(name, pressure, of, cea_state.state(cea, pressure, of)))
        for i in range(len(p) - 1):
            for j in range(len(m) - 1):
                pressure, of = math.sqrt(p[i] * p[i + 1]), 0.5 * (m[j] + m[j + 1])
                midpoints.append(row(name, pressure, of, cea_state.state(cea, pressure, of)))

    with open(os.path.join(root, "data", "propellants.csv"), "w") as f:
        f.write("\n".join(header + [columns] + table) + "\n")
    with open(os.path.join(root, "tests", "data", "propellant_midpoints.csv"), "w") as f:
        midpoint_header = ["# Held-out states at the cell midpoints of data/propellants.csv (geometric mean of",
                           "# the pressures, mean of the O/F), made with it by the same run."]
        f.write("\n".join(midpoint_header + header[:3] + [columns] + midpoints) + "\n")


if __name__ == "__main__":
    main()
