#!/usr/bin/env python3
"""Writes the gas property tables of the sample substance database (SQL on stdout).

Density from the real-gas law rho = p*M/(Z*R*T) with Z = 1 + B(T)*p/(R*T), the second
virial coefficient B from the Pitzer/Tsonopoulos correlation of the critical data;
viscosity from Sutherland's law (pressure has no noticeable effect in this range).
Run it again after changing a constant and replace the gas tables in
Messstoffdatenbank_gases.sql with its output.
"""

import math

R = 8.314462618  # J/(mol K)

# name: molar mass g/mol, Tc K, pc bar, acentric factor, Sutherland mu0 mPa s at T0 K, C K,
# temperatures degC, pressures bar abs.
GASES = {
    "MDB_Luft": (28.96, 132.5, 37.7, 0.035, 0.01827, 291.15, 120.0,
                 [-20, 0, 20, 50, 100, 150, 200], [1, 2, 5, 10, 20, 50]),
    "MDB_Stickstoff": (28.013, 126.2, 33.98, 0.037, 0.01781, 300.55, 111.0,
                       [-20, 0, 20, 50, 100, 150, 200], [1, 2, 5, 10, 20, 50]),
    "MDB_Kohlendioxid": (44.01, 304.13, 73.77, 0.225, 0.01480, 293.15, 240.0,
                         [0, 20, 50, 100, 150, 200], [1, 2, 5, 10, 20]),
    "MDB_Methan": (16.043, 190.56, 45.99, 0.011, 0.01100, 293.15, 164.0,
                   [-20, 0, 20, 50, 100, 150, 200], [1, 2, 5, 10, 20, 50]),
}


def second_virial(t, tc, pc, omega):
    """B in m3/mol."""
    tr = t / tc
    b0 = 0.083 - 0.422 / tr ** 1.6
    b1 = 0.139 - 0.172 / tr ** 4.2
    return (b0 + omega * b1) * R * tc / (pc * 1e5)


def main():
    for table, (m, tc, pc, omega, mu0, t0, c, temps, pressures) in GASES.items():
        print(f"CREATE TABLE {table} (temp REAL, druck REAL, dichte REAL, viscos REAL, kom_faktor REAL);")
        rows = []
        for t_c in temps:
            t = t_c + 273.15
            mu = mu0 * (t0 + c) / (t + c) * (t / t0) ** 1.5
            for p_bar in pressures:
                p = p_bar * 1e5
                z = 1.0 + second_virial(t, tc, pc, omega) * p / (R * t)
                rho = p * m / 1000.0 / (z * R * t)
                rows.append(f"  ({t_c}, {p_bar}, {rho:.4f}, {mu:.5f}, {z:.4f})")
        print(f"INSERT INTO {table} (temp, druck, dichte, viscos, kom_faktor) VALUES")
        print(",\n".join(rows) + ";")
        print()


if __name__ == "__main__":
    main()
