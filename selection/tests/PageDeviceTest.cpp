// The device-family page as a person uses it: the sample families with their pictures, the
// buttons, the float-material filter, the check on leaving and the information pages.

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <set>

#include "DeviceDatabase.h"
#include "FamilyFilter.h"
#include "SelectionPageDevice.h"
#include "SelectionPageFixture.h"
#include "TestSupport.h"

namespace {

class PageDeviceTest : public CSelectionPageFixture
{
protected:
    void Show()
    {
        m_page = ShowPage<CPageDevice>([](QWidget* host) { return new CPageDevice(nullptr, host); });
        m_list = m_page->FamilyList();
    }

    QListWidgetItem* Family(int familyId) const
    {
        for (int row = 0; row < m_list->count(); ++row) {
            if (m_list->item(row)->data(Qt::UserRole).toInt() == familyId)
                return m_list->item(row);
        }
        ADD_FAILURE() << "no family " << familyId;
        return nullptr;
    }
    std::set<int> Selected() const
    {
        std::set<int> ids;
        for (const QListWidgetItem* item : m_list->selectedItems())
            ids.insert(item->data(Qt::UserRole).toInt());
        return ids;
    }
    void Click(int familyId, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QListWidgetItem* item = Family(familyId);
        m_list->scrollToItem(item);
        QTest::mouseClick(m_list->viewport(), button, modifiers, m_list->visualItemRect(item).center());
    }
    void ClickButton(int id) { QTest::mouseClick(qobject_cast<QPushButton*>(m_page->Control(id)), Qt::LeftButton); }
    // Chooses a material with the keyboard, as a person moves through the closed list.
    void ChooseMaterial(const QString& name)
    {
        auto* combo = qobject_cast<QComboBox*>(m_page->Control(CPageDevice::IDC_FLOAT_MATERIAL));
        const int target = combo->findText(name);
        ASSERT_GE(target, 0) << name.toStdString();
        combo->setFocus();
        while (combo->currentIndex() < target)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > target)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    LRESULT Leave() { return SendWindowMessage(m_page, WM_PAGE_GETDATA); }

    CPageDevice* m_page = nullptr;
    CHtmlTipListCtrl* m_list = nullptr;
};

const std::set<int> kAllFamilies = {1, 2, 3, 4, 5, 6, 7};

TEST_F(PageDeviceTest, ListsEveryFamilyWithItsPictureAndTheMaterials)
{
    Show();
    ASSERT_EQ(m_list->count(), 7);
    EXPECT_EQ(Family(2)->text(), "MA25 Metallmessrohr");
    EXPECT_TRUE(m_notifier.boxes.empty());
    for (int id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        const QList<QSize> sizes = Family(id)->icon().availableSizes();
        ASSERT_FALSE(sizes.isEmpty());
        EXPECT_EQ(sizes[0], QSize(123, 222));
        EXPECT_TRUE(Family(id)->data(Qt::UserRole + 1).toBool());
    }

    auto* combo = qobject_cast<QComboBox*>(m_page->Control(CPageDevice::IDC_FLOAT_MATERIAL));
    QStringList materials;
    for (int index = 0; index < combo->count(); ++index)
        materials << combo->itemText(index);
    EXPECT_EQ(materials, (QStringList{"Alle", "Edelstahl 1.4404", "PTFE", "Aluminium", "Hastelloy C22"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    // "Alle" at the start selects every family.
    EXPECT_EQ(Selected(), kAllFamilies);
    SaveScreenshot("dunmere-families");
}

TEST_F(PageDeviceTest, APictureThatIsNoBitmapGivesOneBoxAndAnEmptyPlace)
{
    // A copy of the selection database whose lab family holds a PNG behind an object header.
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), folder.File("Dunmere.mdb")));
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "no-bitmap");
        database.setDatabaseName(folder.File("Dunmere.mdb"));
        ASSERT_TRUE(database.open());
        QSqlQuery update(database);
        update.prepare("UPDATE DeviceFamilies SET Picture = ? WHERE Id = 7");
        update.addBindValue(QByteArray("OLE-HEADER-0123") + QByteArray::fromHex("89504E470D0A1A0A0000000D49484452"));
        ASSERT_TRUE(update.exec());
    }
    QSqlDatabase::removeDatabase("no-bitmap");
    g_dnmDb.Close();
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    ASSERT_TRUE(SUCCEEDED(g_dnmDb.Open(QString())));

    Show();
    ASSERT_EQ(m_list->count(), 7);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Die Graphik für das Gerät konnte nicht geladen werden!\n"
                                        "GA15 Labor;MA25 Labor/MT25 Labor");
    EXPECT_EQ(m_notifier.boxes[0].caption, "Fehler");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONWARNING));
    // The family keeps an empty place of the pictures' size.
    const QList<QSize> sizes = Family(7)->icon().availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes[0], QSize(123, 222));
    EXPECT_FALSE(Family(7)->data(Qt::UserRole + 1).toBool());
    EXPECT_TRUE(Family(6)->data(Qt::UserRole + 1).toBool());
}

// An update program installs a device database by a rename while the program runs (a material
// renamed, revision 2027.1): the page shown again lists the new file's materials, keeps the
// one chosen, and checks the choice against the new file.
TEST_F(PageDeviceTest, TheMaterialsFollowTheDeviceDatabaseInstalledMeanwhile)
{
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), folder.File("OSR32DB.mdb")));
    g_osrDb.Close();
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    ASSERT_EQ(g_osrDb.Open(), S_OK);
    Show();
    ChooseMaterial("PTFE");

    ASSERT_EQ(InstallChangedCopy(folder.File("OSR32DB.mdb"),
                                 "UPDATE Mas_FloatMaterial SET Description = 'PTFE (Teflon)' WHERE ID = 3; INSERT INTO "
                                 "OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', '2027-01-15');"),
              QString());
    SendWindowMessage(m_page, WM_PAGE_SETDATA);
    auto* combo = qobject_cast<QComboBox*>(m_page->Control(CPageDevice::IDC_FLOAT_MATERIAL));
    QStringList materials;
    for (int index = 0; index < combo->count(); ++index)
        materials << combo->itemText(index);
    EXPECT_EQ(materials, (QStringList{"Alle", "Edelstahl 1.4404", "PTFE (Teflon)", "Aluminium", "Hastelloy C22"}));
    EXPECT_EQ(combo->currentText(), "PTFE (Teflon)");
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(g_candidateFloatMaterial, 2);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

// An update program installs the selection database by a rename while the wizard is open (a
// family renamed, one added): the page shown again, and each button, reads the new file's
// families, and the families chosen stay chosen. A chosen family the next file no longer holds
// is named in a box, never dropped unseen.
TEST_F(PageDeviceTest, TheFamiliesFollowTheSelectionDatabaseInstalledMeanwhile)
{
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), folder.File("Dunmere.mdb")));
    g_dnmDb.Close();
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    ASSERT_TRUE(SUCCEEDED(g_dnmDb.Open(QString())));
    Show();
    Click(3);
    Click(5, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (std::set<int>{3, 5}));

    ASSERT_EQ(InstallChangedCopy(folder.File("Dunmere.mdb"),
                                 "UPDATE DeviceFamilies SET de_name = 'MG50 für Gase 2027' WHERE Id = 3; INSERT INTO "
                                 "DeviceFamilies (Id, VNumberMask, Picture, EL_output, en_name, en_desc, de_name, "
                                 "de_desc) SELECT 8, 'GA16*', Picture, 0, 'GA16 glass tube', en_desc, 'GA16 "
                                 "Glasmessrohr', de_desc FROM DeviceFamilies WHERE Id = 1;"),
              QString());
    SendWindowMessage(m_page, WM_PAGE_SETDATA);
    ASSERT_EQ(m_list->count(), 8);
    EXPECT_EQ(Family(3)->text(), "MG50 für Gase 2027");
    EXPECT_EQ(Family(8)->text(), "GA16 Glasmessrohr");
    EXPECT_EQ(Selected(), (std::set<int>{3, 5}));
    EXPECT_TRUE(m_notifier.boxes.empty());
    SaveScreenshot("dunmere-families-installed-meanwhile");

    // The electrical output of the new file's family 5 is switched off: the button reads it.
    ASSERT_EQ(InstallChangedCopy(folder.File("Dunmere.mdb"), "UPDATE DeviceFamilies SET EL_output = 0 WHERE Id = 5;"),
              QString());
    ClickButton(CPageDevice::IDC_ELECTRICAL_OUTPUT);
    EXPECT_EQ(Selected(), (std::set<int>{2, 3, 4, 6}));
    Click(3);
    Click(5, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (std::set<int>{3, 5}));

    ASSERT_EQ(InstallChangedCopy(folder.File("Dunmere.mdb"), "DELETE FROM DeviceFamilies WHERE Id = 5;"), QString());
    EXPECT_EQ(Leave(), 1);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Die Datenbank enthält keine Informationen!\nSB80 Bypass");
    EXPECT_EQ(m_notifier.boxes[0].caption, "Achtung");
    EXPECT_EQ(m_list->count(), 7);
    EXPECT_EQ(Selected(), std::set<int>{3});
    m_notifier.boxes.clear();
    EXPECT_EQ(Leave(), 0);
    ASSERT_EQ(g_candidateFamilies.size(), 1u);
    EXPECT_EQ(g_candidateFamilies[0].Names, "MG50 für Gase 2027");
    EXPECT_TRUE(m_notifier.boxes.empty());

    // A wizard made anew after the next update lists that file's families.
    ASSERT_EQ(InstallChangedCopy(folder.File("Dunmere.mdb"), "DELETE FROM DeviceFamilies WHERE Id = 8;"), QString());
    Show();
    EXPECT_EQ(m_list->count(), 6);
}

TEST_F(PageDeviceTest, ButtonsAndMaterialsSelectTheirFamilies)
{
    Show();
    Click(3);
    EXPECT_EQ(Selected(), std::set<int>{3});
    Click(5, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::set<int>{3, 5}));
    ClickButton(CPageDevice::IDC_ELECTRICAL_OUTPUT);
    EXPECT_EQ(Selected(), (std::set<int>{2, 3, 4, 5, 6}));
    ClickButton(CPageDevice::IDC_ALL_DEVICES);
    EXPECT_EQ(Selected(), kAllFamilies);

    // Exactly the families with a device of the material; the lab family through any of
    // its masks, "MT2*" found with LIKE.
    const struct
    {
        const char* material;
        std::set<int> families;
    } cases[] = {
        {"PTFE", {1, 2, 7}},      {"Hastelloy C22", {2, 7}},
        {"Aluminium", {1, 3, 7}}, {"Edelstahl 1.4404", {1, 2, 3, 5, 6, 7}},
        {"Alle", kAllFamilies},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.material);
        ChooseMaterial(QString::fromUtf8(entry.material));
        EXPECT_EQ(Selected(), entry.families);
    }
}

TEST_F(PageDeviceTest, LeavingChecksTheMaterialOfEveryChosenFamily)
{
    Show();
    ChooseMaterial("Aluminium");
    Click(2, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (std::set<int>{1, 2, 3, 7}));
    m_notifier.boxes.clear();
    EXPECT_EQ(Leave(), 1);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text,
              "Dieses Programm unterstützt für die von Ihnen gewählten \nGeräte nur die folgenden "
              "Schwebekörper-Werkstoffe:\n\n\nMA25 Metallmessrohr:\n\tEdelstahl 1.4404\n\tPTFE\n\tHastelloy C22\n");
    EXPECT_EQ(m_notifier.boxes[0].caption, "Achtung");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(g_orderDocument.Device.FloatMaterialId, 3);

    // Without MA25 every family has an aluminium device: the page is left with the lists.
    Click(2, Qt::ControlModifier);
    m_notifier.boxes.clear();
    EXPECT_EQ(Leave(), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(g_candidateMasks, (QStringList{"GA15*", "MG50*", "GA15*;MA25*/MT2*"}));
    ASSERT_EQ(g_candidateFamilies.size(), 3u);
    EXPECT_EQ(g_candidateFamilies[1].Names, QString::fromUtf8("MG50 für Gase"));
    EXPECT_EQ(g_candidateFamilies[2].FamilyId, 7);

    // "Alle" always leaves; nothing chosen leaves with empty lists.
    ChooseMaterial("Alle");
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(g_candidateMasks.size(), 7);
    EXPECT_EQ(g_orderDocument.Device.FloatMaterialId, 0);
    ChooseMaterial("Hastelloy C22");
    m_list->clearSelection();
    EXPECT_EQ(Leave(), 0);
    EXPECT_TRUE(g_candidateMasks.isEmpty());
    EXPECT_TRUE(g_candidateFamilies.empty());
    EXPECT_EQ(g_orderDocument.Device.FloatMaterialId, 4);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(PageDeviceTest, RightClickOpensTheFamilysInformationPage)
{
    Show();
    // The MA25 path is stored with a backslash after the placeholder.
    const QString address = ViewerAddressOf([&] { Click(2, Qt::NoModifier, Qt::RightButton); });
    EXPECT_EQ(address, QStringLiteral(OSR_BIN_DIR "/Data/MA25_de.htm"));
    EXPECT_TRUE(QFileInfo::exists(address));
    EXPECT_EQ(ViewerAddressOf([&] { Click(6, Qt::NoModifier, Qt::RightButton); }),
              QStringLiteral(OSR_BIN_DIR "/Data/MT25_de.htm"));
    // A right click keeps the selection.
    EXPECT_EQ(Selected(), kAllFamilies);
}

TEST(FamilyInformationPathTest, PlaceholderBecomesTheDataFolder)
{
    EXPECT_EQ(FamilyInformationPath("%DNM_DATA%/GA15_de.htm", "/opt/dnm/"), "/opt/dnm/Data/GA15_de.htm");
    EXPECT_EQ(FamilyInformationPath("%DNM_DATA%\\sub\\MA25.htm", "/opt/dnm/"), "/opt/dnm/Data/sub/MA25.htm");
    EXPECT_EQ(FamilyInformationPath("%DNM_DATA%MX.htm", "/opt/dnm"), "/opt/dnm/Data/MX.htm");
    EXPECT_EQ(FamilyInformationPath("", "/opt/dnm/"), "");
}

} // namespace

// The device database on a PostgreSQL server that stops and starts again while the selection
// program runs: while it is stopped the float-material filter answers nothing, never "no such
// family" or "no such device" for a read that failed; once it answers again the filter reads
// from the server reached anew and answers as before (a family of the material, its devices).
TEST(FamilyFilterServerTest, TheFloatMaterialFilterAnswersAlikeAfterAServerRestart)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CTestFolder folder;
    ASSERT_EQ(server.LoadSampleDatabases(folder.File("OSR32DB.udl")), QString());
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    CDeviceDatabase database;
    const auto closed = qScopeGuard([&] {
        database.Close();
        OverrideExecutablePathForTesting(QString());
    });
    ASSERT_EQ(database.Open(), S_OK);
    const CFamilyFilter filter(database, QStringLiteral("de"));
    const auto text = [](const auto& answer) { return answer ? QString::number(*answer) : QStringLiteral("-"); };
    std::vector<FloatMaterialEntry> materials;
    const auto answers = [&] {
        QStringList found;
        for (const FloatMaterialEntry& material : materials)
            found << material.Name + '|' + QString::number(material.Key) + '|' +
                         text(filter.FamilyHasMaterial(QStringLiteral("GA15*;MA25*/MT2*"), material.Key));
        for (const char* mask : {"GA15*", "MA25*", "MT2*"}) {
            const std::optional<int> family = filter.FamilyNumberForMask(QString::fromLatin1(mask));
            found << text(family);
            const auto familyMaterials = filter.MaterialsOfFamily(family.value_or(0));
            if (!familyMaterials)
                found << QStringLiteral("-");
            for (int material : familyMaterials.value_or(std::vector<int>()))
                found << QString::number(material);
        }
        return found;
    };
    ASSERT_TRUE(filter.FloatMaterials(&materials));
    const QStringList before = answers();
    ASSERT_GT(before.size(), 4) << before.join(' ').toStdString();
    EXPECT_FALSE(before.join(' ').contains('-')) << before.join(' ').toStdString();
    ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    const std::vector<FloatMaterialEntry> listed = materials;
    for (const FloatMaterialEntry& material : listed) {
        EXPECT_FALSE(filter.FamilyHasMaterial(QStringLiteral("GA15*;MA25*/MT2*"), material.Key)) << material.Key;
        EXPECT_FALSE(filter.MissingMaterials({{QStringLiteral("GA15*"), QStringLiteral("GA15")}}, material.Key));
    }
    EXPECT_FALSE(filter.FamilyNumberForMask(QStringLiteral("MA25*")));
    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    EXPECT_EQ(answers(), before);
}
