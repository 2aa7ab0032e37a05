/*
 * Tests saving, loading and deleting orders through OsrProductionDb, each case running on SQLite
 * and on PostgreSQL. A case saves a sample order, counts its rows per table over the direct
 * connection, loads it into a new document and compares field by field. Other cases alter rows
 * with Exec as another program might, or rebuild a table, and check three things: a refused save
 * or load leaves both the stored order and the document unchanged, a box or trace-log entry names
 * the cause, and the connection keeps working.
 */
#include <QSqlQuery>
#include <cmath>
#include <limits>

#include "FixedText.h"
#include "MediumNormValues.h"
#include "OrderFields.h"
#include "ProductionDbFixture.h"
#include "ProductionDbTestSupport.h"
#include "RecordingNotifier.h"
#include "ReferenceFlow.h"
#include "ScopedTimeZone.h"
#include "UserUnits.h"

namespace {

using ProductionOrderTest = ProductionDbTest;

// The serial number has a blank, an apostrophe and a backslash, so the key text is checked in
// every table.
const char* const SERIAL = "SN 4711'A\\b";

struct TableRows
{
    const char* Table;
    int Rows;
};

// Loads the order of serialNo into a document that has a logged-in user.
COrderDocument Load(OsrProductionDb& db, const char* serialNo, bool* ok)
{
    // The user name and access level set here let tests see whether LoadOrder keeps them. ok is
    // always written, so it must not be null.
    COrderDocument document;
    CopyFixedText(document.UserName, "Meier");
    document.AccessLevel = ACCESS_ADMINISTRATOR;
    CopyFixedText(document.Header.SerialNo, serialNo);
    *ok = db.LoadOrder(&document);
    return document;
}

TEST_P(ProductionOrderTest, FullOrderRoundTrip)
{
    OpenDatabase();
    const COrderDocument order = MakeSampleOrder(SERIAL, 1, 2, 5);
    ASSERT_TRUE(m_db.SaveOrder(&order));

    // These counts are for 2 conversions of 5 points. Two media per conversion give 4
    // physical-data and 4 flow rows, 5 values per medium give 20 physical values, and 2 × 5 points
    // give 10 result values.
    const TableRows expected[] = {
        {"osr_orders", 1},
        {"osr_orders_device", 1},
        {"osr_orders_security", 1},
        {"osr_orders_revisions", 2},
        {"osr_orders_calculations", 2},
        {"osr_orders_physical_data", 4},
        {"osr_orders_physical_values", 20},
        {"osr_orders_flow_data", 4},
        {"osr_orders_result_data", 2},
        {"osr_orders_result_values", 10},
    };
    for (const TableRows& table : expected)
        EXPECT_EQ(CountRows(table.Table, SERIAL), table.Rows) << table.Table;
    QSqlQuery ids(m_direct.Database());
    // The value ids of this single stored order must run from 1 to 20.
    ASSERT_TRUE(ids.exec(R"(SELECT MIN("ValueId"), MAX("ValueId") FROM "osr_orders_physical_values")"));
    ASSERT_TRUE(ids.next());
    EXPECT_EQ(ids.value(0).toInt(), 1);
    EXPECT_EQ(ids.value(1).toInt(), 20);

    CUserUnits units;
    COrderDocument loaded;
    // The load places the user-defined units it finds into units.
    loaded.UserUnits = &units;
    CopyFixedText(loaded.UserName, "Meier");
    loaded.AccessLevel = ACCESS_EXPERT;
    CopyFixedText(loaded.Header.SerialNo, SERIAL);
    ASSERT_TRUE(m_db.LoadOrder(&loaded));
    EXPECT_EQ(StoredOrderDifference(order, loaded), "");
    EXPECT_EQ(std::string(FixedTextBytes(loaded.UserName)), "Meier");
    EXPECT_EQ(loaded.AccessLevel, ACCESS_EXPERT);
    // The first conversion's operating medium carries five user-defined units.
    EXPECT_EQ(units.GetCount(), 5);
    // FindUnit gives an index of 0 or more when a unit with that name, kind, factor, offset and
    // flags is present.
    EXPECT_GE(units.FindUnit("* gal/min", QuantityKind::MassFlow,
                             order.Calculations[0].Flows[0].MaxFlow.ConversionFactor,
                             order.Calculations[0].Flows[0].MaxFlow.ConversionOffset,
                             order.Calculations[0].Flows[0].MaxFlow.ConversionFlags),
              0);
    EXPECT_FALSE(LogText().contains("FAILED")) << LogText().toStdString();
}

// Gives every field of the list a value unlike its default and unlike the other fields'.
template <typename Record, std::size_t N>
void FillFields(Record& record, const OrderField<Record> (&fields)[N], int& seed)
{
    // The seed grows by one per field across all lists, so no two fields share a value. Boolean
    // fields all get 1.
    for (const OrderField<Record>& field : fields) {
        ++seed;
        switch (field.kind) {
        case OrderFieldKind::Text:
            field.SetText(record, "F" + std::to_string(seed) + "\xE4");
            break;
        case OrderFieldKind::Integer:
            record.*field.integer = 100 + seed;
            break;
        case OrderFieldKind::Boolean:
            record.*field.integer = 1;
            break;
        case OrderFieldKind::Double:
            record.*field.number = seed + 0.25;
            break;
        case OrderFieldKind::Value: {
            PhysicalValue& value = record.*field.value;
            value.Value = seed + 0.5;
            value.NormValue = seed + 0.75;
            value.UnitIndex = seed;
            value.ConversionFactor = 1.5;
            value.ConversionOffset = -0.125;
            value.ConversionFlags = 1;
            CopyFixedText(value.UnitName, "U" + std::to_string(seed));
            break;
        }
        }
    }
}

// The fields the store holds: the order file's (inFile) or the database's.
template <typename Record, std::size_t N>
void ExpectFields(const Record& expected, const Record& actual, const OrderField<Record> (&fields)[N], bool inFile)
{
    for (const OrderField<Record>& field : fields) {
        // A field is skipped when the store under test does not hold it: in file mode when
        // InFile() is false, in database mode when it has no column.
        if (inFile ? !field.InFile() : !field.column)
            continue;
        // A failing expectation shows the attribute or column name.
        SCOPED_TRACE(inFile ? field.attribute : field.column);
        switch (field.kind) {
        case OrderFieldKind::Text:
            EXPECT_EQ(field.TextBytes(actual), field.TextBytes(expected));
            break;
        case OrderFieldKind::Integer:
        case OrderFieldKind::Boolean:
            EXPECT_EQ(actual.*field.integer, expected.*field.integer);
            break;
        case OrderFieldKind::Double:
            EXPECT_EQ(actual.*field.number, expected.*field.number);
            break;
        case OrderFieldKind::Value: {
            const PhysicalValue& want = expected.*field.value;
            const PhysicalValue& got = actual.*field.value;
            EXPECT_EQ(got.Value, want.Value);
            EXPECT_EQ(got.NormValue, want.NormValue);
            EXPECT_EQ(got.UnitIndex, want.UnitIndex);
            EXPECT_EQ(got.ConversionFactor, want.ConversionFactor);
            EXPECT_EQ(got.ConversionOffset, want.ConversionOffset);
            EXPECT_EQ(got.ConversionFlags, want.ConversionFlags);
            EXPECT_EQ(std::string(FixedTextBytes(got.UnitName)), std::string(FixedTextBytes(want.UnitName)));
            break;
        }
        }
    }
}

void ExpectBoundFields(const COrderDocument& expected, const COrderDocument& actual, bool inFile)
{
    ExpectFields(expected.Header, actual.Header, kOrderHeaderFields, inFile);
    ExpectFields(expected.Device, actual.Device, kDeviceSelectionFields, inFile);
    ExpectFields(expected.Security, actual.Security, kSecurityOverrideFields, inFile);
    // The assert ends the function before got's conversions are indexed with a wrong count.
    ASSERT_EQ(actual.CalculationCount(), expected.CalculationCount());
    for (int c = 0; c < expected.CalculationCount(); ++c) {
        SCOPED_TRACE(c);
        const CalculationRecord& want = expected.Calculations[c];
        const CalculationRecord& got = actual.Calculations[c];
        ExpectFields(want, got, kCalculationHeadFields, inFile);
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            ExpectFields(want.Media[m], got.Media[m], kSubstanceFields, inFile);
            ExpectFields(want.Flows[m], got.Flows[m], kFlowFields, inFile);
        }
    }
}

TEST_P(ProductionOrderTest, EveryBoundFieldSurvivesTheOrderFileAndTheDatabase)
{
    OpenDatabase();
    COrderDocument order = MakeSampleOrder(SERIAL, 1, 2, 2);
    int seed = 0;
    FillFields(order.Header, kOrderHeaderFields, seed);
    FillFields(order.Device, kDeviceSelectionFields, seed);
    FillFields(order.Security, kSecurityOverrideFields, seed);
    for (CalculationRecord& record : order.Calculations) {
        FillFields(record, kCalculationHeadFields, seed);
        for (int m = 0; m < 2; ++m) {
            FillFields(record.Media[m], kSubstanceFields, seed);
            FillFields(record.Flows[m], kFlowFields, seed);
            // Both stores give the standardised values that follow from the values, units and
            // states.
            ComputeMediumNormValues(record.Media[m], record.Flows[m]);
        }
        // The reference keeps a flow type of its own only where it is one; its maximum flow is
        // the operating one in its unit, whatever was stored.
        record.Flows[1].FlowType = 2;
        // The reference flow is recomputed after FlowType is set to 2, so both stores receive the
        // same derived values.
        UpdateReferenceFlow(record);
    }

    const QString path = m_folder.File("fields.xml");
    // The same order goes through the XML file first and then the database, and each store is
    // checked only for its own fields.
    ASSERT_TRUE(order.SaveXml(path, false));
    COrderDocument fromFile;
    ASSERT_TRUE(fromFile.LoadXml(path));
    ExpectBoundFields(order, fromFile, true);

    ASSERT_TRUE(m_db.SaveOrder(&order));
    bool ok = false;
    const COrderDocument fromDatabase = Load(m_db, order.Header.SerialNo, &ok);
    ASSERT_TRUE(ok);
    ExpectBoundFields(order, fromDatabase, false);
}

// What is read back is the order that was saved, every number to the bit: a user unit of
// 1/24000 kg/h, a tiny density or factor, results and points of any digits. Dates keep whole
// seconds.
TEST_P(ProductionOrderTest, DoublesAreStoredAsTheyAreAndDatesToWholeSeconds)
{
    OpenDatabase();
    COrderDocument order = MakeSampleOrder(SERIAL, 2, 2, 3, 1);
    CalculationRecord& first = order.Calculations[0];
    PhysicalValue& maxFlow = first.Flows[0].MaxFlow;
    // 1000000 in a unit with factor 1/24000 gives a NormValue of 41666.67, which is checked
    // exactly after the reload.
    maxFlow.Value = 1000000.0;
    maxFlow.UnitIndex = 0;
    maxFlow.ConversionFactor = 1.0 / 24000.0;
    maxFlow.ConversionOffset = 0.0;
    maxFlow.ConversionFlags = 0;
    CopyFixedText(maxFlow.UnitName, "* ml/d");
    first.Flows[0].FlowType = MediumReference::MassFlow;
    PhysicalValue& density = first.Media[0].Density;
    density.Value = 0.0000899;
    density.UnitIndex = 27;
    density.ConversionFactor = 1.0;
    density.ConversionOffset = 0.0;
    first.Media[0].Viscosity.Value = 0.00001837;
    first.Media[1].Density.ConversionFactor = 1.5e-6;
    first.Media[1].CompressibilityFactor = 0.99823456;
    first.Results.Ruppel[0] = 0.12345678;
    first.Results.AlphaM[1] = 1.0 / 3.0;
    first.Results.FlowSubstance[1] = 41.591666666666669;
    first.Results.Delta[2] = 2.0 / 7.0;
    first.Results.OutputMa[0] = 4.0000001;
    order.Device.FloatMass = -1234567.8912345;
    order.Device.FloatDensity = 7.9312345678;
    order.Device.PressureDrop = 1e-9;
    // These 789 ms must be gone after the reload, because dates keep whole seconds.
    order.Revisions[0].Date.wMilliseconds = 789;
    // The standardised values are recomputed from the changed values, so the saved order is
    // consistent with its units.
    order.ComputeNormValues();
    ASSERT_TRUE(m_db.SaveOrder(&order));

    CUserUnits units;
    COrderDocument loaded;
    loaded.UserUnits = &units;
    CopyFixedText(loaded.Header.SerialNo, SERIAL);
    ASSERT_TRUE(m_db.LoadOrder(&loaded));
    EXPECT_EQ(StoredOrderDifference(order, loaded), "");
    EXPECT_EQ(loaded.Calculations[0].Flows[0].MaxFlow.ConversionFactor, 1.0 / 24000.0);
    EXPECT_EQ(loaded.Calculations[0].Flows[0].MaxFlow.NormValue, 1000000.0 / 24000.0);
    EXPECT_EQ(loaded.Calculations[0].Media[0].Density.Value, 0.0000899);
    EXPECT_EQ(loaded.Calculations[0].Media[1].Density.ConversionFactor, 1.5e-6);
    // The unit comes back as the one unit it was, not as a second of the same name.
    int named = 0;
    for (int i = 0; i < units.GetCount(); ++i)
        named += FixedTextBytes(units.GetAt(i).UnitName) == "* ml/d" ? 1 : 0;
    EXPECT_EQ(named, 1);
    EXPECT_GE(units.FindUnit("* ml/d", QuantityKind::MassFlow, 1.0 / 24000.0, 0.0, 0), 0);

    // Saved again from what was read, the rows stay what they were.
    ASSERT_TRUE(m_db.SaveOrder(&loaded));
    COrderDocument again;
    CopyFixedText(again.Header.SerialNo, SERIAL);
    ASSERT_TRUE(m_db.LoadOrder(&again));
    EXPECT_EQ(StoredOrderDifference(order, again), "");
    EXPECT_EQ(FormatSystemTime(again.Revisions[0].Date), FormatSystemTime(order.Revisions[0].Date));
    EXPECT_EQ(again.Revisions[0].Date.wMilliseconds, 0);
}

TEST_P(ProductionOrderTest, RevisionDatesKeepTheirFieldsInEveryTimeZone)
{
    // The hour the local clock skips and the hour it runs twice are stored and read back as
    // they stand.
    CScopedTimeZone zone(kZoneWithSummerTime);
    OpenDatabase();
    COrderDocument order = MakeSampleOrder(SERIAL, 1, 0, 0, 2);
    // The SYSTEMTIME fields are year, month, weekday, day, hour, minute, second and milliseconds.
    // Both dates are at 02:30:15 in the time zone set above.
    order.Revisions[0].Date = SYSTEMTIME{2026, 3, 0, 29, 2, 30, 15, 0};
    order.Revisions[1].Date = SYSTEMTIME{2026, 10, 0, 25, 2, 30, 15, 0};
    ASSERT_TRUE(m_db.SaveOrder(&order));
    bool ok = false;
    const COrderDocument loaded = Load(m_db, SERIAL, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(loaded.RevisionCount(), 2);
    EXPECT_EQ(FormatSystemTime(loaded.Revisions[0].Date), "2026-03-29 02:30:15");
    EXPECT_EQ(FormatSystemTime(loaded.Revisions[1].Date), "2026-10-25 02:30:15");
}

// A number that no reader of an order takes back is never stored: the save is refused with a
// box naming it and the stored order stays. A row another program left with NULL, NaN, an
// infinity or 1e999 in a number column is not loaded (the document stays); NULL in an integer
// or text column reads as 0 or empty.
TEST_P(ProductionOrderTest, NumbersThatAreNotFiniteAreNeitherStoredNorLoaded)
{
    OpenDatabase();
    CRecordingNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reference order is saved and loaded once to prove the starting state.
    const COrderDocument stored = MakeSampleOrder(SERIAL, 3, 1, 2, 0);
    ASSERT_TRUE(m_db.SaveOrder(&stored));
    bool ok = false;
    ASSERT_EQ(StoredOrderDifference(stored, Load(m_db, SERIAL, &ok)), "");

    const struct
    {
        const char* field; // as the box names it
        void (*spoil)(COrderDocument&, double);
        double number;
    } unstorable[] = {
        {"Reference / Ruppel", [](COrderDocument& o, double n) { o.Calculations[0].Results.Ruppel[1] = n; }, nan},
        {"Results / ResultData / Delta", [](COrderDocument& o, double n) { o.Calculations[0].Results.Delta[1] = n; },
         -inf},
        {"Substance / MaxFlow / NormValue",
         [](COrderDocument& o, double n) { o.Calculations[0].Flows[0].MaxFlow.NormValue = n; }, inf},
        {"Device / PressureDrop", [](COrderDocument& o, double n) { o.Device.PressureDrop = n; }, nan},
    };
    // Each case spoils its own copy. The save must fail with exactly one stop-icon box naming the
    // field, and the stored order must load unchanged.
    for (const auto& c : unstorable) {
        SCOPED_TRACE(c.field);
        COrderDocument order = stored;
        c.spoil(order, c.number);
        notifier.boxes.clear();
        EXPECT_FALSE(m_db.SaveOrder(&order));
        ASSERT_EQ(notifier.boxes.size(), 1u);
        EXPECT_TRUE(notifier.boxes[0].text.contains(QString::fromLatin1(c.field)))
            << qPrintable(notifier.boxes[0].text);
        // 0xF0 masks the icon bits of the box flags.
        EXPECT_EQ(notifier.boxes[0].flags & 0xF0, unsigned(MB_ICONSTOP));
        EXPECT_EQ(StoredOrderDifference(stored, Load(m_db, SERIAL, &ok)), "");
        EXPECT_TRUE(ok);
    }

    // NULLs in integer and text columns read as 0 and empty.
    Exec(R"(UPDATE "osr_orders_device" SET "ConeSizeId" = NULL, "AruTable" = NULL)");
    COrderDocument loaded = Load(m_db, SERIAL, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded.Device.ConeSize, 0);
    EXPECT_EQ(std::string(FixedTextBytes(loaded.Device.AlphaRuTable)), "");

    // The 1e999 case runs only on SQLite, since serverTakesIt is false for it.
    const bool sqlite = GetParam() == TestEngine::SQLite;
    const struct
    {
        const char* table;
        const char* column;
        const char* number;
        bool serverTakesIt;
    } unreadable[] = {
        {"osr_orders_device", "FloatMass", "NULL", true},
        {"osr_orders_device", "PressureDrop", "'NaN'", true},
        {"osr_orders_result_data", "RuppelReference", "NULL", true},
        {"osr_orders_result_values", "Delta", "'Infinity'", true},
        {"osr_orders_physical_values", "NormValue", "'-Infinity'", true},
        {"osr_orders_physical_data", "CompressibilityFactor", "'NaN'", true},
        {"osr_orders_physical_values", "StdConversionFactor", "1e999", false},
    };
    for (const auto& c : unreadable) {
        if (!c.serverTakesIt && !sqlite)
            continue;
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " + c.number);
        // The order is stored again before each update, replacing the row the previous case
        // spoiled.
        ASSERT_TRUE(m_db.SaveOrder(&stored));
        Exec(QString(R"(UPDATE "%1" SET "%2" = %3)").arg(c.table, c.column, c.number));
        // The document already holds another order, so any partial load would show up in the
        // Memory comparison.
        COrderDocument document = MakeSampleOrder("OTHER", 2, 2, 3);
        CopyFixedText(document.Header.SerialNo, SERIAL);
        const COrderDocument before = document;
        EXPECT_FALSE(m_db.LoadOrder(&document));
        EXPECT_EQ(OrderDifference(before, document, OrderStore::Memory), "");
        EXPECT_TRUE(LogText().contains("no number of an order")) << LogText().toStdString();
    }
}

// Rows another program left with a medium no medium can be (a gas's factor Z of 0, -300 °C
// read with a standardised flow of 0 or below 0) are not loaded: a box names the value and
// the document stays. No such order is stored.
TEST_P(ProductionOrderTest, AMediumNoMediumCanBeIsNeitherStoredNorLoaded)
{
    OpenDatabase();
    CRecordingNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    // Variant 1: the operating medium is a gas.
    const COrderDocument stored = MakeSampleOrder(SERIAL, 1, 1, 2, 1);
    // This checks the premise that variant 1's operating medium is a gas.
    ASSERT_EQ(stored.Calculations[0].Media[0].Aggregate, AGGREGATE_GAS);
    const QString conversion = GetFixedText(stored.Calculations[0].Name) + " / Substance / ";
    const struct
    {
        const char* what;
        const char* update;
        const char* field;
    } rows[] = {
        {"factor Z 0", R"(UPDATE "osr_orders_physical_data" SET "CompressibilityFactor" = 0 WHERE "SubstanceNo" = 0)",
         "CompressibilityFactor\" (0"},
        {"-300 degrees",
         R"(UPDATE "osr_orders_physical_values" SET "ValueValue" = -300, "StdConversionFactor" = 1,
            "StdConversionOffset" = 273.15 WHERE "ValueId" = (SELECT "TemperatureId" FROM "osr_orders_physical_data"
            WHERE "SubstanceNo" = 0))",
         "Temperature\" (-300"},
    };
    // Each row is saved fresh, spoiled by its update, and then loaded into a document holding
    // another order.
    for (const auto& c : rows) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_db.SaveOrder(&stored));
        Exec(c.update);
        COrderDocument document = MakeSampleOrder("OTHER", 2, 2, 3);
        CopyFixedText(document.Header.SerialNo, SERIAL);
        const COrderDocument before = document;
        notifier.boxes.clear();
        EXPECT_FALSE(m_db.LoadOrder(&document));
        EXPECT_EQ(OrderDifference(before, document, OrderStore::Memory), "");
        ASSERT_EQ(notifier.boxes.size(), 1u);
        // The box starts with the conversion name, "Substance" and the field, then the refused
        // value.
        EXPECT_TRUE(notifier.boxes[0].text.startsWith("Der Wert \"" + conversion + c.field))
            << qPrintable(notifier.boxes[0].text);
    }

    COrderDocument order = stored;
    CopyFixedText(order.Header.SerialNo, "NEW");
    // The standardised values are recomputed with Z at 0, so the zero factor is the only thing the
    // save can refuse.
    order.Calculations[0].Media[0].CompressibilityFactor = 0.0;
    ComputeMediumNormValues(order.Calculations[0].Media[0], order.Calculations[0].Flows[0]);
    notifier.boxes.clear();
    EXPECT_FALSE(m_db.SaveOrder(&order));
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_TRUE(notifier.boxes[0].text.startsWith("Der Wert \"" + conversion + "CompressibilityFactor"))
        << qPrintable(notifier.boxes[0].text);
    // The refused save left no row under NEW.
    EXPECT_EQ(CountRows("osr_orders", "NEW"), 0);
}

TEST_P(ProductionOrderTest, SmallOrdersStoreOnlyWhatTheyHave)
{
    OpenDatabase();
    const COrderDocument empty = MakeSampleOrder("EMPTY", 4, 0, 0, 0);
    ASSERT_TRUE(m_db.SaveOrder(&empty));
    int rows = 0;
    for (const ProductionTableDef& table : m_db.Schema())
        rows += CountRows(table.Name, "EMPTY");
    // An order without conversions, points or revisions writes 3 rows in total across the schema's
    // tables.
    EXPECT_EQ(rows, 3);
    bool ok = false;
    COrderDocument loaded = Load(m_db, "EMPTY", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(StoredOrderDifference(empty, loaded), "");
    EXPECT_EQ(loaded.CurrentCalculation, -1);

    const COrderDocument noPoints = MakeSampleOrder("NOPOINTS", 5, 1, 0, 1);
    ASSERT_TRUE(m_db.SaveOrder(&noPoints));
    // A conversion without points writes no result-value rows and loads with NumData 0 and empty
    // arrays.
    EXPECT_EQ(CountRows("osr_orders_result_values", "NOPOINTS"), 0);
    loaded = Load(m_db, "NOPOINTS", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(StoredOrderDifference(noPoints, loaded), "");
    EXPECT_EQ(loaded.Calculations[0].Results.NumData, 0);
    EXPECT_TRUE(loaded.Calculations[0].Results.FlowSubstance.empty());
}

TEST_P(ProductionOrderTest, SavingAgainReplacesTheStoredOrder)
{
    OpenDatabase();
    const COrderDocument bigger = MakeSampleOrder(SERIAL, 6, 3, 4, 3);
    const COrderDocument smaller = MakeSampleOrder(SERIAL, 7, 1, 2, 1);
    const COrderDocument neighbour = MakeSampleOrder("NEIGHBOUR", 8, 2, 2, 1);
    // The neighbour is stored first to show that replacing SERIAL's rows leaves other serial
    // numbers alone. The second save of the same order must not add rows.
    ASSERT_TRUE(m_db.SaveOrder(&neighbour));
    ASSERT_TRUE(m_db.SaveOrder(&bigger));
    ASSERT_TRUE(m_db.SaveOrder(&smaller));
    ASSERT_TRUE(m_db.SaveOrder(&smaller));

    EXPECT_EQ(CountRows("osr_orders_calculations", SERIAL), 1);
    // 1 conversion × 2 media × 5 values gives 10 physical values.
    EXPECT_EQ(CountRows("osr_orders_physical_values", SERIAL), 10);
    EXPECT_EQ(CountRows("osr_orders_result_values", SERIAL), 2);
    EXPECT_EQ(CountRows("osr_orders_revisions", SERIAL), 1);
    bool ok = false;
    EXPECT_EQ(StoredOrderDifference(smaller, Load(m_db, SERIAL, &ok)), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(StoredOrderDifference(neighbour, Load(m_db, "NEIGHBOUR", &ok)), "");
    EXPECT_TRUE(ok);
}

TEST_P(ProductionOrderTest, FailedSaveKeepsTheOldOrderWhole)
{
    OpenDatabase();
    // The fifth table refuses one conversion name: the save fails after rows went into
    // every other table.
    Exec(R"(DROP TABLE "osr_orders_calculations")");
    // The rebuilt table keeps the schema's columns but refuses the name 'Gift'. CheckStructure
    // must accept it before the save runs.
    Exec(R"(CREATE TABLE "osr_orders_calculations" ("SerialNo" CHAR(64) NOT NULL, "CalculationNo" INT NOT NULL,
            "CalculationName" CHAR(64) CHECK ("CalculationName" <> 'Gift'), "ProgramVersion" CHAR(16),
            "CoreVersion" CHAR(16), "DbVersion" CHAR(16), "SubstDbVersion" CHAR(16),
            PRIMARY KEY ("SerialNo", "CalculationNo")))");
    ASSERT_TRUE(m_db.CheckStructure());

    const COrderDocument old = MakeSampleOrder(SERIAL, 1, 2, 3);
    ASSERT_TRUE(m_db.SaveOrder(&old));
    COrderDocument poisoned = MakeSampleOrder(SERIAL, 2, 3, 6);
    // Only the third conversion triggers the CHECK, so rows of other tables went in first.
    CopyFixedText(poisoned.Calculations[2].Name, "Gift");
    EXPECT_FALSE(m_db.SaveOrder(&poisoned));
    EXPECT_TRUE(LogText().contains("Open FAILED 0x")) << LogText().toStdString();

    // These are the old order's counts: 2 conversions, 2 × 3 points = 6 result values, and 2 × 2 ×
    // 5 = 20 physical values.
    EXPECT_EQ(CountRows("osr_orders_calculations", SERIAL), 2);
    EXPECT_EQ(CountRows("osr_orders_result_values", SERIAL), 6);
    EXPECT_EQ(CountRows("osr_orders_physical_values", SERIAL), 20);
    bool ok = false;
    EXPECT_EQ(StoredOrderDifference(old, Load(m_db, SERIAL, &ok)), "");
    EXPECT_TRUE(ok);

    // A new serial number that fails leaves no rows at all.
    CopyFixedText(poisoned.Header.SerialNo, "NEW");
    EXPECT_FALSE(m_db.SaveOrder(&poisoned));
    for (const ProductionTableDef& table : m_db.Schema())
        EXPECT_EQ(CountRows(table.Name, "NEW"), 0) << table.Name.toStdString();
    // The connection goes on working after the failure.
    const COrderDocument next = MakeSampleOrder("NEXT", 3, 1, 1);
    EXPECT_TRUE(m_db.SaveOrder(&next));
}

TEST_P(ProductionOrderTest, FailedLoadLeavesTheDocumentAsItWas)
{
    OpenDatabase();
    const COrderDocument stored = MakeSampleOrder(SERIAL, 1, 1, 2);
    ASSERT_TRUE(m_db.SaveOrder(&stored));

    // "UNKNOWN" is not stored, so the load finds no row and the document keeps every field.
    COrderDocument document = MakeSampleOrder("UNKNOWN", 9, 2, 3);
    CopyFixedText(document.UserName, "Schulz");
    document.AccessLevel = ACCESS_EXPERT;
    const COrderDocument before = document;
    EXPECT_FALSE(m_db.LoadOrder(&document));
    EXPECT_EQ(OrderDifference(before, document, OrderStore::Memory), "");
    EXPECT_EQ(std::string(FixedTextBytes(document.UserName)), "Schulz");
    EXPECT_TRUE(LogText().contains("MoveNext FAILED 0x00040EC6")) << LogText().toStdString();

    // An order whose rows are incomplete fails part-way: still nothing changes.
    Exec(R"(DELETE FROM "osr_orders_physical_values" WHERE "ValueId" = 4)");
    CopyFixedText(document.Header.SerialNo, SERIAL);
    const COrderDocument partial = document;
    EXPECT_FALSE(m_db.LoadOrder(&document));
    EXPECT_EQ(OrderDifference(partial, document, OrderStore::Memory), "");
    EXPECT_TRUE(LogText().contains("GetPhysicalValue FAILED"));
}

TEST_P(ProductionOrderTest, EmptySerialNumberOrNoDocumentIsRefused)
{
    OpenDatabase();
    // Each of the three calls with an empty serial number logs "Empty SerialNo" once. Null
    // documents are refused as well, and no row is written.
    COrderDocument document = MakeSampleOrder("", 1, 1, 1);
    EXPECT_FALSE(m_db.SaveOrder(&document));
    EXPECT_FALSE(m_db.LoadOrder(&document));
    EXPECT_FALSE(m_db.DeleteOrder(&document));
    EXPECT_EQ(LogText().count("Empty SerialNo"), 3);
    EXPECT_FALSE(m_db.SaveOrder(nullptr));
    EXPECT_FALSE(m_db.LoadOrder(nullptr));
    EXPECT_FALSE(m_db.DeleteOrder(nullptr));
    EXPECT_EQ(CountRows("osr_orders"), 0);
}

// A number kept otherwise than typed would find or overwrite another order ("D " kept as "D").
TEST_P(ProductionOrderTest, SerialNumbersTheDatabaseWouldChangeAreRefused)
{
    OpenDatabase();
    const COrderDocument stored = MakeSampleOrder("D", 1, 1, 1);
    ASSERT_TRUE(m_db.SaveOrder(&stored));
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // 3 serial numbers × 3 calls gives 9 boxes; the first one quotes "D " with its blank.
    for (const char* serialNo : {"D ", " D", "D\t"}) {
        SCOPED_TRACE(serialNo);
        COrderDocument other = MakeSampleOrder(serialNo, 2, 2, 2);
        EXPECT_FALSE(m_db.SaveOrder(&other));
        EXPECT_FALSE(m_db.LoadOrder(&other));
        EXPECT_FALSE(m_db.DeleteOrder(&other));
    }
    ASSERT_EQ(notifier.boxes.size(), 9u);
    EXPECT_TRUE(notifier.boxes[0].text.contains("\"D \"")) << notifier.boxes[0].text.toStdString();
    EXPECT_EQ(CountRows("osr_orders"), 1);
    bool ok = false;
    EXPECT_EQ(StoredOrderDifference(stored, Load(m_db, "D", &ok)), "");
    EXPECT_TRUE(ok);
}

TEST_P(ProductionOrderTest, DeleteRemovesEveryRowOfTheSerialNumberOnly)
{
    OpenDatabase();
    const COrderDocument first = MakeSampleOrder(SERIAL, 1, 2, 3);
    const COrderDocument second = MakeSampleOrder("SECOND", 2, 1, 2);
    ASSERT_TRUE(m_db.SaveOrder(&first));
    ASSERT_TRUE(m_db.SaveOrder(&second));
    EXPECT_TRUE(m_db.DeleteOrder(&first));
    for (const ProductionTableDef& table : m_db.Schema())
        EXPECT_EQ(CountRows(table.Name, SERIAL), 0) << table.Name.toStdString();
    bool ok = false;
    EXPECT_EQ(StoredOrderDifference(second, Load(m_db, "SECOND", &ok)), "");
    EXPECT_TRUE(ok);
    // Deleting an order that has no rows still succeeds.
    EXPECT_TRUE(m_db.DeleteOrder(&first)) << "no rows to delete is no failure";
}

TEST_P(ProductionOrderTest, LoadFollowsTheStoredNumbers)
{
    OpenDatabase();
    const COrderDocument order = MakeSampleOrder(SERIAL, 1, 3, 4, 3);
    ASSERT_TRUE(m_db.SaveOrder(&order));
    // Another program numbered the conversions 0, 5, 9 and left gaps in the lists.
    for (const char* table : {"osr_orders_calculations", "osr_orders_physical_data", "osr_orders_flow_data",
                              "osr_orders_result_data", "osr_orders_result_values"}) {
        Exec(QString(R"(UPDATE "%1" SET "CalculationNo" = 9 WHERE "CalculationNo" = 2)").arg(table));
        Exec(QString(R"(UPDATE "%1" SET "CalculationNo" = 5 WHERE "CalculationNo" = 1)").arg(table));
    }
    // Result numbers become 100, 103, 106 and so on, and revision numbers 100, 110 and so on. The
    // load must follow the stored order of these numbers rather than expect them to be dense.
    Exec(R"(UPDATE "osr_orders_result_values" SET "ResultNo" = "ResultNo" * 3 + 100)");
    Exec(R"(UPDATE "osr_orders_revisions" SET "RevisionNo" = "RevisionNo" * 10 + 100)");
    bool ok = false;
    EXPECT_EQ(StoredOrderDifference(order, Load(m_db, SERIAL, &ok)), "");
    EXPECT_TRUE(ok);
}

TEST_P(ProductionOrderTest, LongTextsAreCutToTheirColumnsAndTrailingBlanksDropped)
{
    OpenDatabase();
    COrderDocument order = MakeSampleOrder(SERIAL, 1, 1, 1);
    // The text is 511 bytes; the 255-character column keeps only the 300 leading bytes' first 255.
    const std::string remarks = std::string(300, '\xE4') + std::string(211, 'x');
    CopyFixedText(order.Header.Remarks, remarks);
    // "* kg/Kubikmeter" plus the byte after it is 16 characters, so "xy" is cut from the
    // 16-character column.
    CopyFixedText(order.Calculations[0].Media[0].Density.UnitName, "* kg/Kubikmeter\xB3xy");
    ASSERT_TRUE(m_db.SaveOrder(&order));
    EXPECT_TRUE(LogText().contains("Text cut to 255 characters Field:Remarks Table:osr_orders"));
    EXPECT_TRUE(LogText().contains("Text cut to 16 characters Field:UnitName Table:osr_orders_physical_values"));

    bool ok = false;
    COrderDocument loaded = Load(m_db, SERIAL, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(FixedTextBytes(loaded.Header.Remarks)), std::string(255, '\xE4'));
    EXPECT_EQ(std::string(FixedTextBytes(loaded.Calculations[0].Media[0].Density.UnitName)), "* kg/Kubikmeter\xB3");

    // Trailing blanks in a stored text are dropped on load.
    Exec(R"(UPDATE "osr_orders" SET "Remarks" = 'mit Leerzeichen   ')");
    loaded = Load(m_db, SERIAL, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(FixedTextBytes(loaded.Header.Remarks)), "mit Leerzeichen");
}

// Every case runs once per engine, and EngineName gives each one its suffix.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionOrderTest, testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         EngineName);

} // namespace
