#!/usr/bin/python3
"""Vacuum specific impulse of a vantorel-sweep file over propellant_OF against NASA CEA
(rocketcea) at each row's own O/F and expansion ratio: shifting equilibrium and frozen from the
combustion chamber, and equilibrium at one fixed expansion ratio (the median row's).

    vantorel-sweep --propellant LOX/RP-1 --of 2.6 --set CC_P=20.6e6 --set Mach_exit=3.5 \\
        --set max_length_percent=80 --vary propellant_OF=2.0:3.2:13 --output of.csv
    tools/propellants/sweep_vs_cea.py of.csv LOX RP1 20.6e6

Prints one line per row and the O/F of the highest Isp of each column.
"""
import csv
import sys

from rocketcea.cea_obj import CEA_Obj

PA_PER_PSI = 6894.757


def main(path, oxidiser, fuel, chamber_pressure_pa):
    with open(path, newline="") as f:
        rows = [r for r in csv.reader(f) if r and not r[0].startswith("#")]
    header, rows = rows[0], rows[1:]
    col = {name: header.index(name) for name in ("propellant_OF", "expansion_ratio", "Isp_vac_s")}
    cea = CEA_Obj(oxName=oxidiser, fuelName=fuel)
    pc = chamber_pressure_pa / PA_PER_PSI
    fixed_eps = float(rows[len(rows) // 2][col["expansion_ratio"]])
    columns = ("program", "CEA equilibrium", "CEA frozen", f"CEA equilibrium at eps {fixed_eps:.2f}")
    print("O/F\teps\t" + "\t".join(columns))
    best = {}
    for r in rows:
        if r[col["Isp_vac_s"]] == "":
            continue  # a failed design
        of, eps = float(r[col["propellant_OF"]]), float(r[col["expansion_ratio"]])
        values = (float(r[col["Isp_vac_s"]]),
                  cea.get_Isp(Pc=pc, MR=of, eps=eps),
                  cea.getFrozen_IvacCstrTc(Pc=pc, MR=of, eps=eps, frozenAtThroat=0)[0],
                  cea.get_Isp(Pc=pc, MR=of, eps=fixed_eps))
        print(f"{of:g}\t{eps:.2f}\t" + "\t".join(f"{v:.2f}" for v in values))
        for name, v in zip(columns, values):
            if name not in best or v > best[name][1]:
                best[name] = (of, v)
    for name in columns:
        print(f"highest Isp_vac, {name}: {best[name][1]:.2f} s at O/F {best[name][0]:g}")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]))
