"""One chamber state of a propellant pair from NASA CEA (through rocketcea).

Used two ways: imported by make_table.py, which tabulates states for the program, and run by
the program itself for the "Exact (CEA)" option, with the request as JSON on stdin:

    {"oxidiser": "LOX", "fuel": "LH2", "chamber_pressure_Pa": 20600000.0, "OF": 6.0}

and the state (or {"error": "..."}) as JSON on stdout. Runs with Debian's /usr/bin/python3
and its python3-rocketcea package. Only the in-memory calls of rocketcea are used (its
full-output call writes into its own install folder).
"""

import json
import math
import os
import sys

PA_PER_PSI = 6894.757293168
K_PER_R = 1.0 / 1.8
M_PER_FT = 0.3048
PA_S_PER_MILLIPOISE = 1.0e-4
# The universal gas constant in CEA's printed heat-capacity unit, cal/(mol K).
R_CAL = 8.314462618 / 4.184


def state(cea, chamber_pressure_pa, of):
    """The chamber state for a CEA_Obj at a chamber pressure [Pa] and mixture ratio O/F.

    Equilibrium combustion at infinite contraction. Frozen gamma is that of the chamber
    composition: cp_frozen / (cp_frozen - R/M). Raises ValueError when CEA returns no state
    (it answers an impossible mixture with zeros instead of an error).
    """
    pc = chamber_pressure_pa / PA_PER_PSI
    t0 = cea.get_Tcomb(Pc=pc, MR=of) * K_PER_R
    mw, gamma_chamber = cea.get_Chamber_MolWt_gamma(Pc=pc, MR=of)
    _, gamma_throat = cea.get_Throat_MolWt_gamma(Pc=pc, MR=of)
    cp_frozen = cea.get_HeatCapacities(Pc=pc, MR=of, frozen=1)[0]
    viscosity = cea.get_Chamber_Transport(Pc=pc, MR=of)[1] * PA_S_PER_MILLIPOISE
    cstar = cea.get_Cstar(Pc=pc, MR=of) * M_PER_FT
    # Vacuum Isp of the nozzle that expands to one standard atmosphere.
    eps_sea_level = cea.get_eps_at_PcOvPe(Pc=pc, MR=of, PcOvPe=chamber_pressure_pa / 101325.0)
    isp_vac = cea.get_Isp(Pc=pc, MR=of, eps=eps_sea_level)
    gamma_frozen = cp_frozen / (cp_frozen - R_CAL / mw) if mw > 0 and cp_frozen > R_CAL / mw else 0.0
    s = {
        "T0_K": t0,
        "molecular_weight": mw,
        "gamma_chamber": gamma_chamber,
        "gamma_throat": gamma_throat,
        "gamma_frozen": gamma_frozen,
        "viscosity_Pa_s": viscosity,
        "cstar_m_s": cstar,
        "Isp_vac_sea_level_nozzle_s": isp_vac,
    }
    check(s)
    return s


# Physical bounds of every output: CEA's zeros (or a broken state) fall outside them.
BOUNDS = {
    "T0_K": (200.0, 6000.0),
    "molecular_weight": (2.0, 60.0),
    "gamma_chamber": (1.0, 1.7),
    "gamma_throat": (1.0, 1.7),
    "gamma_frozen": (1.0, 1.7),
    "viscosity_Pa_s": (1e-6, 1e-3),
    "cstar_m_s": (300.0, 4000.0),
    "Isp_vac_sea_level_nozzle_s": (50.0, 600.0),
}


def check(s):
    for key, (low, high) in BOUNDS.items():
        value = s[key]
        if not (isinstance(value, float) and math.isfinite(value) and low < value < high):
            raise ValueError(f"CEA gave {key} = {value!r}, outside ({low}, {high}): no state for these inputs")


def main():
    # rocketcea and CEA print to standard output; only the answer may go there.
    sys.stdout.flush()
    answer = os.fdopen(os.dup(1), "w")
    os.dup2(2, 1)
    sys.stdout = sys.stderr
    try:
        request = json.load(sys.stdin)
        oxidiser, fuel = str(request["oxidiser"]), str(request["fuel"])
        pressure, of = float(request["chamber_pressure_Pa"]), float(request["OF"])
        if not (math.isfinite(pressure) and pressure > 0 and math.isfinite(of) and of > 0):
            raise ValueError("chamber pressure and O/F must be positive numbers")
        try:
            from rocketcea.cea_obj import CEA_Obj
        except ImportError:
            raise ValueError("the Python package rocketcea is not installed (scripts/setup --cea installs it)")
        result = state(CEA_Obj(oxName=oxidiser, fuelName=fuel), pressure, of)
    except Exception as e:  # every failure is an answer the program shows
        result = {"error": str(e) or type(e).__name__}
    json.dump(result, answer)
    answer.write("\n")
    answer.close()


if __name__ == "__main__":
    main()
