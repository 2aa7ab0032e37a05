/*
 * Drives the substance dialog through its widgets against the global substance database and order
 * document. SetUp registers the strings, switches the display to German, opens the database and
 * starts a new document before the dialog is built. TearDown closes the database and resets the
 * document. Tests type into line edits, click buttons and read results back with decimal commas
 * turned into points. They also save screenshots to the artifact folder, while a recording
 * notifier catches message boxes so they can be checked without being shown. One test replaces the
 * database file under the open dialog by a rename, to check that a calculation reads the file
 * installed at that moment.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "DatabaseStrings.h"
#include "DatabaseTestSupport.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "Process.h"
#include "RecordingNotifier.h"
#include "SubstanceDlg.h"
#include "TestSupport.h"
#include "WidgetInput.h"

namespace {

// These are the ids the dialog's combo boxes carry as item data; findData looks up kKelvin by this
// value.
constexpr int kLiquid = 1, kGas = 2;
constexpr int kCelsius = 1, kKelvin = 2, kBar = 2, kGauge = 1, kAbsolute = 2;

class SubstanceDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveInBinFolder();
        RegisterDatabaseStrings();
        RegisterSubstanceSelectionStrings();
        SetDisplayLanguage(QStringLiteral("de"));
        ASSERT_EQ(g_substanceDb.Open(), S_OK);
        g_orderDocument.New();
        m_dialog = std::make_unique<CSubstanceDlg>();
    }
    void TearDown() override
    {
        g_substanceDb.Close();
        g_orderDocument.Reset(true);
    }

    template <typename T>
    T* Control(int id) const
    {
        return ControlAs<T>(*m_dialog, id);
    }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    void Type(int id, const QString& text) { Retype(Control<QLineEdit>(id), text); }
    void Click(int id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
    // The German display writes decimal commas, so "996,93" reads as 996.93.
    static double Number(const QString& text) { return QString(text).replace(',', '.').toDouble(); }
    void Shoot(const QString& name)
    {
        // mkpath creates the artifact folder if it is missing, so the screenshot can be saved.
        ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(m_dialog->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/") + name));
    }

    CRecordingNotifier m_notifier;
    // Declared after m_notifier so it is built after it and destroyed before it, and never points
    // to a dead notifier.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    std::unique_ptr<CSubstanceDlg> m_dialog; // made once the strings are registered
};

} // namespace

TEST_F(SubstanceDlgTest, WaterAtAnotherTemperatureTypedAndTakenOver)
{
    // The search text "wa" selects Wasser. Although a temperature of 0 is passed, the temperature
    // field stays empty and the status only reads ready.
    m_dialog->Prepare("Medium", "wa", kLiquid, 0, kCelsius, 0, kBar, kGauge, 100);
    m_dialog->show();
    EXPECT_EQ(m_dialog->StatusText(), "Bereit...");
    EXPECT_TRUE(Text(CSubstanceDlg::IDC_TEMPERATURE).isEmpty());
    const auto* list = Control<QTreeWidget>(CSubstanceDlg::IDC_LIST);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), "Wasser");
    // A liquid shows concentration and hides compressibility. The gas test below shows the
    // reverse.
    EXPECT_FALSE(Control<QWidget>(CSubstanceDlg::IDC_COMPRESSIBILITY)->isVisible());
    EXPECT_TRUE(Control<QWidget>(CSubstanceDlg::IDC_CONCENTRATION)->isVisible());

    Type(CSubstanceDlg::IDC_TEMPERATURE, "25");
    Type(CSubstanceDlg::IDC_PRESSURE, "1");
    Click(CSubstanceDlg::IDC_CALCULATE);
    EXPECT_EQ(m_dialog->StatusText(), "Berechnung erfolgreich");
    // Halfway between the 20 and 30 degree rows of the sample table.
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_DENSITY)), (998.21 + 995.65) / 2, 1e-6);
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_VISCOSITY)), (1.002 + 0.797) / 2, 1e-6);
    // (998.21 + 995.65) / 2 = 996.93, shown with a decimal comma.
    EXPECT_EQ(Text(CSubstanceDlg::IDC_DENSITY), "996,93");
    Shoot("substance-dialog-water.png");

    Click(IDOK);
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    const CSubstanceSelection& result = m_dialog->Selection();
    EXPECT_EQ(result.Name, "Wasser");
    EXPECT_EQ(result.Formula, "H2O");
    EXPECT_EQ(result.Aggregate, kLiquid);
    EXPECT_EQ(result.Temperature, 25.0);
    EXPECT_EQ(result.Pressure, 1.0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(SubstanceDlgTest, NitrogenCalculatesAtOnceAndAnotherGasByAClick)
{
    g_orderDocument.Calculations[0].Media[0].CompressibilityFactor = 0.97;
    // Temperature and pressure are given for a gas, so the dialog calculates as soon as it is
    // shown.
    m_dialog->Prepare("Medium", "Stick", kGas, 35, kCelsius, 7.5, kBar, kAbsolute, 100);
    m_dialog->show();
    EXPECT_EQ(m_dialog->StatusText(), "Berechnung erfolgreich");
    EXPECT_TRUE(Control<QWidget>(CSubstanceDlg::IDC_COMPRESSIBILITY)->isVisible());
    EXPECT_FALSE(Control<QWidget>(CSubstanceDlg::IDC_CONCENTRATION)->isVisible());
    // The sample nitrogen table between 20 and 50 degrees and 5 and 10 bar.
    const double density = ((5.7544 + 5.2148) / 2 + (11.5246 + 10.4330) / 2) / 2;
    const double compressibility = ((0.9986 + 0.9997) / 2 + (0.9973 + 0.9993) / 2) / 2;
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_DENSITY)), density, 1e-6);
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_VISCOSITY)), (0.01747 + 0.01882) / 2, 1e-6);
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_COMPRESSIBILITY)), compressibility, 1e-6);
    Shoot("substance-dialog-nitrogen.png");

    // In kelvin on the 20 degree row, 1 bar gauge (2.013 bar abs.).
    Control<QComboBox>(CSubstanceDlg::IDC_TEMPERATURE_UNIT)
        ->setCurrentIndex(Control<QComboBox>(CSubstanceDlg::IDC_TEMPERATURE_UNIT)->findData(kKelvin));
    // Index 0 of the reference box is what turns the 1 bar below into gauge pressure.
    Control<QComboBox>(CSubstanceDlg::IDC_PRESSURE_REFERENCE)->setCurrentIndex(0);
    Type(CSubstanceDlg::IDC_TEMPERATURE, "293");
    Type(CSubstanceDlg::IDC_PRESSURE, "1");
    Click(CSubstanceDlg::IDC_CALCULATE);
    // 293 K lands on the 20 °C row. 2.013 bar abs. lies 0.013 of the way into the 3 bar step
    // between the 2 and 5 bar rows.
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_DENSITY)), 2.2999 + (5.7544 - 2.2999) * 0.013 / 3, 1e-6);

    // A click on air in the list calculates air at the same conditions.
    auto* list = Control<QTreeWidget>(CSubstanceDlg::IDC_LIST);
    const auto air = list->findItems("Luft", Qt::MatchExactly);
    ASSERT_EQ(air.size(), 1);
    // The click goes to the viewport at the centre of the item, as a user's click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(air[0]).center());
    EXPECT_EQ(m_dialog->Selection().Name, "Luft");
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_DENSITY)), 2.3781 + (5.9518 - 2.3781) * 0.013 / 3, 1e-6);
}

// An update program installs a substance database by a rename while the dialog is open (air
// 10 % denser, revision MDB 2026.9): Berechnen reads the file installed now, whose revision
// the next run stores beside the density.
TEST_F(SubstanceDlgTest, CalculateReadsTheDatabaseInstalledMeanwhile)
{
    // The global database is closed first so it can be reopened on a copy in a temporary folder.
    // The test never touches the bin folder's file.
    g_substanceDb.Close();
    CTestFolder folder;
    const QString installed = folder.File("Messstoffdatenbank.mdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Messstoffdatenbank.mdb"), installed));
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    ASSERT_EQ(g_substanceDb.Open(), S_OK);
    m_dialog->Prepare("Medium", "Luft", kGas, 20, kCelsius, 1, kBar, kAbsolute, 100);
    m_dialog->show();
    EXPECT_EQ(m_dialog->StatusText(), "Berechnung erfolgreich");
    const double before = Number(Text(CSubstanceDlg::IDC_DENSITY));
    ASSERT_GT(before, 0.0);

    const QString copy = folder.File("Messstoffdatenbank.mdb.neu");
    ASSERT_TRUE(QFile::copy(installed, copy));
    // The sqlite3 command-line tool edits a copy with a 30-second limit, so the installed file
    // changes only through the rename that follows.
    const ProcessOutcome changed =
        RunProcess(QStringLiteral("sqlite3"),
                   {copy, QStringLiteral("UPDATE MDB_Luft SET dichte = dichte * 1.1; INSERT INTO MDB_REVISIONS "
                                         "(Revision, RevisionDate) VALUES ('MDB 2026.9', '2026-12-01');")},
                   30000);
    ASSERT_EQ(changed.exitCode, 0) << changed.output.toStdString();
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);

    Click(CSubstanceDlg::IDC_CALCULATE);
    EXPECT_EQ(m_dialog->StatusText(), "Berechnung erfolgreich");
    // Only the new file holds the density scaled by 1.1, so this value proves the calculation read
    // it.
    EXPECT_NEAR(Number(Text(CSubstanceDlg::IDC_DENSITY)), before * 1.1, 1e-5);
    EXPECT_EQ(g_substanceDb.GetRevision(), "MDB 2026.9");
    m_dialog->reject();
    // Closing the database and returning to the bin folder leaves TearDown and later tests on the
    // shipped file.
    g_substanceDb.Close();
    LiveInBinFolder();
}

TEST_F(SubstanceDlgTest, ARefusedCalculationKeepsTheDialogOpen)
{
    m_dialog->Prepare("Medium", "Wasser", kLiquid, 120, kCelsius, 1, kBar, kGauge, 100);
    m_dialog->show();
    // 120 °C lies above the valid range, so the calculation on show is refused and OK stays
    // disabled.
    EXPECT_TRUE(m_dialog->StatusText().startsWith("Die Temperatur ist ausserhalb des gültigen Bereiches."));
    EXPECT_FALSE(Control<QPushButton>(IDOK)->isEnabled());
    Shoot("substance-dialog-out-of-range.png");

    Type(CSubstanceDlg::IDC_TEMPERATURE, "");
    // Accepting with an empty temperature raises exactly one message box and keeps the dialog
    // open.
    m_dialog->accept();
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Geben Sie eine Zahl ein.");
    EXPECT_TRUE(m_dialog->isVisible());

    // 60 °C is inside the range, so recalculating enables OK again.
    Type(CSubstanceDlg::IDC_TEMPERATURE, "60");
    Click(CSubstanceDlg::IDC_CALCULATE);
    EXPECT_TRUE(Control<QPushButton>(IDOK)->isEnabled());
    Click(IDOK);
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog->Selection().DensityText, "983,2");
}
