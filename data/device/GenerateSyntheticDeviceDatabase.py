#!/usr/bin/env python3
"""Writes a large synthetic device database for load tests and benchmarks.

Usage: GenerateSyntheticDeviceDatabase.py <schema.sql> <output file>
          [--devices N] [--families N] [--tables N]

Same tables as the sample database; values follow the sample's physics (alpha rising with
the float position, falling with the Ruppel number) with deterministic variation.
"""
import argparse
import os
import random
import sqlite3

RUPPEL = [0.001, 0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0]
RUPPEL_FACTOR = [1.0, 1.0, 1.0, 1.0, 0.93, 0.78, 0.55, 0.30]
DELTAS = [5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110]
MATERIALS = [(1, "Edelstahl 1.4404", "Stainless steel 1.4404", 8.0, 1),
             (2, "PTFE", "PTFE", 2.15, 2),
             (3, "Aluminium", "Aluminium", 2.7, 0)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("schema")
    parser.add_argument("output")
    parser.add_argument("--devices", type=int, default=20000)
    parser.add_argument("--families", type=int, default=200)
    parser.add_argument("--tables", type=int, default=50)
    args = parser.parse_args()

    scratch = args.output + ".building"
    if os.path.exists(scratch):
        os.remove(scratch)
    db = sqlite3.connect(scratch)
    with open(args.schema, encoding="utf-8") as schema:
        db.executescript(schema.read())
    rng = random.Random(4711)

    db.executemany("INSERT INTO Mas_Language VALUES (?, ?)", [(1, "DE"), (2, "EN")])
    for material_id, de, en, _, _ in MATERIALS:
        db.executemany("INSERT INTO Mas_FloatMaterial VALUES (?, ?)", [(2 * material_id - 1, de), (2 * material_id, en)])
        db.executemany("INSERT INTO OSR_FloatMaterial VALUES (?, ?, ?, ?)",
                       [(2 * material_id - 1, material_id, 2 * material_id - 1, 1),
                        (2 * material_id, material_id, 2 * material_id, 2)])
    db.executemany("INSERT INTO OSR_FloatMaterial_Extra_Data VALUES (?, ?)",
                   [(m[0], m[4]) for m in MATERIALS])

    # Alpha-Ru tables of cones from narrow to wide.
    columns = ", ".join('"%03d" REAL' % (i + 1) for i in range(len(RUPPEL)))
    names = ", ".join('"%03d"' % (i + 1) for i in range(len(RUPPEL)))
    table_names = []
    for t in range(args.tables):
        name = "ARU_SYN_%03d" % (t + 1)
        table_names.append(name)
        db.execute("INSERT INTO OSR_ARU_TABLES VALUES (?, ?)", (name, "Synthetic cone %d" % (t + 1)))
        db.execute("CREATE TABLE %s (Delta REAL, %s)" % (name, columns))
        slope = 0.003 + 0.025 * t / max(1, args.tables - 1)
        rows = [tuple([0.0] + RUPPEL)]
        for delta in DELTAS:
            base = 0.005 + slope * delta
            rows.append(tuple([float(delta)] + [round(base * f, 4) for f in RUPPEL_FACTOR]))
        db.executemany("INSERT INTO %s (Delta, %s) VALUES (%s)" % (name, names, ", ".join("?" * (len(RUPPEL) + 1))), rows)

    db.executemany("INSERT INTO OSR_Type_Extra_Data VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   [(1, -20, -10, 80, 100, 6, 10, None), (2, -40, -25, 200, 300, 40, 64, None)])
    db.executemany("INSERT INTO OSR_DEVICE_FAMILIES VALUES (?, ?, ?, ?, ?)",
                   [(f + 1, "F%03d*" % (f + 1), "", 1 + f % 3, 10 * (f + 1)) for f in range(args.families)])

    floats_per_family = 4
    float_rows, float_extra = [], []
    for f in range(args.families * floats_per_family):
        float_id = f + 1
        diameter = 14.5 + (f // floats_per_family) % 6 * 12.0
        mass = diameter ** 1.6 * (0.6 + 0.2 * (f % floats_per_family))
        float_extra.append((float_id, -1 if f % 2 else 0))
        for material_id, _, _, density, _ in MATERIALS:
            float_rows.append((len(float_rows) + 1, float_id, material_id, diameter,
                               round(mass * density / 8.0, 2), density))
    db.executemany("INSERT INTO OSR_FLOAT_DATA VALUES (?, ?, ?, ?, ?, ?)", float_rows)
    db.executemany("INSERT INTO OSR_Float_Extra_Data VALUES (?, ?)", float_extra)

    devices = []
    for d in range(args.devices):
        family = d % args.families
        float_id = family * floats_per_family + rng.randrange(floats_per_family) + 1
        material = MATERIALS[rng.randrange(len(MATERIALS))][0]
        liquid = -1 if family % 3 else 0
        standard = -1 if d % 50 == 0 else 0
        devices.append((d + 1, standard, liquid, family + 1, "F%03d-%05d" % (family + 1, d + 1),
                        rng.randrange(1, 20), 100.0 * (1 + d % 40) if standard else 0.0, float_id, material,
                        round(rng.uniform(10, 150), 1), table_names[rng.randrange(len(table_names))],
                        100.0, 100.0, 77.3, 85.0, 9.1, 10.0, 0.005, 5.0, d % 7 == 0))
    db.executemany("INSERT INTO OSR_DEVICE_DATA VALUES (%s)" % ", ".join("?" * 20), devices)

    curve_rows = []
    for type_id, start in ((1, 0.008), (2, 0.035)):
        for delta in (0, 20, 50, 80, 110):
            curve_rows.append((len(curve_rows) + 1, type_id, delta, round(start * (1 - delta / 250), 5)))
    db.executemany("INSERT INTO OSR_TEMPERATURE_CORRECTION VALUES (?, ?, ?, ?)", curve_rows)
    db.execute("INSERT INTO OSR_REVISIONS VALUES ('synthetic', '2026-01-01')")
    db.commit()
    db.close()
    os.replace(scratch, args.output)


if __name__ == "__main__":
    main()
