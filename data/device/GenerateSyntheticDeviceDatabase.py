#!/usr/bin/env python3
"""Writes a large synthetic device database for load tests and benchmarks.

Usage: GenerateSyntheticDeviceDatabase.py <schema.sql> <output file>
          [--devices N] [--families N] [--tables N]

Same tables as the sample database; values follow the sample's physics (alpha rising with
the float position, falling with the Ruppel number) with deterministic variation. The
programs open it like the sample database: the texts of types, pipe sizes, cones, floats
and float materials, one device variant per device, and the indicators and electric output
signals of the sample's lookup script (OSR32DB_lookups.sql beside the schema) are included.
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
# Device types: id, German and English text, limits (T_MinMin, T_MinMax, T_MaxMin, T_MaxMax
# in degrees Celsius, P_MaxMin, P_MaxMax in bar).
TYPES = [(1, "Glas-Schwebekörper-Durchflussmesser SG", "Glass tube variable-area flowmeter SG",
          (-20, -10, 80, 100, 6, 10)),
         (2, "Metall-Schwebekörper-Durchflussmesser SM", "Metal tube variable-area flowmeter SM",
          (-40, -25, 200, 300, 40, 64)),
         (3, "Metall-Schwebekörper-Durchflussmesser SN für Gase", "Metal tube variable-area flowmeter SN for gases",
          (-40, -25, 200, 300, 40, 64))]
PIPE_SIZES = [15, 25, 40, 50, 80, 100]
CONES = 19
VARIANT_ID_BASE = 1000


def family_type(family_index):
    # Every third family is one for gases (see the devices below): the type for gases.
    return (3, 1, 2)[family_index % 3]


def insert_texts(db, table, entries):
    """The German and English text of each (id, German, English) entry: Mas_<table> holds
    the texts, OSR_<table> their use per language."""
    texts, uses = [], []
    for entry_id, de, en in entries:
        for language, text in ((1, de), (2, en)):
            row = len(texts) + 1
            texts.append((row, text))
            uses.append((row, entry_id, row, language))
    db.executemany("INSERT INTO Mas_%s VALUES (?, ?)" % table, texts)
    db.executemany("INSERT INTO OSR_%s VALUES (?, ?, ?, ?)" % table, uses)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("schema")
    parser.add_argument("output")
    parser.add_argument("--devices", type=int, default=20000)
    parser.add_argument("--families", type=int, default=200)
    parser.add_argument("--tables", type=int, default=50)
    args = parser.parse_args()
    # Family numbers of one width, so that no family's mask is the beginning of another's.
    width = max(3, len(str(args.families)))

    def family_number(family_index):
        return "%0*d" % (width, family_index + 1)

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
                   [(type_id, *limits, None) for type_id, _, _, limits in TYPES])
    insert_texts(db, "Type", [(type_id, de, en) for type_id, de, en, _ in TYPES])
    insert_texts(db, "Pipesize", [(p + 1, "DN%d" % size, "DN%d" % size) for p, size in enumerate(PIPE_SIZES)])
    insert_texts(db, "Cone", [(c, "Messkonus K%02d" % c, "Metering cone K%02d" % c) for c in range(1, CONES + 1)])
    db.executemany("INSERT INTO OSR_DEVICE_FAMILIES VALUES (?, ?, ?, ?, ?)",
                   [(f + 1, "F%s*" % family_number(f), "", family_type(f), 10 * (f + 1)) for f in range(args.families)])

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
    float_count = args.families * floats_per_family
    insert_texts(db, "Float", [(f + 1, "Schwebekörper S%05d" % (f + 1), "Float S%05d" % (f + 1))
                               for f in range(float_count)])
    # The pipe size of a float follows its diameter class.
    db.executemany("INSERT INTO OSR_Pipesize_Float VALUES (?, ?, ?)",
                   [(f + 1, f + 1, (f // floats_per_family) % len(PIPE_SIZES) + 1) for f in range(float_count)])

    devices = []
    for d in range(args.devices):
        family = d % args.families
        float_id = family * floats_per_family + rng.randrange(floats_per_family) + 1
        material = MATERIALS[rng.randrange(len(MATERIALS))][0]
        liquid = -1 if family % 3 else 0
        standard = -1 if d % 50 == 0 else 0
        devices.append((d + 1, standard, liquid, family + 1, "F%s-%05d" % (family_number(family), d + 1),
                        rng.randrange(1, 20), 100.0 * (1 + d % 40) if standard else 0.0, float_id, material,
                        round(rng.uniform(10, 150), 1), table_names[rng.randrange(len(table_names))],
                        100.0, 100.0, 77.3, 85.0, 9.1, 10.0, 0.005, 5.0, d % 7 == 0))
    db.executemany("INSERT INTO OSR_DEVICE_DATA VALUES (%s)" % ", ".join("?" * 20), devices)
    # One variant per device, after the ids the lookup script uses for the sample's own.
    variants = []
    for device in devices:
        device_id, family, float_id, material = device[0], device[3], device[7], device[8]
        variants.append((VARIANT_ID_BASE + device_id, family_type(family - 1), (float_id - 1) // floats_per_family
                         % len(PIPE_SIZES) + 1, device[5], float_id, material, 0, 0, device_id, 0, device[2]))
    db.executemany("INSERT INTO OSR_DEVICE_VARIANTS VALUES (%s)" % ", ".join("?" * 11), variants)

    curve_rows = []
    for type_id, start in ((1, 0.008), (2, 0.035)):
        for delta in (0, 20, 50, 80, 110):
            curve_rows.append((len(curve_rows) + 1, type_id, delta, round(start * (1 - delta / 250), 5)))
    db.executemany("INSERT INTO OSR_TEMPERATURE_CORRECTION VALUES (?, ?, ?, ?)", curve_rows)
    db.execute("INSERT INTO OSR_REVISIONS VALUES ('synthetic', '2026-01-01')")
    db.commit()

    # Indicators, electric output signals and the type pictures, as in the sample database;
    # the variant that script adds names a sample device and goes again.
    lookups = os.path.join(os.path.dirname(os.path.abspath(args.schema)), "OSR32DB_lookups.sql")
    with open(lookups, encoding="utf-8") as script:
        db.executescript(script.read())
    db.execute("DELETE FROM OSR_DEVICE_VARIANTS WHERE ID < ?", (VARIANT_ID_BASE,))
    db.commit()
    db.close()
    os.replace(scratch, args.output)


if __name__ == "__main__":
    main()
