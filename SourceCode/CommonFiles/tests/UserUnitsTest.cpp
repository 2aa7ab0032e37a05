/*
 * Tests CUserUnits, the registry of user-defined units. They cover adding and finding entries
 * under the "* " name prefix, saving to and loading from an XML file grouped by quantity kind, and
 * refusing files that are missing, broken, too new or of another root. They also cover factors
 * that must survive a round trip through the units file and an order file. Each test gets a
 * fixture with a temporary folder, an empty registry and a recording notifier installed for the
 * test's lifetime, so message boxes can be counted.
 */
#include <gtest/gtest.h>

#include "CommonFilesTestSupport.h"
#include "FixedText.h"
#include "MediumNormValues.h"
#include "OrderDocument.h"
#include "RecordingNotifier.h"
#include "TestSupport.h"
#include "UserUnits.h"
#include "XmlFile.h"

namespace {

class UserUnits : public testing::Test
{
protected:
    CTestFolder m_folder;
    CRecordingNotifier m_notifier;
    // m_notifier is declared above this line, so it is constructed before the scope that installs
    // it and destroyed after it.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CUserUnits m_units;
};

} // namespace

TEST_F(UserUnits, AddFindsEqualEntriesAndRefusesEmptyOnes)
{
    // The first entry of an empty registry gets index 0, and each new distinct entry takes the
    // next index.
    const int first = m_units.AddUnit("m3/h", QuantityKind::VolumeFlow, 1000.0, 0.0, 0);
    EXPECT_EQ(first, 0);
    // Leading "*", tabs and spaces are not part of the name's identity, so both spellings match
    // entry 0 instead of adding one.
    EXPECT_EQ(m_units.AddUnit("* m3/h", QuantityKind::VolumeFlow, 1000.0, 0.0, 0), first);
    EXPECT_EQ(m_units.AddUnit("\t**  m3/h", QuantityKind::VolumeFlow, 1000.0, 0.0, 0), first);
    EXPECT_EQ(FixedTextBytes(m_units.GetAt(first).UnitName), "* m3/h");
    // Equality covers name, kind, factor, offset and flags. A change in flags or kind alone gives
    // a new entry.
    EXPECT_EQ(m_units.AddUnit("m3/h", QuantityKind::VolumeFlow, 1000.0, 0.0, 1), 1); // flags differ
    EXPECT_EQ(m_units.AddUnit("m3/h", QuantityKind::MassFlow, 1000.0, 0.0, 0), 2);   // kind differs
    EXPECT_EQ(m_units.FindUnit("*m3/h", QuantityKind::VolumeFlow, 1000.0, 0.0, 1), 1);
    // Factors are compared exactly, so 1000.000001 does not match the stored 1000.0.
    EXPECT_EQ(m_units.FindUnit("m3/h", QuantityKind::VolumeFlow, 1000.000001, 0.0, 0), -1);

    // A name that is empty or only the prefix is refused with -1.
    EXPECT_EQ(m_units.AddUnit("", QuantityKind::Pressure, 1.0, 0.0, 0), -1);
    EXPECT_EQ(m_units.AddUnit("* ", QuantityKind::Pressure, 1.0, 0.0, 0), -1);
    // A factor of 0 with an offset of 0 converts nothing and is refused. With offset 1 the next
    // line is accepted.
    EXPECT_EQ(m_units.AddUnit("psi", QuantityKind::Pressure, 0.0, 0.0, 0), -1);
    EXPECT_EQ(m_units.AddUnit("Kelvin+", QuantityKind::Temperature, 0.0, 1.0, 0), 3); // an offset alone will do
    EXPECT_EQ(m_units.GetCount(), 4);

    // The stored name is cut to 15 characters, prefix included.
    const int cut = m_units.AddUnit("Kubikmeter pro Stunde", QuantityKind::VolumeFlow, 1000.0, 0.0, 0);
    // The 21-character name keeps 13 characters behind the 2-character prefix: "* " + "Kubikmeter
    // pr" = 15.
    EXPECT_EQ(FixedTextBytes(m_units.GetAt(cut).UnitName), "* Kubikmeter pr");
    // A different name that cuts to the same 15 characters is equal to the stored one and returns
    // the same index.
    EXPECT_EQ(m_units.AddUnit("Kubikmeter pro Tag", QuantityKind::VolumeFlow, 1000.0, 0.0, 0), cut);

    // An index of count or -1 lies outside and yields a default entry: empty name, factor 0, kind
    // 0.
    const UserUnitEntry outside = m_units.GetAt(m_units.GetCount());
    EXPECT_EQ(FixedTextBytes(outside.UnitName), "");
    EXPECT_EQ(outside.ConversionFactor, 0.0);
    EXPECT_EQ(static_cast<int>(outside.Kind), 0);
    EXPECT_EQ(static_cast<int>(m_units.GetAt(-1).Kind), 0);
    m_units.RemoveAll();
    EXPECT_EQ(m_units.GetCount(), 0);
}

// Entries added as Viscosity, VolumeFlow, Temperature, Density come back as VolumeFlow,
// Temperature, Density, Viscosity.
TEST_F(UserUnits, SaveAndLoadKeepEveryEntryInKindOrder)
{
    m_units.AddUnit("cSt", QuantityKind::Viscosity, 1.0, 0.0, 1);
    m_units.AddUnit("m\xB3/h", QuantityKind::VolumeFlow, 1000.0, 0.0, 0);
    m_units.AddUnit("\xB0"
                    "F",
                    QuantityKind::Temperature, 0.555556, 255.372222, 0);
    m_units.AddUnit("tiny", QuantityKind::Density, 1e-9, 0.0, 0);
    ASSERT_TRUE(m_units.Save(m_folder.File("UserUnits.xml")));
    const QByteArray bytes = m_folder.Read("UserUnits.xml");
    EXPECT_TRUE(bytes.startsWith("<Ostrel32-Units Version=\"0.1\">"));
    // A kind without entries is still written, as an empty element.
    EXPECT_TRUE(bytes.contains("<MassFlow />"));
    // Factors and offsets that six decimals hold are written in "%f" form, and every attribute is
    // written even when it is zero.
    EXPECT_TRUE(bytes.contains("UnitName=\"* m\xB3/h\" ConversionFactor=\"1000.000000\" ConversionOffset=\"0.000000\" "
                               "ConversionFlags=\"0\""));
    EXPECT_LT(bytes.indexOf("VolumeFlow"), bytes.indexOf("Temperature"));
    EXPECT_LT(bytes.indexOf("Density"), bytes.indexOf("Viscosity"));

    CUserUnits loaded;
    ASSERT_TRUE(loaded.Load(m_folder.File("UserUnits.xml")));
    ASSERT_EQ(loaded.GetCount(), 4);
    // Read back in kind order.
    EXPECT_EQ(FixedTextBytes(loaded.GetAt(0).UnitName), "* m\xB3/h");
    EXPECT_EQ(loaded.GetAt(1).Kind, QuantityKind::Temperature);
    EXPECT_EQ(loaded.GetAt(1).ConversionOffset, 255.372222);
    // 1e-9 has no exact six-decimal form but still reads back equal, since the writer switches to
    // a longer form for such values.
    EXPECT_EQ(loaded.GetAt(2).ConversionFactor, 1e-9);
    EXPECT_EQ(loaded.GetAt(3).ConversionFlags, 1);
    // Every reloaded entry has an equal counterpart in the saved registry.
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(m_units.Find(loaded.GetAt(i)), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(UserUnits, LoadRefusalsAndTheLinkedDocument)
{
    m_units.AddUnit("bar g", QuantityKind::Pressure, 1.0, 1.013, 0);

    // Missing or broken: the format box, the registry as it was.
    EXPECT_FALSE(m_units.Load(m_folder.File("missing.xml")));
    m_folder.Write("broken.xml", "<Ostrel32-Units Version=\"0.1\">");
    EXPECT_FALSE(m_units.Load(m_folder.File("broken.xml")));
    ASSERT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_EQ(m_notifier.boxes[1].caption, "Fehler");
    EXPECT_EQ(m_units.GetCount(), 1);

    // Too new, or another root: no box, the registry empty.
    m_folder.Write("new.xml", "<Ostrel32-Units Version=\"0.2\"><Pressure><Unit UnitName=\"x\" ConversionFactor=\"1\"/>"
                              "</Pressure></Ostrel32-Units>");
    // A newer version or a foreign root fails without a box and leaves the registry empty.
    EXPECT_FALSE(m_units.Load(m_folder.File("new.xml")));
    EXPECT_EQ(m_units.GetCount(), 0);
    m_units.AddUnit("bar g", QuantityKind::Pressure, 1.0, 1.013, 0);
    m_folder.Write("other.xml", "<Units Version=\"0.1\"/>");
    EXPECT_FALSE(m_units.Load(m_folder.File("other.xml")));
    EXPECT_EQ(m_units.GetCount(), 0);
    EXPECT_EQ(m_notifier.boxes.size(), 2u);

    // Entries are taken as they stand (no refusal, no equality check); then the linked
    // document adds the units of its values.
    COrderDocument document = MakeSampleOrder();
    // The registry and the document are linked both ways before loading, so the load can add the
    // units the document's values use.
    m_units.Document = &document;
    document.UserUnits = &m_units;
    // Version 0.09 is accepted. Two equal entries with empty names are both kept. The factorless
    // unit in the second Pressure group does not appear, and the load still succeeds, so that
    // group is passed over: 2 file entries + 5 from the document.
    m_folder.Write("plain.xml",
                   "<Ostrel32-Units Version=\"0.09\"><Pressure><Unit UnitName=\"\" ConversionFactor=\"1\"/>"
                   "<Unit UnitName=\"\" ConversionFactor=\"1\"/></Pressure><Pressure>"
                   "<Unit UnitName=\"ignored\"/></Pressure></Ostrel32-Units>");
    ASSERT_TRUE(m_units.Load(m_folder.File("plain.xml")));
    ASSERT_EQ(m_units.GetCount(), 2 + 5);
    EXPECT_EQ(FixedTextBytes(m_units.GetAt(0).UnitName), "* ");
    EXPECT_EQ(m_units.GetAt(1).Kind, QuantityKind::Pressure);
}

TEST_F(UserUnits, TheShippedFileLoadsWithoutABox)
{
    // The units file in the binary folder loads as an empty registry and shows no box.
    ASSERT_TRUE(m_units.Load(QString::fromUtf8(OSR_BIN_DIR) + "/UserUnits.xml"));
    EXPECT_EQ(m_units.GetCount(), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

// A unit that converts nothing, or into no number, would go into orders that no reader takes
// back: the file is refused like a broken one and the registry stays as it was.
TEST_F(UserUnits, AFactorOfZeroOrNoNumberRefusesTheFile)
{
    m_units.AddUnit("bar g", QuantityKind::Pressure, 1.0, 1.013, 0);
    // Each case puts a unit whose factor is zero, missing or not finite, or whose offset is not
    // finite, behind a valid psi unit.
    const struct
    {
        const char* label;
        const char* attributes;
    } cases[] = {
        {"factor 0", "ConversionFactor=\"0\" ConversionOffset=\"1\""},
        {"no factor", "ConversionOffset=\"1\""},
        {"factor 1e999", "ConversionFactor=\"1e999\""},
        {"factor nan", "ConversionFactor=\"nan\""},
        {"factor -inf", "ConversionFactor=\"-inf\""},
        {"offset inf", "ConversionFactor=\"1\" ConversionOffset=\"inf\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The box list is cleared per case, so each case must show exactly one box.
        m_notifier.boxes.clear();
        m_folder.Write("units.xml", QByteArray("<Ostrel32-Units Version=\"0.1\"><Pressure><Unit UnitName=\"psi\" "
                                               "ConversionFactor=\"0.0689\"/><Unit UnitName=\"x\" ") +
                                        c.attributes + "/></Pressure></Ostrel32-Units>");
        EXPECT_FALSE(m_units.Load(m_folder.File("units.xml")));
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text,
                  "Die Datei konnte nicht geladen werden, da das Dateiformat ung\u00fcltig ist.");
        // Neither psi nor the bad unit is kept. The registry still holds only "bar g", so the file
        // is refused as a whole.
        ASSERT_EQ(m_units.GetCount(), 1);
        EXPECT_EQ(FixedTextBytes(m_units.GetAt(0).UnitName), "* bar g");
    }
}

// Factors six decimals cannot hold are written so that they read back as themselves: the
// order's standardised values and the unit list are the same after a save and a reopening.
TEST_F(UserUnits, AUnitOfAnyFactorReadsBackAsItselfInTheUnitsAndTheOrderFile)
{
    // None of these factors is exact in six decimals. Their norm values must still match bit for
    // bit after saving and reopening.
    for (const double factor : {1.0 / 24000.0, 1.5e-6, 1.0 / 3.0, 123456.7890123}) {
        SCOPED_TRACE(factor);
        CUserUnits units;
        COrderDocument original = MakeSampleOrder();
        original.UserUnits = &units;
        CalculationRecord& record = original.Calculations[0];
        PhysicalValue& flow = record.Flows[0].MaxFlow;
        flow.Value = 1000000.0;
        flow.UnitIndex = 0;
        CopyFixedText(flow.UnitName, "* ml/d");
        flow.ConversionFactor = factor;
        flow.ConversionOffset = 0.0;
        flow.ConversionFlags = 0;
        record.Flows[0].FlowType = 2;
        ComputeMediumNormValues(record.Media[0], record.Flows[0]);
        // Adds the flow's unit "* ml/d" to the linked registry, which is then saved beside the
        // order.
        original.RegisterUserUnits();
        const double normValue = flow.NormValue;
        ASSERT_TRUE(units.Save(m_folder.File("UserUnits.xml")));
        ASSERT_TRUE(original.SaveXml(m_folder.File("order.xml"), false));

        CUserUnits reopenedUnits;
        COrderDocument reopened;
        reopened.UserUnits = &reopenedUnits;
        // The reopened registry is linked before the units load and the order load.
        reopenedUnits.Document = &reopened;
        ASSERT_TRUE(reopenedUnits.Load(m_folder.File("UserUnits.xml")));
        ASSERT_TRUE(reopened.LoadXml(m_folder.File("order.xml")));
        const PhysicalValue& read = reopened.Calculations[0].Flows[0].MaxFlow;
        EXPECT_EQ(read.ConversionFactor, factor);
        EXPECT_EQ(read.NormValue, normValue);
        EXPECT_EQ(reopenedUnits.GetCount(), units.GetCount());
        int named = 0;
        for (const UserUnitEntry& entry : reopenedUnits.Entries)
            named += FixedTextBytes(entry.UnitName) == "* ml/d" ? 1 : 0;
        // The unit registered from the order and the one loaded from the file are the same entry,
        // so its name appears once.
        EXPECT_EQ(named, 1);
    }
    // Numbers "%f" holds keep that form.
    EXPECT_EQ(FormatXmlDouble(1000.0), "1000.000000");
    EXPECT_EQ(FormatXmlDouble(0.555556), "0.555556");
    EXPECT_EQ(FormatXmlDouble(-1.013), "-1.013000");
    // Values "%f" cannot hold are written with 17 significant digits. 1/24000 gives
    // "4.1666666666666665e-05", which parses back to the same double.
    EXPECT_EQ(FormatXmlDouble(1.0 / 24000.0), "4.1666666666666665e-05");
}
