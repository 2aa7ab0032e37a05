#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "DatabaseStrings.h"
#include "DeviceCascade.h"
#include "DeviceDatabase.h"
#include "FixedText.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "TestSupport.h"

namespace {

using Level = CDeviceCascade::Level;

// The sample device database: type 2 (metal tube, liquids) branches at the cone, the float,
// the float material and the indicator; type 3 (metal tube, gases) has gas variants only.
constexpr int kMetalTube = 2, kGasMetalTube = 3;

class DeviceCascadeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/ostrel"));
        RegisterDatabaseStrings();
        ASSERT_EQ(m_database.Open(), S_OK);
        m_document.New();
        CalculationRecord& conversion = m_document.Calculations[0];
        conversion.Flows[0].MaxFlow.UnitIndex = 2; // m³/h, as the substance page completes it
        conversion.Flows[0].FlowType = 2;
        m_cascade.Initialise();
    }
    // The program folder is the process's; the next test finds its own again.
    void TearDown() override { OverrideExecutablePathForTesting(QString()); }

    int IndexOf(int level, int id) const
    {
        const auto& list = m_cascade.Lists[level];
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (list[i].Id == id)
                return i;
        }
        ADD_FAILURE() << "id " << id << " not listed at level " << level;
        return -1;
    }
    // The ids of a list, sorted: the statement orders nothing.
    std::vector<int> Ids(int level) const
    {
        std::vector<int> ids;
        for (const DeviceListItem& item : m_cascade.Lists[level])
            ids.push_back(item.Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The page of a program that starts and then loads the order as it is now.
    std::unique_ptr<CDeviceCascade> ReopenedPage()
    {
        const DeviceSelection stored = m_document.Device;
        auto page = std::make_unique<CDeviceCascade>(m_document, m_database);
        page->Initialise();
        m_document.Device = stored;
        page->SetData();
        return page;
    }
    void ActivateType(int id)
    {
        for (int i = 0; i < static_cast<int>(m_cascade.Types.size()); ++i) {
            if (m_cascade.Types[i].Id == id)
                return m_cascade.ActivateType(i);
        }
        ADD_FAILURE() << "type " << id << " not listed";
    }
    void Choose(int level, int id) { m_cascade.Choose(level, IndexOf(level, id)); }
    // The cascade from the type to the transmitter through the metal tube's branches.
    void ChooseMetalTubeWithIndicator(int indicator)
    {
        ActivateType(kMetalTube);
        Choose(Level::Cone, 3);
        Choose(Level::Float, 21);
        Choose(Level::FloatMaterial, 1);
        Choose(Level::Indicator, indicator);
    }

    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CDeviceDatabase m_database;
    COrderDocument m_document;
    CDeviceCascade m_cascade{m_document, m_database};
};

} // namespace

TEST_F(DeviceCascadeTest, StartsWithTheTypesAndTheirPicturesAndTheAlphaRuTables)
{
    ASSERT_EQ(m_cascade.Types.size(), 5u);
    EXPECT_EQ(m_cascade.Types[0].Description, QString::fromUtf8("Glas-Schwebekörper-Durchflussmesser GA"));
    for (const DeviceListItem& type : m_cascade.Types) {
        SCOPED_TRACE(type.Id);
        // Type 3's picture has a container header before its bitmap.
        ASSERT_FALSE(type.Picture.isNull());
        EXPECT_EQ(type.Picture.size(), QSize(CDeviceCascade::kPictureWidth, CDeviceCascade::kPictureHeight));
    }
    EXPECT_EQ(m_cascade.AlphaRuTables,
              QStringList({"ARU_GA15_1", "ARU_GA15_2", "ARU_MA25_K1", "ARU_MA25_K2", "ARU_MG50", "ARU_SB80"}));
    EXPECT_EQ(m_cascade.UseStandardData, 1);
    EXPECT_FALSE(m_cascade.ExpertValuesEditable());
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(DeviceCascadeTest, AlphaRuTablesAreListedOnceWhateverTheCaseOfTheirNames)
{
    // The first device of a table names it again in small letters, after the others did.
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), folder.File("OSR32DB.mdb")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aru-case"));
        db.setDatabaseName(folder.File("OSR32DB.mdb"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("UPDATE OSR_DEVICE_DATA SET ARU_Table = lower(ARU_Table) WHERE Id = "
                               "(SELECT MAX(Id) FROM OSR_DEVICE_DATA WHERE ARU_Table = 'ARU_MA25_K1')"));
        ASSERT_EQ(query.numRowsAffected(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("aru-case"));
    m_database.Close();
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    ASSERT_EQ(m_database.Open(), S_OK);

    m_cascade.Initialise();
    EXPECT_EQ(m_cascade.AlphaRuTables,
              QStringList({"ARU_GA15_1", "ARU_GA15_2", "ARU_MA25_K1", "ARU_MA25_K2", "ARU_MG50", "ARU_SB80"}));
    m_database.Close();
}

TEST_F(DeviceCascadeTest, TheWholeCascadeChoosesTheVariantAndLoadsItsStandardData)
{
    ActivateType(kMetalTube);
    // A single cone size is chosen by itself; the cones are offered at once.
    EXPECT_EQ(m_document.Device.DeviceTypeId, kMetalTube);
    EXPECT_EQ(m_document.Device.ConeSize, 2);
    EXPECT_EQ(m_cascade.Selected[Level::ConeSize], 0);
    EXPECT_EQ(Ids(Level::Cone), (std::vector<int>{3, 4}));
    EXPECT_EQ(m_document.Device.ConeId, -1);

    Choose(Level::Cone, 3);
    EXPECT_EQ(Ids(Level::Float), (std::vector<int>{21, 22}));
    Choose(Level::Float, 21);
    EXPECT_EQ(Ids(Level::FloatMaterial), (std::vector<int>{1, 4}));
    Choose(Level::FloatMaterial, 1);
    EXPECT_EQ(Ids(Level::Indicator), (std::vector<int>{2, 3}));
    EXPECT_EQ(m_document.Device.DeviceDataId, 0);

    // The digital display comes with one transmitter only, which ends the cascade.
    Choose(Level::Indicator, 3);
    EXPECT_EQ(Ids(Level::Transmitter), (std::vector<int>{4}));
    EXPECT_EQ(m_document.Device.OutputSignalId, 4);
    EXPECT_EQ(m_document.Device.DeviceDataId, 201);
    EXPECT_EQ(m_document.Device.TenPercentScale, 1); // the database's -1 is kept as 1
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes[0].text.toStdString();

    // With the standard data on, the device's alpha-Ru table and float are taken.
    EXPECT_EQ(m_cascade.AlphaRuTables.value(m_cascade.AlphaRuSelection), "ARU_MA25_K1");
    EXPECT_EQ(FixedTextBytes(m_document.Device.AlphaRuTable), "ARU_MA25_K1");
    EXPECT_DOUBLE_EQ(m_document.Device.FloatDiameter, 23.5);
    EXPECT_DOUBLE_EQ(m_document.Device.FloatMass, 28.0);
    EXPECT_DOUBLE_EQ(m_document.Device.FloatDensity, 8.0);
    EXPECT_EQ(m_document.Device.UseStandardData, 1);

    // The other indicator: a transmitter of its own and a variant without the 10 % scale.
    Choose(Level::Indicator, 2);
    EXPECT_EQ(m_document.Device.OutputSignalId, 2);
    EXPECT_EQ(m_document.Device.DeviceDataId, 201);
    EXPECT_EQ(m_document.Device.TenPercentScale, 0);
}

TEST_F(DeviceCascadeTest, AChangedLevelResetsAndEmptiesEveryLevelBelow)
{
    ChooseMetalTubeWithIndicator(3);
    ASSERT_EQ(m_document.Device.DeviceDataId, 201);

    Choose(Level::Cone, 3); // the selected cone again runs the step again
    const DeviceSelection& device = m_document.Device;
    EXPECT_EQ(device.ConeId, 3);
    EXPECT_EQ(device.FloatId, -1);
    EXPECT_EQ(device.FloatMaterialId, -1);
    EXPECT_EQ(device.IndicatorId, -1);
    EXPECT_EQ(device.OutputSignalId, -1);
    EXPECT_EQ(device.DeviceDataId, 0);
    EXPECT_EQ(Ids(Level::Float), (std::vector<int>{21, 22}));
    EXPECT_EQ(m_cascade.Selected[Level::Float], -1);
    EXPECT_TRUE(m_cascade.Lists[Level::FloatMaterial].empty());
    EXPECT_TRUE(m_cascade.Lists[Level::Transmitter].empty());
}

TEST_F(DeviceCascadeTest, AGasOperatingMediumOffersOnlyGasVariants)
{
    m_document.Calculations[0].Media[0].Aggregate = AGGREGATE_GAS;
    ActivateType(kMetalTube); // liquids only
    EXPECT_TRUE(m_cascade.Lists[Level::ConeSize].empty());

    ActivateType(kGasMetalTube);
    EXPECT_EQ(m_document.Device.ConeSize, 3);
    EXPECT_EQ(m_document.Device.ConeId, 5);
    EXPECT_EQ(m_document.Device.FloatId, 31);
    EXPECT_EQ(Ids(Level::FloatMaterial), (std::vector<int>{1, 3}));
    Choose(Level::FloatMaterial, 3);
    EXPECT_EQ(m_document.Device.OutputSignalId, 3);
    EXPECT_EQ(m_document.Device.DeviceDataId, 301);
}

TEST_F(DeviceCascadeTest, UnitsTheTransmitterRefusesAreNamedPerMedium)
{
    CalculationRecord& conversion = m_document.Calculations[0];
    conversion.Media[0].Pressure.UnitIndex = 5;  // psi: not for the 0-20 mA transmitter
    conversion.Media[0].Viscosity.UnitIndex = 4; // cSt: neither
    ChooseMetalTubeWithIndicator(3);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(
        m_notifier.boxes[0].text,
        QString::fromUtf8("Sie haben im Betriebsmessstoff eine Einheit für 'Druck, Viskosität'\nausgewählt,die von "
                          "diesem Transmitter nicht unterstützt wird."));
    EXPECT_EQ(m_notifier.boxes[0].caption, "Warnung");
    EXPECT_EQ(m_document.Device.OutputSignalId, 4); // the choice stays

    // A reference medium that is not a standard medium is checked too.
    m_notifier.boxes.clear();
    conversion.Media[1].Aggregate = AGGREGATE_LIQUID;
    conversion.Media[1].Temperature.UnitIndex = 3; // F
    Choose(Level::Transmitter, 4);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.endsWith(
        QString::fromUtf8("\n\nSie haben im Referenzmessstoff eine Einheit für 'Temperatur'\nausgewählt,die von diesem "
                          "Transmitter nicht unterstützt wird.")));

    // A transmitter that accepts every unit, and an order without conversions, warn of nothing.
    m_notifier.boxes.clear();
    Choose(Level::Indicator, 2);
    EXPECT_TRUE(m_notifier.boxes.empty());
    m_document.Calculations.clear();
    m_document.CurrentCalculation = -1;
    EXPECT_TRUE(m_cascade.IsLiquid());
    EXPECT_TRUE(m_cascade.TransmitterUnitWarning().isEmpty());
}

TEST_F(DeviceCascadeTest, OwnFloatDataWhenTheStandardDataAreOff)
{
    ChooseMetalTubeWithIndicator(3);
    m_cascade.UseStandardData = 0;
    m_cascade.OnUseStandardData();
    EXPECT_TRUE(m_cascade.ExpertValuesEditable());
    m_cascade.FloatMass = 30.5;
    m_cascade.AlphaRuSelection = m_cascade.AlphaRuTables.indexOf("ARU_SB80");
    m_cascade.GetData();
    EXPECT_EQ(m_document.Device.UseStandardData, 0);
    EXPECT_DOUBLE_EQ(m_document.Device.FloatMass, 30.5);
    EXPECT_EQ(FixedTextBytes(m_document.Device.AlphaRuTable), "ARU_SB80");

    // Showing the order again keeps its own data although the device has standard data.
    const auto reopened = ReopenedPage();
    CDeviceCascade& page = *reopened;
    EXPECT_EQ(page.UseStandardData, 0);
    EXPECT_DOUBLE_EQ(page.FloatMass, 30.5);
    EXPECT_EQ(page.AlphaRuTables.value(page.AlphaRuSelection), "ARU_SB80");
    EXPECT_DOUBLE_EQ(m_document.Device.FloatMass, 30.5);
    for (int level = Level::ConeSize; level < Level::LevelCount; ++level)
        EXPECT_GE(page.Selected[level], 0) << level;

    // Switching the standard data on again takes the device's values.
    page.UseStandardData = 1;
    page.OnUseStandardData();
    EXPECT_DOUBLE_EQ(m_document.Device.FloatMass, 28.0);
    EXPECT_EQ(FixedTextBytes(m_document.Device.AlphaRuTable), "ARU_MA25_K1");
}

TEST_F(DeviceCascadeTest, AnOrderWithAVanishedFeatureSelectsTheLevelsBeforeIt)
{
    ChooseMetalTubeWithIndicator(3);
    m_document.Device.FloatId = 99; // no longer in the database
    const auto reopened = ReopenedPage();
    const CDeviceCascade& page = *reopened;
    EXPECT_GE(page.Selected[Level::ConeSize], 0);
    EXPECT_GE(page.Selected[Level::Cone], 0);
    EXPECT_FALSE(page.Lists[Level::Float].empty());
    EXPECT_EQ(page.Selected[Level::Float], -1);
    EXPECT_TRUE(page.Lists[Level::FloatMaterial].empty());
    EXPECT_EQ(m_document.Device.FloatId, 99);
    EXPECT_EQ(m_document.Device.DeviceDataId, 201); // no variant lookup ran
}

// One page shows order after order, and each gets its own user-defined data whatever state its
// device is in, never those the page showed for the order before; with the standard data a
// device that is not complete shows its device's.
TEST_F(DeviceCascadeTest, EachOrderShownKeepsItsOwnUserDefinedData)
{
    ChooseMetalTubeWithIndicator(3);
    m_cascade.UseStandardData = 0;
    m_cascade.OnUseStandardData();
    m_cascade.FloatDiameter = 40.0;
    m_cascade.FloatMass = 170.0;
    m_cascade.AlphaRuSelection = m_cascade.AlphaRuTables.indexOf("ARU_MG50");
    m_cascade.GetData();
    const DeviceSelection own = m_document.Device;

    DeviceSelection vanished = own; // a feature no longer in the database, a float of its own
    vanished.FloatId = 99;
    vanished.FloatDiameter = 12.0;
    CopyFixedText(vanished.AlphaRuTable, "ARU_SB80");
    DeviceSelection handedOver = own; // without indicator and transmitter, with the standard data
    handedOver.IndicatorId = handedOver.OutputSignalId = 0;
    handedOver.UseStandardData = 1;
    handedOver.FloatDiameter = handedOver.FloatMass = handedOver.FloatDensity = 0.0;
    CopyFixedText(handedOver.AlphaRuTable, "");
    COrderDocument fresh;
    fresh.New();
    const struct
    {
        const char* order;
        DeviceSelection device;
        int useStandardData;
        double diameter;
        double mass;
        const char* alphaRuTable;
    } orders[] = {
        {"own float data", own, 0, 40.0, 170.0, "ARU_MG50"},
        {"vanished feature", vanished, 0, 12.0, 170.0, "ARU_SB80"},
        {"own float data again", own, 0, 40.0, 170.0, "ARU_MG50"},
        {"handed over", handedOver, 1, 23.5, 28.0, "ARU_MA25_K1"},
        {"own float data once more", own, 0, 40.0, 170.0, "ARU_MG50"},
        {"new order", fresh.Device, 1, 0.0, 0.0, ""},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.order);
        m_document.Device = order.device;
        m_cascade.SetData();
        EXPECT_EQ(m_cascade.UseStandardData, order.useStandardData);
        EXPECT_EQ(m_cascade.ExpertValuesEditable(), order.useStandardData == 0);
        // What leaving the page stores.
        m_cascade.GetData();
        EXPECT_EQ(m_document.Device.UseStandardData, order.useStandardData);
        EXPECT_DOUBLE_EQ(m_document.Device.FloatDiameter, order.diameter);
        EXPECT_DOUBLE_EQ(m_document.Device.FloatMass, order.mass);
        EXPECT_EQ(FixedTextBytes(m_document.Device.AlphaRuTable), order.alphaRuTable);
        EXPECT_EQ(m_document.Device.IndicatorId, order.device.IndicatorId);
        EXPECT_EQ(m_document.Device.DeviceDataId, order.device.DeviceDataId);
    }
}

TEST_F(DeviceCascadeTest, TwoVariantsForOneCombinationWarnOnceAndKeepTheFirst)
{
    // A copy of the sample database with the digital-display variant twice.
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(OSR_BIN_DIR "/OSR32DB.mdb", folder.File("OSR32DB.mdb")));
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "variants");
        database.setDatabaseName(folder.File("OSR32DB.mdb"));
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(
            "INSERT INTO OSR_DEVICE_VARIANTS (TypeId, ConeSizeId, ConeId, FloatId, FloatMaterialId, "
            "IndicatorId, EosId, DeviceDataId, TenPercent, IsLiquid) VALUES (2, 2, 3, 21, 1, 3, 4, 202, 0, -1)"));
    }
    QSqlDatabase::removeDatabase("variants");
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    CDeviceDatabase database;
    ASSERT_EQ(database.Open(), S_OK);
    CDeviceCascade cascade(m_document, database);
    cascade.Initialise();
    for (int i = 0; i < static_cast<int>(cascade.Types.size()); ++i) {
        if (cascade.Types[i].Id == kMetalTube)
            cascade.ActivateType(i);
    }
    const auto choose = [&](int level, int id) {
        for (int i = 0; i < static_cast<int>(cascade.Lists[level].size()); ++i) {
            if (cascade.Lists[level][i].Id == id)
                return cascade.Choose(level, i);
        }
        ADD_FAILURE() << id;
    };
    choose(Level::Cone, 3);
    choose(Level::Float, 21);
    choose(Level::FloatMaterial, 1);
    choose(Level::Indicator, 3);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Es sind mehrere Geräte"));
    EXPECT_EQ(m_notifier.boxes[0].caption, "OSTREL: Warnung");
    EXPECT_EQ(m_document.Device.DeviceDataId, 201);
}

TEST(SyntheticDeviceDatabaseTest, TheDevicePageLeadsToADeviceOfTheGeneratedDatabase)
{
    // The generator's database in a program folder of its own, in place of the sample one.
    const QString path = QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE);
    OverrideExecutablePathForTesting(path.left(path.lastIndexOf('/') + 1) + "ostrel");
    RegisterDatabaseStrings();
    CRecordingNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    CDeviceDatabase database;
    ASSERT_EQ(database.Open(), S_OK);
    COrderDocument document;
    document.New();
    CDeviceCascade cascade(document, database);
    cascade.Initialise();
    ASSERT_FALSE(cascade.Types.empty());
    cascade.ActivateType(0);
    for (int level = 0; level < Level::LevelCount; ++level) {
        ASSERT_FALSE(cascade.Lists[level].empty()) << "level " << level;
        cascade.Choose(level, 0);
    }
    EXPECT_GT(document.Device.DeviceDataId, 0);
    for (const CRecordingNotifier::Box& box : notifier.boxes)
        ADD_FAILURE() << box.text.toStdString();
    OverrideExecutablePathForTesting({});
}
