// The selection program from start to end, in this process under the offscreen platform,
// with the real core on a bus of the test's own and a program folder of the test's own that
// holds the shipped databases: start-up paths, the wizard walked as a person does, the four
// ways a chosen device leaves the program, and the exit.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "BitmapTextButton.h"
#include "CoreClient.h"
#include "CoreConnection.h"
#include "CoreOnPrivateBus.h"
#include "DesktopMailBackend.h"
#include "DeviceDatabase.h"
#include "DeviceFigures.h"
#include "FixedText.h"
#include "HtmlCtrl.h"
#include "HtmlTipListCtrl.h"
#include "HtmlViewerDlg.h"
#include "MainToolBar.h"
#include "NumberFormatting.h"
#include "OrderComparison.h"
#include "OrderDocument.h"
#include "OrderOutput.h"
#include "PageConfiguration.h"
#include "ProgramFolder.h"
#include "ReceivedMail.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "ResourceStrings.h"
#include "ResultListCtrl.h"
#include "ScopedTempPath.h"
#include "SelectionAboutDlg.h"
#include "SelectionApp.h"
#include "SelectionGlobals.h"
#include "SelectionPageDevice.h"
#include "SelectionPageResults.h"
#include "SelectionPageSubstance.h"
#include "SelectionRun.h"
#include "SelectionSettings.h"
#include "SelectionWizardDlg.h"
#include "SplashScreen.h"
#include "StringModule.h"
#include "SubstanceDialogDriver.h"
#include "SubstanceDlg.h"
#include "SystemTime.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "TraceLog.h"
#include "UnitComboSet.h"
#include "UpdateSettingsDlg.h"
#include "Uplift.h"
#include "WidgetInput.h"
#include "WidgetNotifier.h"

namespace {

// Records the filter every save dialog offers.
class CFilterRecordingNotifier : public CRecordingNotifier
{
public:
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override
    {
        saveFilters << filter;
        return CRecordingNotifier::GetSaveFileName(title, path, filter);
    }
    QStringList saveFilters;
};

class DunmereTest : public testing::Test
{
protected:
    // The chosen order saved as "<name>.xml" in the work folder, as its file holds it.
    QString SavedOrderText(CSelectionWizardDlg& wizard, const QString& name)
    {
        m_notifier.fileAnswers.push_back(m_work.File(name));
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        return QString::fromLatin1(m_work.Read(name + ".xml"));
    }

    void SetUp() override
    {
        // The stand-ins of the mail program end after taking the mail, however long a busy
        // machine takes.
        CDesktopMailBackend::SetHandOffWaitForTesting(120000);
        m_core = std::make_unique<CCoreOnPrivateBus>(m_corePlaced);
        ASSERT_TRUE(m_core->IsReady());
        m_folder = m_core->ProgramFolder();
        for (const char* name : {"Dunmere.mdb", "OSR32DB.mdb", "Messstoffdatenbank.mdb", "Data", "Help", "Reports",
                                 "dunmere_en.lng", "UserUnits.xml", "ExternalPrograms.xml"})
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, m_folder + name)) << name;
        OverrideExecutablePathForTesting(m_folder + "dunmere");
        WriteSettings("de", "");
        g_selectionSettings.SetDefaults();
    }
    void TearDown() override
    {
        CDesktopMailBackend::SetHandOffWaitForTesting(0);
        g_traceLog.SetLevel(LOGLEVEL_OFF);
        OverrideExecutablePathForTesting(QString());
        g_orderDocument.Reset(true);
        g_selectionSettings.SetDefaults();
        m_core.reset();
    }

    void WriteSettings(const QString& language, const QString& osrpath)
    {
        CSelectionSettings settings;
        settings.language = language;
        settings.osrpath = osrpath;
        ASSERT_TRUE(settings.Save(m_folder + "Dunmere.cfg"));
    }
    // The program with its wizard; work runs once the wizard is shown and closes it.
    int Run(const std::function<void(CSelectionWizardDlg&)>& work)
    {
        auto own = std::make_unique<CSelectionApp>(m_core->Creator());
        CSelectionApp* app = own.get();
        m_app = app;
        bool ran = false;
        app->WizardShown = [&](CSelectionWizardDlg& wizard) {
            ran = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
            QCoreApplication::processEvents();
            work(wizard);
            wizard.close();
        };
        app->InitInstance();
        m_temporaryFilesAtExit = app->TempOrderFiles;
        app->ExitInstance();
        m_app = nullptr;
        return ran ? 1 : 0;
    }

    static void Click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void Type(QWidget* widget, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        Retype(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void Pick(QWidget* widget, int data)
    {
        auto* combo = qobject_cast<QComboBox*>(widget);
        combo->setFocus();
        combo->showPopup();
        combo->view()->setCurrentIndex(combo->view()->model()->index(combo->findData(data), 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
    }
    // Devices, water at 20 °C and 1200 l/h, results; the first usable row chosen.
    void WalkToAChosenRow(CSelectionWizardDlg& wizard, bool shoot = false)
    {
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageDevice());
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        Type(medium.Control(CPageSubstance::IDC_NAME), "Wasser");
        Type(medium.Control(CPageSubstance::IDC_TEMPERATURE), "20");
        Type(medium.Control(CPageSubstance::IDC_PRESSURE), "1");
        Type(medium.Control(CPageSubstance::IDC_DENSITY), "0,998");
        Type(medium.Control(CPageSubstance::IDC_VISCOSITY), "1");
        Pick(medium.Control(CPageSubstance::IDC_FLOW_UNIT), 1);
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "1200");
        if (shoot)
            Shoot(wizard, "dunmere-medium");
        ChooseFirstRow(wizard);
    }
    // From the medium page on to the results, where the first row is chosen.
    void ChooseFirstRow(CSelectionWizardDlg& wizard)
    {
        Click(wizard.NextButton());
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageResults());
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        ASSERT_GT(list->topLevelItemCount(), 0) << BoxTexts().join(" | ").toStdString();
        QTreeWidgetItem* item = list->topLevelItem(0);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        ASSERT_EQ(list->selectedItems().size(), 1);
        m_chosen = *list->RowOf(item);
    }
    // Looks the name up with the medium page's "?" button and takes the substance over at a
    // temperature in °C and a pressure in bar gauge.
    static void TakeOverSubstance(CPageSubstance& medium, const QString& name, const QString& temperature,
                                  const QString& pressure)
    {
        Type(medium.Control(CPageSubstance::IDC_NAME), name);
        const bool ran = DriveSubstanceDialog(
            qobject_cast<QPushButton*>(medium.Control(CPageSubstance::IDC_SELECT_BY_NAME)), [&](CSubstanceDlg& dialog) {
                TypeInSubstanceDialog(dialog, CSubstanceDlg::IDC_TEMPERATURE, temperature);
                TypeInSubstanceDialog(dialog, CSubstanceDlg::IDC_PRESSURE, pressure);
                QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(IDOK)), Qt::LeftButton);
            });
        EXPECT_TRUE(ran);
    }
    // The calibration program of the settings: a stand-in that keeps the order handed to it
    // as "handed.xml".
    void SetUpCalibrationStandIn()
    {
        QDir().mkpath(m_work.Path() + "bin");
        const QString calibration = m_work.Path() + "bin/ostrel";
        m_work.Write("bin/ostrel", "#!/bin/sh\nout=\"$(dirname \"$0\")/..\"\ncp \"$1\" \"$out/handed.tmp\"\n"
                                   "mv \"$out/handed.tmp\" \"$out/handed.xml\"\n");
        QFile::setPermissions(calibration, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteSettings("de", calibration);
    }
    // Air from the substance dialog at 20 °C and 1 bar gauge, 300 m³/h at the volume
    // reference, device 302 chosen among all rows (its q max shown in maxFlow) and handed over.
    COrderDocument HandOverAir(CSelectionWizardDlg& wizard, int volumeReference, double* maxFlow)
    {
        COrderDocument handed;
        Click(wizard.NextButton());
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        Pick(medium.Control(CPageSubstance::IDC_AGGREGATE), AGGREGATE_GAS);
        TakeOverSubstance(medium, "Luft", "20", "1");
        auto* flowUnit = qobject_cast<QComboBox*>(medium.Control(CPageSubstance::IDC_FLOW_UNIT));
        Pick(flowUnit, flowUnit->itemData(flowUnit->findText(QString::fromUtf8("m³/h"))).toInt());
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "300");
        Pick(medium.Control(CPageSubstance::IDC_VOLUME_REFERENCE), volumeReference);
        Click(wizard.NextButton());
        QCoreApplication::processEvents();
        if (wizard.CurrentPage() != wizard.PageResults()) {
            ADD_FAILURE() << BoxTexts().join(" | ").toStdString();
            return handed;
        }

        // Every row, also those not preferred.
        auto* showAll = qobject_cast<QAbstractButton*>(wizard.PageResults()->Control(CPageResults::IDC_SHOW_ALL));
        if (!showAll->isChecked())
            Click(showAll);
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        QTreeWidgetItem* device = nullptr;
        QStringList listed;
        for (int index = 0; index < list->topLevelItemCount(); ++index) {
            const SelectionRow* row = list->RowOf(list->topLevelItem(index));
            listed << QStringLiteral("%1 %2").arg(row->DeviceId).arg(row->MaxFlow);
            if (row->DeviceId == 302)
                device = list->topLevelItem(index);
        }
        if (!device) {
            ADD_FAILURE() << listed.join(", ").toStdString();
            return handed;
        }
        list->scrollToItem(device);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(device).center());
        *maxFlow = list->RowOf(device)->MaxFlow;
        Shoot(wizard, volumeReference == CUnitComboSet::kNormal ? "dunmere-results-air"
                                                                : "dunmere-results-air-operating-volume");

        wizard.OnCommand(CSelectionWizardDlg::ID_START_OSR);
        EXPECT_FALSE(WaitForFile(m_work.File("handed.xml")).isEmpty()) << BoxTexts().join(" | ").toStdString();
        EXPECT_TRUE(handed.LoadXml(m_work.File("handed.xml")));
        return handed;
    }
    // The handed order is the calibration program's test order, kept among the artifacts.
    void ExpectHandedOrder(COrderDocument handed, const char* artifact, const char* testOrder)
    {
        KeepArtifact(m_work.File("handed.xml"), artifact);
        COrderDocument expected;
        ASSERT_TRUE(expected.LoadXml(QStringLiteral(OSR_SOURCE_DIR "/calibration/tests/data/") + testOrder));
        // When it was written and the versions of what calculated it may differ.
        handed.Header = expected.Header;
        handed.Revisions = expected.Revisions;
        for (char(CalculationRecord::*version)[16] :
             {&CalculationRecord::Version, &CalculationRecord::CoreVersion, &CalculationRecord::DbVersion,
              &CalculationRecord::SubstDbVersion})
            std::copy(std::begin(expected.Calculations.at(0).*version), std::end(expected.Calculations.at(0).*version),
                      std::begin(handed.Calculations.at(0).*version));
        EXPECT_EQ(OrderDifference(expected, handed, OrderStore::OrderFile), "");
    }
    // A copy of an order file kept among the test artifacts.
    static void KeepArtifact(const QString& path, const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
        QFile::remove(QStringLiteral(OSR_ARTIFACT_DIR "/") + name);
        EXPECT_TRUE(QFile::copy(path, QStringLiteral(OSR_ARTIFACT_DIR "/") + name)) << path.toStdString();
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : m_notifier.boxes)
            texts << box.text;
        return texts;
    }
    static QString WaitForFile(const QString& path)
    {
        QDeadlineTimer deadline(15000);
        while (!QFileInfo::exists(path) && !deadline.hasExpired())
            QTest::qWait(20);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void Shoot(QWidget& widget, const char* name)
    {
        ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(widget.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/%1.png").arg(QLatin1String(name))));
    }

    CCoreOnPrivateBus::Placed m_corePlaced = CCoreOnPrivateBus::Placed::Linked;
    std::unique_ptr<CCoreOnPrivateBus> m_core;
    QString m_folder;
    CTestFolder m_work;
    // What the program leaves in the temporary folder stays with the test.
    CScopedTempPath m_temp{m_work.File("tmp")};
    CFilterRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    SelectionRow m_chosen;
    CSelectionApp* m_app = nullptr;
    CSelectionApp& App() { return *m_app; }
    QStringList m_temporaryFilesAtExit;
};

TEST_F(DunmereTest, WalkTheWizardAndPassTheDeviceOn)
{
    // The stand-ins: a calibration program under a path with a blank that records its
    // arguments and whether it could read the file, and a mail command.
    QDir().mkpath(m_work.Path() + "OSTREL Programm");
    const QString calibration = m_work.Path() + "OSTREL Programm/ostrel";
    QFile script(calibration);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\nout=\"$(dirname \"$0\")/..\"\necho $# > \"$out/count.tmp\"\nprintf '%s' \"$1\" > \"$out/arg.tmp\"\n"
        "cp \"$1\" \"$out/handed.xml\"\nmv \"$out/count.tmp\" \"$out/count\"\nmv \"$out/arg.tmp\" \"$out/arg\"\n");
    script.close();
    QFile::setPermissions(calibration, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteSettings("de", calibration);
    m_work.Write("mailer", "#!/bin/sh\nout=\"$(dirname \"$0\")\"\n"
                           "printf '%s' \"$1\" > \"$out/mail.tmp\"\nmv \"$out/mail.tmp\" \"$out/mail\"\n");
    QFile::setPermissions(m_work.File("mailer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_work.File("mailer")));

    Run([&](CSelectionWizardDlg& wizard) {
        EXPECT_FALSE(wizard.BackButton()->isEnabled());
        EXPECT_TRUE(wizard.NextButton()->isEnabled());
        Shoot(wizard, "dunmere-devices");
        // Escape never closes the wizard.
        QTest::keyClick(&wizard, Qt::Key_Escape);
        EXPECT_TRUE(wizard.isVisible());
        WalkToAChosenRow(wizard, true);
        if (HasFailure())
            return;
        EXPECT_TRUE(wizard.BackButton()->isEnabled());
        EXPECT_FALSE(wizard.NextButton()->isEnabled());
        Shoot(wizard, "dunmere-results");

        // Printed to a PDF file: the device and the medium are on the page.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_work.File("order.pdf"));
        wizard.SetPrinter(std::move(printer));
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {m_work.File("order.pdf"), "-"});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        KeepArtifact(m_work.File("order.pdf"), "dunmere-print.pdf");
        const QString deviceType = g_osrDb.GetTranslation("OSR_Type", "Mas_Type", m_chosen.DeviceTypeId, "de");
        EXPECT_FALSE(deviceType.isEmpty());
        EXPECT_TRUE(printed.contains(deviceType)) << deviceType.toStdString() << "\n" << printed.toStdString();
        EXPECT_TRUE(printed.contains("Wasser")) << printed.toStdString();
        // The device was selected with its standard float data; the page shows them.
        StandardDeviceData standard;
        ASSERT_TRUE(g_osrDb.GetStandardData(m_chosen.DeviceId, &standard));
        for (const QString& floatData :
             {QString::number(standard.FloatDiameter, 'f', 1).replace('.', ',') + " mm", standard.AlphaRuTable})
            EXPECT_TRUE(printed.contains(floatData)) << floatData.toStdString() << "\n" << printed.toStdString();
        // The device's range for the operating medium, and nothing the selection did not
        // calculate: no reference flow, float position, current or Ruppel number.
        const QString range = FormatDouble(m_chosen.MinFlow, ',') + " ... " + FormatDouble(m_chosen.MaxFlow, ',');
        EXPECT_TRUE(printed.contains(range)) << range.toStdString() << "\n" << printed.toStdString();
        for (const char* notCalculated : {"0,0 ... 0,0", "0,0000", "0,00\n", "Referenz", "Ruppel", "mA"})
            EXPECT_FALSE(printed.contains(QString::fromLatin1(notCalculated))) << notCalculated << "\n"
                                                                               << printed.toStdString();

        // Saved: no support points in the file, the two flows back in the document.
        m_notifier.fileAnswers.push_back(m_work.File("saved"));
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        COrderDocument loaded;
        ASSERT_TRUE(loaded.LoadXml(m_work.File("saved.xml"))) << BoxTexts().join(" | ").toStdString();
        EXPECT_EQ(loaded.GetCurrentCalculation()->Results.NumData, 0);
        EXPECT_EQ(loaded.Device.DeviceDataId, m_chosen.DeviceId);
        EXPECT_EQ(g_orderDocument.GetCurrentCalculation()->Results.FlowSubstance,
                  (std::vector<double>{m_chosen.MinFlow, m_chosen.MaxFlow}));
        // The conversion is named as the calibration program names a new one.
        EXPECT_EQ(GetFixedText(loaded.Calculations.at(0).Name), "Standard-Umrechnung");
        KeepArtifact(m_work.File("saved.xml"), "dunmere-order-water.xml");
        EXPECT_TRUE(m_work.Read("saved.xml").contains("UseStandardData=\"1\""));

        // Handed over: one argument, a private order file that can be read.
        wizard.OnCommand(CSelectionWizardDlg::ID_START_OSR);
        EXPECT_EQ(WaitForFile(m_work.File("count")).trimmed(), "1");
        const QString handed = WaitForFile(m_work.File("arg"));
        EXPECT_TRUE(QFileInfo(handed).fileName().startsWith("OSR_")) << handed.toStdString();
        EXPECT_EQ(QFileInfo(handed).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        EXPECT_TRUE(loaded.LoadXml(m_work.File("handed.xml")));

        // Mailed: recipients, subject and body from the selection database, the order
        // attached as DUNMERE.XML, the data block in place of the marker.
        wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
        const QString link = WaitForFile(m_work.File("mail"));
        const ReceivedMail mail = MailFromLink(link);
        EXPECT_EQ(mail.To, (QStringList{"vertrieb@dunmere.example", "technik@dunmere.example"})) << link.toStdString();
        EXPECT_TRUE(mail.Others.isEmpty()) << link.toStdString();
        ASSERT_EQ(mail.Attachments.size(), 1);
        EXPECT_EQ(QFileInfo(mail.Attachments[0]).fileName(), "DUNMERE.XML");
        EXPECT_TRUE(loaded.LoadXml(mail.Attachments[0]));
        EXPECT_EQ(loaded.Device.DeviceDataId, m_chosen.DeviceId);
        ASSERT_EQ(mail.Bodies.size(), 1);
        EXPECT_FALSE(mail.Bodies[0].contains("<DNM_DATA>"));
        EXPECT_TRUE(mail.Bodies[0].contains("Wasser")) << mail.Bodies[0].toStdString();
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();

        // Back on the results page nothing is chosen: every command says so.
        Click(wizard.BackButton());
        Click(wizard.NextButton());
        m_notifier.boxes.clear();
        for (int command : {CSelectionWizardDlg::ID_FILE_PRINT, CSelectionWizardDlg::ID_SAVE_XML,
                            CSelectionWizardDlg::ID_START_OSR, CSelectionWizardDlg::ID_SEND_MAIL})
            wizard.OnCommand(command);
        EXPECT_EQ(BoxTexts(), QStringList(4, LoadResString(151)));

        // The settings page has neither button.
        wizard.OnCommand(CSelectionWizardDlg::ID_PAGE_SETTINGS);
        EXPECT_FALSE(wizard.BackButton()->isEnabled());
        EXPECT_FALSE(wizard.NextButton()->isEnabled());
        Shoot(wizard, "dunmere-settings");
    });
    ASSERT_FALSE(m_temporaryFilesAtExit.isEmpty());
    for (const QString& path : m_temporaryFilesAtExit)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

// The device page will not store families that lack the chosen float material: Next keeps it
// with what the user chose and one box says why. Once it stores, the medium page opens with
// the focus on its first field.
TEST_F(DunmereTest, NextStaysOnADevicePageThatRefusesAndKeepsTheChoice)
{
    Run([&](CSelectionWizardDlg& wizard) {
        CPageDevice& devices = *wizard.PageDevice();
        auto* material = qobject_cast<QComboBox*>(devices.Control(CPageDevice::IDC_FLOAT_MATERIAL));
        const int aluminium = material->findText("Aluminium");
        ASSERT_GE(aluminium, 0);
        material->setFocus();
        while (material->currentIndex() < aluminium)
            QTest::keyClick(material, Qt::Key_Down);
        while (material->currentIndex() > aluminium)
            QTest::keyClick(material, Qt::Key_Up);
        CHtmlTipListCtrl* families = devices.FamilyList();
        const auto clickFamily = [&](int familyId) {
            for (int row = 0; row < families->count(); ++row) {
                QListWidgetItem* item = families->item(row);
                if (item->data(Qt::UserRole).toInt() != familyId)
                    continue;
                families->scrollToItem(item);
                QTest::mouseClick(families->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  families->visualItemRect(item).center());
            }
        };
        const auto chosen = [&] {
            std::set<int> ids;
            for (const QListWidgetItem* item : families->selectedItems())
                ids.insert(item->data(Qt::UserRole).toInt());
            return ids;
        };
        clickFamily(2);
        ASSERT_EQ(chosen(), (std::set<int>{1, 2, 3, 7}));

        m_notifier.boxes.clear();
        Click(wizard.NextButton());
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageDevice());
        EXPECT_TRUE(devices.isVisible());
        EXPECT_FALSE(wizard.PageSubstance()->isVisible());
        EXPECT_EQ(m_notifier.boxes.size(), 1u) << BoxTexts().join(" | ").toStdString();
        EXPECT_EQ(chosen(), (std::set<int>{1, 2, 3, 7}));
        EXPECT_EQ(material->currentText(), "Aluminium");
        EXPECT_TRUE(wizard.ToolBar()->GetButton(CSelectionWizardDlg::ID_PAGE_DEVICE)->isChecked());
        EXPECT_FALSE(wizard.BackButton()->isEnabled());
        EXPECT_TRUE(wizard.NextButton()->isEnabled());

        clickFamily(2);
        m_notifier.boxes.clear();
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().join(" | ").toStdString();
        EXPECT_EQ(g_candidateFamilies.size(), 3u);
        EXPECT_TRUE(wizard.ToolBar()->GetButton(CSelectionWizardDlg::ID_PAGE_MEDIUM)->isChecked());
        // What is typed goes into the name, the first field, not into the state's list.
        CPageSubstance& medium = *wizard.PageSubstance();
        ASSERT_EQ(QApplication::focusWidget(), medium.Control(CPageSubstance::IDC_NAME));
        QTest::keyClicks(QApplication::focusWidget(), "Wasser");
        EXPECT_EQ(qobject_cast<QLineEdit*>(medium.Control(CPageSubstance::IDC_NAME))->text(), "Wasser");
    });
}

// Back from the results, the medium page has the focus in its first field: a letter typed
// then lands in the name, not in the state's list, and a wheel over that list, which the user
// is not in, changes nothing. Neither empties the medium.
TEST_F(DunmereTest, AfterBackALetterOrAWheelKeepsTheMedium)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        // The wizard is the active window again once the lists it opened have closed.
        wizard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        Click(wizard.BackButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        const int fields[] = {CPageSubstance::IDC_NAME,      CPageSubstance::IDC_TEMPERATURE,
                              CPageSubstance::IDC_PRESSURE,  CPageSubstance::IDC_DENSITY,
                              CPageSubstance::IDC_VISCOSITY, CPageSubstance::IDC_MAX_FLOW};
        const auto texts = [&] {
            QStringList shown;
            for (int id : fields)
                shown << qobject_cast<QLineEdit*>(medium.Control(id))->text();
            return shown;
        };
        const QStringList before = texts();
        ASSERT_EQ(before.first(), "Wasser");
        auto* name = qobject_cast<QLineEdit*>(medium.Control(CPageSubstance::IDC_NAME));
        ASSERT_EQ(QApplication::focusWidget(), name);
        // "g" would pick "gasförmig" in the list.
        QTest::keyClicks(QApplication::focusWidget(), "g");
        auto* aggregate = qobject_cast<QComboBox*>(medium.Control(CPageSubstance::IDC_AGGREGATE));
        for (int notches : {-1, 1, -1}) {
            TurnWheel(aggregate, notches);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(aggregate->currentData().toInt(), AGGREGATE_LIQUID);
        EXPECT_TRUE(name->hasFocus());
        QStringList expected = before;
        expected.first() += "g";
        EXPECT_EQ(texts(), expected);
        for (const QComboBox* list : medium.findChildren<QComboBox*>())
            EXPECT_NE(list->focusPolicy(), Qt::WheelFocus) << list->objectName().toStdString();
    });
}

// A letter, a space or a wheel notch right after a page switch changes no choice: the focus
// waits for the page's data and never lands on a list, a box or a check box, so the device
// families stay chosen (a letter in their list would choose one alone), and the medium, the
// results and the settings stay as they were. Every page is reached, in a fresh order and in
// one whose device is chosen.
TEST_F(DunmereTest, AKeyOrAWheelAfterAPageSwitchChangesNoChoice)
{
    using W = CSelectionWizardDlg;
    const struct
    {
        bool walked;
        int left;
        int reached;
        // A letter that picks an entry of a list the focus might land on ("m": the family MA25
        // alone, "g": a gas).
        char letter;
    } switches[] = {
        {false, W::ID_PAGE_DEVICE, W::ID_PAGE_MEDIUM, 'g'},   {false, W::ID_PAGE_MEDIUM, W::ID_PAGE_DEVICE, 'm'},
        {false, W::ID_PAGE_DEVICE, W::ID_PAGE_SETTINGS, 'f'}, {false, W::ID_PAGE_SETTINGS, W::ID_PAGE_MEDIUM, 'g'},
        {true, W::ID_PAGE_RESULTS, W::ID_PAGE_MEDIUM, 'g'},   {true, W::ID_PAGE_MEDIUM, W::ID_PAGE_RESULTS, 'f'},
        {true, W::ID_PAGE_RESULTS, W::ID_PAGE_DEVICE, 'm'},   {true, W::ID_PAGE_SETTINGS, W::ID_PAGE_RESULTS, 'f'},
        {true, W::ID_PAGE_RESULTS, W::ID_PAGE_SETTINGS, 'f'}, {true, W::ID_PAGE_SETTINGS, W::ID_PAGE_DEVICE, 'm'},
    };
    for (bool walked : {false, true}) {
        Run([&](CSelectionWizardDlg& wizard) {
            if (walked) {
                WalkToAChosenRow(wizard);
                wizard.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
            }
            const auto show = [&](int command) {
                QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(command), Qt::LeftButton);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            };
            for (const auto& step : switches) {
                if (step.walked != walked)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << (walked ? "device chosen: " : "fresh: ") << step.left << " -> " << step.reached);
                show(step.left);
                show(step.reached);
                CDialogPage* page = wizard.CurrentPage();
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(wizard.ToolBar()->GetButton(step.reached)->isChecked());
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                EXPECT_TRUE(focus == page || page->isAncestorOf(focus)) << focus->metaObject()->className();
                const auto shown = [&] {
                    QStringList all = ChoicesShown(page);
                    for (const QLineEdit* field : page->findChildren<QLineEdit*>())
                        all << field->objectName() + ": " + field->text();
                    return all.join('\n').toStdString();
                };
                const std::string before = shown();
                // The order as its file holds it, all fields.
                const auto saved = [&] {
                    const QString path = m_work.File("order-now.xml");
                    EXPECT_TRUE(g_orderDocument.SaveXml(path, false));
                    QFile file(path);
                    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
                };
                const std::string document = saved();
                const size_t boxes = m_notifier.boxes.size();

                EXPECT_TRUE(TypeStrayKeysAtFocus(QLatin1Char(step.letter)));
                QCoreApplication::processEvents();
                for (int notches : {-1, 1}) {
                    TurnWheel(QApplication::focusWidget(), notches);
                    QCoreApplication::processEvents();
                }
                EXPECT_EQ(shown(), before);
                EXPECT_EQ(saved(), document);
                EXPECT_EQ(m_notifier.boxes.size(), boxes) << BoxTexts().join(" | ").toStdString();
                if (!walked && step.reached == W::ID_PAGE_DEVICE)
                    Shoot(wizard, "dunmere-devices-after-a-key-and-a-wheel");
            }
        });
        if (!walked) {
            TearDown();
            SetUp();
        }
    }
}

TEST_F(DunmereTest, TheMediumPageChecksOnlyOnTheWayToTheResults)
{
    Run([&](CSelectionWizardDlg& wizard) {
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        EXPECT_TRUE(wizard.BackButton()->isEnabled());
        EXPECT_TRUE(wizard.NextButton()->isEnabled());
        CPageSubstance& medium = *wizard.PageSubstance();
        // Enter moves on to the next field and leaves the window open; so does Escape.
        QWidget* name = medium.Control(CPageSubstance::IDC_NAME);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), name);
        EXPECT_TRUE(medium.isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(wizard.isVisible());

        // Nothing entered: the way to the results is refused with a box, the medium stays.
        m_notifier.boxes.clear();
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_RESULTS), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        EXPECT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(wizard.ToolBar()->GetButton(CSelectionWizardDlg::ID_PAGE_MEDIUM)->isChecked());
        EXPECT_FALSE(wizard.ToolBar()->GetButton(CSelectionWizardDlg::ID_PAGE_RESULTS)->isChecked());

        // Any other page is reached without the checks.
        m_notifier.boxes.clear();
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_SETTINGS), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageConfiguration());
        wizard.OnCommand(CSelectionWizardDlg::ID_PAGE_MEDIUM);
        Click(wizard.BackButton());
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageDevice());
        EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().join(" | ").toStdString();
    });
}

// A medium no medium can be, left towards another page (the devices), gives no row when the
// results are asked from there: the run names the value, and no device is chosen.
TEST_F(DunmereTest, AnImpossibleMediumLeftTowardsAnotherPageGivesNoRows)
{
    Run([&](CSelectionWizardDlg& wizard) {
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        Type(medium.Control(CPageSubstance::IDC_NAME), QString::fromUtf8("Öl"));
        Type(medium.Control(CPageSubstance::IDC_TEMPERATURE), "-300");
        Type(medium.Control(CPageSubstance::IDC_PRESSURE), "1");
        Type(medium.Control(CPageSubstance::IDC_DENSITY), "0,9");
        Type(medium.Control(CPageSubstance::IDC_VISCOSITY), "30");
        Pick(medium.Control(CPageSubstance::IDC_FLOW_UNIT), 1);
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "1200");
        Click(wizard.BackButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageDevice());

        m_notifier.boxes.clear();
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_RESULTS), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard.PageResults()->ResultList()->topLevelItemCount(), 0);
        ASSERT_EQ(m_notifier.boxes.size(), 1u) << BoxTexts().join(" | ").toStdString();
        EXPECT_TRUE(m_notifier.boxes[0].text.contains("/ Substance / Temperature\" (-300"))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_EQ(g_orderDocument.Device.DeviceDataId, 0);
    });
}

TEST_F(DunmereTest, HelpInTheProgramsLanguageAndSettingsStoredWhenTheWindowCloses)
{
    const QString calibration = m_work.File("ostrel");
    Run([&](CSelectionWizardDlg& wizard) {
        // The help page of the language in the viewer, which is closed again.
        QString shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* viewer = dynamic_cast<CHtmlViewerDlg*>(QApplication::activeModalWidget())) {
                shown = viewer->HtmlCtrl()->source().toLocalFile();
                viewer->accept();
            }
        });
        poll.start(20);
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_HELP), Qt::LeftButton);
        poll.stop();
        EXPECT_EQ(QFileInfo(shown).fileName(), "Dunmere_Help_de.htm");
        // Without the help pages: a box says so.
        ASSERT_TRUE(QFile::rename(m_folder + "Help", m_folder + "Help.away"));
        m_notifier.boxes.clear();
        wizard.OnCommand(CSelectionWizardDlg::ID_HELP);
        EXPECT_EQ(BoxTexts(), QStringList{LoadResString(57414)});
        ASSERT_TRUE(QFile::rename(m_folder + "Help.away", m_folder + "Help"));

        // A path typed on the settings page is stored when the window closes there.
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_SETTINGS), Qt::LeftButton);
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageConfiguration());
        Type(wizard.PageConfiguration()->Control(CPageConfiguration::IDC_OSR_PATH), calibration);
    });
    CSelectionSettings stored;
    ASSERT_TRUE(stored.Load(m_folder + "Dunmere.cfg"));
    EXPECT_EQ(stored.osrpath, calibration);
}

// "täglich" without a time would never run: the settings page names the field and the wizard
// stays on it with the user's choice until a time is given.
TEST_F(DunmereTest, TheSettingsPageKeepsADailyPlanWithoutATime)
{
    Run([&](CSelectionWizardDlg& wizard) {
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_SETTINGS), Qt::LeftButton);
        QCoreApplication::processEvents(); // the page shows its data
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageConfiguration());
        CUpdateSettingsDlg* update = wizard.PageConfiguration()->UpdateSettingsDialog();
        ASSERT_NE(update, nullptr);
        auto* schedule = qobject_cast<QComboBox*>(update->GetControl(CUpdateSettingsDlg::IDC_SCHEDULE));
        Pick(schedule, CUpdateSettingsDlg::SCHEDULE_DAILY);
        Type(update->GetControl(CUpdateSettingsDlg::IDC_TIME), QString());
        m_notifier.boxes.clear();
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_DEVICE), Qt::LeftButton);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(QStringLiteral("Uhrzeit:")))
            << BoxTexts().join(" | ").toStdString();
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageConfiguration());
        EXPECT_TRUE(wizard.ToolBar()->GetButton(CSelectionWizardDlg::ID_PAGE_SETTINGS)->isChecked());
        EXPECT_FALSE(wizard.ToolBar()->GetButton(CSelectionWizardDlg::ID_PAGE_DEVICE)->isChecked());
        EXPECT_EQ(schedule->currentText(), QStringLiteral("täglich"));

        Type(update->GetControl(CUpdateSettingsDlg::IDC_TIME), QStringLiteral("06:30"));
        QTest::mouseClick(wizard.ToolBar()->GetButtonWidget(CSelectionWizardDlg::ID_PAGE_DEVICE), Qt::LeftButton);
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageDevice());
        EXPECT_EQ(m_notifier.boxes.size(), 1u) << BoxTexts().join(" | ").toStdString();
    });
    EXPECT_TRUE(
        CUplift().LoadSettingsFromFile(m_folder + "Uplift.xml").schedule.startsWith(QStringLiteral("DAILY|06:30")));
}

// The save dialog asks about the name as typed; the file written has ".xml" added, so the
// question about replacing it is asked for that name. No goes back to the dialog.
TEST_F(DunmereTest, SaveAsXmlAsksBeforeReplacingTheFileWithTheAddedExtension)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        m_work.Write("Auftrag 4712.xml", "earlier order");
        const QString path = m_work.File("Auftrag 4712.xml");
        m_notifier.boxes.clear();

        // No, then the dialog cancelled: the file stays as it was.
        m_notifier.fileAnswers.push_back(m_work.File("Auftrag 4712"));
        m_notifier.answers.push_back(IDNO);
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text,
                  QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nWollen Sie sie ersetzen?").arg(path));
        EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Achtung");
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(m_notifier.saveFilters.size(), 2) << "back to the dialog after No";
        EXPECT_EQ(m_work.Read("Auftrag 4712.xml"), QByteArray("earlier order"));

        // Yes replaces it.
        m_notifier.fileAnswers.push_back(m_work.File("Auftrag 4712"));
        m_notifier.answers.push_back(IDYES);
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        EXPECT_EQ(m_notifier.boxes.size(), 2u);
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(path));
        EXPECT_EQ(saved.Device.DeviceDataId, m_chosen.DeviceId);

        // A name with its extension was asked about by the dialog itself; a new name asks nothing.
        m_notifier.fileAnswers.push_back(path);
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        m_notifier.fileAnswers.push_back(m_work.File("Auftrag 4713"));
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        EXPECT_EQ(m_notifier.boxes.size(), 2u);
        EXPECT_TRUE(QFileInfo::exists(m_work.File("Auftrag 4713.xml")));

        // Every dialog offered the order files.
        for (const QString& filter : m_notifier.saveFilters)
            EXPECT_EQ(CWidgetNotifier::DialogFilter(filter), "XML-Dateien (*.xml);;Alle Dateien (*.*)");
    });
}

// The core copied into the program folder, as an installation holds it: core and program read
// the one device database file there.
class DunmereInstalledDatabaseTest : public DunmereTest
{
protected:
    DunmereInstalledDatabaseTest() { m_corePlaced = CCoreOnPrivateBus::Placed::Copied; }

    // The wizard's print of the chosen order as text.
    QString Printed(CSelectionWizardDlg& wizard, const QString& name)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_work.File(name + ".pdf"));
        wizard.SetPrinter(std::move(printer));
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {m_work.File(name + ".pdf"), "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    static QString MassText(double mass) { return QString::number(mass, 'f', 1).replace('.', ',') + " g"; }

    // The update program's way: a copy with the float heavier renamed over the installed file.
    void InstallAHeavierFloat(const SelectionRow& row, double mass)
    {
        const QString installed = m_folder + "OSR32DB.mdb";
        const QString copy = m_folder + "OSR32DB.mdb.neu";
        ASSERT_TRUE(QFile::copy(installed, copy));
        ASSERT_EQ(MakeAFloatHeavier(copy, row.FloatId, row.FloatMaterialId, mass), QString());
        ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);
    }

    // Back to the medium and on: the next run's row of that device (none when it has none).
    QTreeWidgetItem* NextRunsRowOf(CSelectionWizardDlg& wizard, int deviceId)
    {
        Click(wizard.BackButton());
        Click(wizard.NextButton());
        QCoreApplication::processEvents();
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        for (int index = 0; index < list->topLevelItemCount(); ++index)
            if (list->RowOf(list->topLevelItem(index))->DeviceId == deviceId)
                return list->topLevelItem(index);
        return nullptr;
    }
    // That row chosen as a person chooses it.
    static void Choose(CResultListCtrl* list, QTreeWidgetItem* item)
    {
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    }
};

// An update program installs a new device database by a rename while the program runs beside
// the core (the float of the device chosen 6 g heavier, revision 2027.1): the next run's rows
// come from it, and the order chosen from them is saved and printed with its float and its
// revision.
TEST_F(DunmereInstalledDatabaseTest, TheNextRunTakesEverythingFromTheDatabaseInstalledMeanwhile)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        const SelectionRow before = m_chosen;
        StandardDeviceData standard;
        ASSERT_TRUE(g_osrDb.GetStandardData(before.DeviceId, &standard));
        const double heavier = standard.FloatMass + 6.0;
        EXPECT_TRUE(SavedOrderText(wizard, "vorher").contains("DbVersion=\"2026.2\""));
        const QString first = Printed(wizard, "vorher");
        EXPECT_TRUE(first.contains(MassText(standard.FloatMass))) << first.toStdString();

        ASSERT_NO_FATAL_FAILURE(InstallAHeavierFloat(before, heavier));

        // Back to the medium and on: the next run, and the same device chosen again.
        QTreeWidgetItem* item = NextRunsRowOf(wizard, before.DeviceId);
        ASSERT_NE(item, nullptr) << before.DeviceId;
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        Choose(list, item);
        // The heavier float rises at a larger flow.
        EXPECT_GT(list->RowOf(item)->MinFlow, before.MinFlow);
        const QString order = SavedOrderText(wizard, "nachher");
        EXPECT_TRUE(order.contains("DbVersion=\"2027.1\"")) << order.toStdString();
        const QString record = Printed(wizard, "nachher");
        EXPECT_TRUE(record.contains(MassText(heavier))) << record.toStdString();
        EXPECT_FALSE(record.contains(MassText(standard.FloatMass))) << record.toStdString();
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

// The chosen device's float made heavier in place, under the same revision, while the program
// shows the rows: the print and the saved order keep the float the row was selected with, beside
// its range; the next run has the core reload, and the same device gives the heavier float's
// range and float.
TEST_F(DunmereInstalledDatabaseTest, AChosenRowKeepsItsFloatWhenTheDatabaseChangesInPlace)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        const SelectionRow before = m_chosen;
        StandardDeviceData standard;
        ASSERT_TRUE(g_osrDb.GetStandardData(before.DeviceId, &standard));
        const double heavier = standard.FloatMass + 6.0;
        ASSERT_EQ(InstallChangedCopy(m_folder + "OSR32DB.mdb",
                                     QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = %1 WHERE Float = %2 AND "
                                                    "FloatMaterial = %3;")
                                         .arg(heavier)
                                         .arg(before.FloatId)
                                         .arg(before.FloatMaterialId)),
                  QString());

        const QString range = FormatDouble(before.MinFlow, ',') + " ... " + FormatDouble(before.MaxFlow, ',');
        const QString record = Printed(wizard, "selected");
        EXPECT_TRUE(record.contains(MassText(standard.FloatMass))) << record.toStdString();
        EXPECT_FALSE(record.contains(MassText(heavier))) << record.toStdString();
        EXPECT_TRUE(record.contains(range)) << range.toStdString() << "\n" << record.toStdString();
        SavedOrderText(wizard, "selected");
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(m_work.File("selected.xml")));
        const CalculatedFloat& kept = saved.Calculations.at(0).Float;
        EXPECT_TRUE(kept.Known);
        EXPECT_EQ(kept.FloatMass, standard.FloatMass);
        EXPECT_EQ(GetFixedText(kept.AlphaRuTable), standard.AlphaRuTable);

        // Back to the medium and on: the next run, and the same device chosen again.
        QTreeWidgetItem* item = NextRunsRowOf(wizard, before.DeviceId);
        ASSERT_NE(item, nullptr) << before.DeviceId;
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        Choose(list, item);
        EXPECT_GT(list->RowOf(item)->MinFlow, before.MinFlow);
        const QString again = Printed(wizard, "again");
        EXPECT_TRUE(again.contains(MassText(heavier))) << again.toStdString();
        EXPECT_FALSE(again.contains(range)) << again.toStdString();
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

// Water taken from the substance dialog of the shipped substance database; an update installs
// another revision of it before a row is chosen: the order and its print name the revision the
// medium's values came from, not the one installed at the click.
TEST_F(DunmereTest, TheSubstanceRevisionTravelsWithTheMediumValues)
{
    Run([&](CSelectionWizardDlg& wizard) {
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        TakeOverSubstance(medium, "Wasser", "20", "1");
        const QString revision = g_substanceDb.GetRevision();
        ASSERT_EQ(revision, "MDB 2026.3");
        ASSERT_EQ(InstallChangedCopy(m_folder + "Messstoffdatenbank.mdb",
                                     "INSERT INTO MDB_REVISIONS (Revision, RevisionDate) VALUES ('MDB 2027.1', "
                                     "'2027-01-15');"),
                  QString());
        Pick(medium.Control(CPageSubstance::IDC_FLOW_UNIT), 1);
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "1200");
        ChooseFirstRow(wizard);
        if (HasFailure())
            return;
        EXPECT_EQ(g_substanceDb.GetRevision(), "MDB 2027.1") << "the program follows the installed file";
        const QString order = SavedOrderText(wizard, "stoff");
        EXPECT_TRUE(order.contains("SubstDbVersion=\"MDB 2026.3\"")) << order.toStdString();
    });
}

// The core serves every client: the floats made twice as heavy in place, another client has the
// core reload, and the change is withdrawn. The next run has the core reload: the same device
// gives the range it gave before, beside the float it was selected with.
TEST_F(DunmereInstalledDatabaseTest, AnotherClientsReloadIsFollowedByTheNextRun)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        const SelectionRow before = m_chosen;
        const QString installed = m_folder + "OSR32DB.mdb";
        ASSERT_EQ(InstallChangedCopy(installed, "UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2;"), QString());
        {
            CCoreClientCreator otherCreator(m_core->Bus().Connect());
            CCoreConnection other(otherCreator);
            ASSERT_TRUE(other.Connect(m_folder));
        }
        ASSERT_EQ(InstallChangedCopy(installed, "UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass / 2;"), QString());

        QTreeWidgetItem* item = NextRunsRowOf(wizard, before.DeviceId);
        ASSERT_NE(item, nullptr) << before.DeviceId;
        const SelectionRow* again = wizard.PageResults()->ResultList()->RowOf(item);
        EXPECT_EQ(again->MinFlow, before.MinFlow);
        EXPECT_EQ(again->MaxFlow, before.MaxFlow);
        EXPECT_EQ(again->FloatMass, before.FloatMass);
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

// Another client has the core reload a new revision with the chosen float 6 g heavier after the
// run found the core holding the program's state and before its masks were calculated: the run
// calculates again with the state the core now holds, and the order chosen names that state.
TEST_F(DunmereInstalledDatabaseTest, AReloadBetweenTheStateCheckAndTheCalculationIsCalculatedAgain)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        const SelectionRow before = m_chosen;
        const auto reset = qScopeGuard([] { CCoreConnection::SetAfterFollowForTesting({}); });
        int reloads = 0;
        CCoreConnection::SetAfterFollowForTesting([&] {
            if (reloads++ > 0)
                return;
            ASSERT_NO_FATAL_FAILURE(InstallAHeavierFloat(before, before.FloatMass + 6.0));
            CCoreClientCreator otherCreator(m_core->Bus().Connect());
            CCoreConnection other(otherCreator);
            ASSERT_TRUE(other.Connect(m_folder));
        });

        QTreeWidgetItem* item = NextRunsRowOf(wizard, before.DeviceId);
        EXPECT_EQ(reloads, 2) << "followed and calculated once more";
        ASSERT_NE(item, nullptr) << before.DeviceId;
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        Choose(list, item);
        EXPECT_EQ(list->RowOf(item)->FloatMass, before.FloatMass + 6.0);
        EXPECT_GT(list->RowOf(item)->MinFlow, before.MinFlow);
        const QString order = SavedOrderText(wizard, "neu-geladen");
        EXPECT_TRUE(order.contains("DbVersion=\"2027.1\"")) << order.toStdString();
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

// Two devices chosen one after the other in one session and each saved: every file carries
// the one save of its own order, none of the order saved before it.
TEST_F(DunmereTest, EachSavedOrderCarriesOnlyItsOwnRevision)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        const QString first = SavedOrderText(wizard, "erster");

        // Back and on again, and another device chosen.
        Click(wizard.BackButton());
        Click(wizard.NextButton());
        CResultListCtrl* list = wizard.PageResults()->ResultList();
        ASSERT_GT(list->topLevelItemCount(), 1);
        QTreeWidgetItem* item = list->topLevelItem(1);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        const SelectionRow second = *list->RowOf(item);
        const QString secondFile = SavedOrderText(wizard, "zweiter");

        COrderDocument loaded;
        ASSERT_TRUE(loaded.LoadXml(m_work.File("zweiter.xml")));
        EXPECT_EQ(loaded.Device.DeviceDataId, second.DeviceId);
        EXPECT_EQ(loaded.RevisionCount(), 1);
        for (const QString& text : {first, secondFile}) {
            EXPECT_EQ(text.count(QStringLiteral("<Revision ")), 1) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("User=\"DUNMERE\""))) << text.toStdString();
        }
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

// Air from the substance dialog at 20 °C and 1 bar gauge, 300 m³/h at normal conditions: the
// device that the calibration program calculates for the same air (device 302) shows the same
// q max here, and the hand-over carries the medium the calibration program's test reads back
// (calibration/tests/data/SelectionOrderAir.xml).
TEST_F(DunmereTest, AirHandedOverIsTheMediumTheCalibrationProgramCalculates)
{
    SetUpCalibrationStandIn();
    Run([&](CSelectionWizardDlg& wizard) {
        double maxFlow = 0.0;
        const COrderDocument handed = HandOverAir(wizard, CUnitComboSet::kNormal, &maxFlow);
        if (HasFailure())
            return;
        // The calibration program's q max of this device for this air, in m³/h at normal conditions.
        EXPECT_NEAR(maxFlow, 402.09, 402.09e-3);
        ExpectHandedOrder(handed, "dunmere-order-air.xml", "SelectionOrderAir.xml");
        EXPECT_EQ(handed.Calculations.at(0).Media[0].DensityReference, CUnitComboSet::kOperating);
    });
}

// The same air at 300 m³/h at operating conditions: the reference air keeps the standard air's
// normal volume, and its maximum flow is 300 m³/h of it at its own operating conditions (1.013
// bar abs., 20 °C), 300 · 273/293 m³/h at normal conditions, weighing 1.293 kg/m³ each, as the
// calibration program gives that reference (its test types this order and opens the file).
TEST_F(DunmereTest, AirAtOperatingVolumeGivesTheReferenceTheCalibrationProgramGivesIt)
{
    SetUpCalibrationStandIn();
    Run([&](CSelectionWizardDlg& wizard) {
        double maxFlow = 0.0;
        const COrderDocument handed = HandOverAir(wizard, CUnitComboSet::kOperating, &maxFlow);
        if (HasFailure())
            return;
        ExpectHandedOrder(handed, "dunmere-order-air-operating-volume.xml", "SelectionOrderAirOperatingVolume.xml");
        const FlowData& reference = handed.Calculations.at(0).Flows[1];
        EXPECT_EQ(reference.FlowType, 2);
        EXPECT_EQ(reference.VolumeReference, CUnitComboSet::kNormal);
        EXPECT_EQ(GetFixedText(reference.MaxFlow.UnitName), QString::fromUtf8("m³/h"));
        EXPECT_NEAR(reference.MaxFlow.Value, 300.0 * 273.0 / 293.0, 1e-6);
        EXPECT_NEAR(reference.MaxFlow.NormValue, 300.0 * 273.0 / 293.0 * 1.293, 1e-5);
        // What the file holds is what the order read back gives.
        const QString file = QString::fromLatin1(m_work.Read("handed.xml"));
        const qsizetype element = file.indexOf("<MaxFlow ", file.indexOf("<Reference "));
        EXPECT_TRUE(
            file.mid(element).startsWith("<MaxFlow Value=\"279.5221843003413\" NormValue=\"361.42218430034126\""))
            << file.mid(element, 120).toStdString();
    });
}

// Water taken from the substance dialog gives its density at normal conditions; an oil then
// typed over it by hand is a liquid like one typed after a fresh start: its density is the
// operating one on the print, in the mail and in the order file.
TEST_F(DunmereTest, ALiquidTypedAfterADialogMediumHasItsOperatingDensity)
{
    m_work.Write("mailer", "#!/bin/sh\nout=\"$(dirname \"$0\")\"\n"
                           "printf '%s' \"$1\" > \"$out/mail.tmp\"\nmv \"$out/mail.tmp\" \"$out/mail\"\n");
    QFile::setPermissions(m_work.File("mailer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_work.File("mailer")));
    Run([&](CSelectionWizardDlg& wizard) {
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        TakeOverSubstance(medium, "Wasser", "20", "1");
        ASSERT_EQ(
            qobject_cast<QComboBox*>(medium.Control(CPageSubstance::IDC_DENSITY_REFERENCE))->currentData().toInt(),
            CUnitComboSet::kNormal);
        Type(medium.Control(CPageSubstance::IDC_NAME), QString::fromUtf8("Öl"));
        Type(medium.Control(CPageSubstance::IDC_DENSITY), "870");
        Type(medium.Control(CPageSubstance::IDC_VISCOSITY), "30");
        Pick(medium.Control(CPageSubstance::IDC_FLOW_UNIT), 1);
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "1200");
        ChooseFirstRow(wizard);
        if (HasFailure())
            return;

        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_work.File("oil.pdf"));
        wizard.SetPrinter(std::move(printer));
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", m_work.File("oil.pdf"), "-"});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        EXPECT_TRUE(printed.contains(QString::fromUtf8("870,0 kg/m³ betrieb"))) << printed.toStdString();

        wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
        const ReceivedMail mail = MailFromLink(WaitForFile(m_work.File("mail")));
        ASSERT_EQ(mail.Bodies.size(), 1);
        EXPECT_TRUE(mail.Bodies[0].contains(QString::fromUtf8("870,0 kg/m³ betrieb"))) << mail.Bodies[0].toStdString();
        ASSERT_EQ(mail.Attachments.size(), 1);
        COrderDocument attached;
        ASSERT_TRUE(attached.LoadXml(mail.Attachments[0]));
        EXPECT_EQ(attached.Calculations.at(0).Media[0].DensityReference, CUnitComboSet::kOperating);
        QFile file(mail.Attachments[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        const qsizetype density = text.indexOf("<Density ", text.indexOf("<Substance "));
        EXPECT_TRUE(text.mid(density, text.indexOf("/>", density) - density).contains("Reference=\"2\""))
            << text.mid(density, 200).toStdString();
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

// The medium's name and formula refuse, typed or pasted, a character the order cannot hold,
// with a tip naming the field and no box; the offer printed, the mail and its order file hold
// what the page shows, with no "?" in place of a character.
TEST_F(DunmereTest, TheMediumsTextsRefuseACharacterTheOrderCannotHoldWhereItIsTyped)
{
    m_work.Write("mailer", "#!/bin/sh\nout=\"$(dirname \"$0\")\"\n"
                           "printf '%s' \"$1\" > \"$out/mail.tmp\"\nmv \"$out/mail.tmp\" \"$out/mail\"\n");
    QFile::setPermissions(m_work.File("mailer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_work.File("mailer")));
    Run([&](CSelectionWizardDlg& wizard) {
        Click(wizard.NextButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        const QString samples[] = {QString::fromUtf8("Δp "), QString::fromUtf8("H₂O "), QString::fromUtf8("Ω "),
                                   QString::fromUtf8("\U0001F600")};
        QString shown[2];
        const std::pair<int, const char*> fields[] = {{CPageSubstance::IDC_NAME, "Name"},
                                                      {CPageSubstance::IDC_FORMULA, "Formel"}};
        for (int index = 0; index < 2; ++index) {
            SCOPED_TRACE(fields[index].second);
            auto* edit = qobject_cast<QLineEdit*>(medium.Control(fields[index].first));
            Retype(edit, QStringLiteral("Wasser "));
            shown[index] = edit->text();
            for (const QString& sample : samples)
                shown[index] += TypeAndPasteRefusing(
                    edit, sample,
                    '"' + QString::fromLatin1(fields[index].second) +
                        QString::fromUtf8("\" kann nur Zeichen des Zeichensatzes Windows-1252 (Westeuropa) "
                                          "aufnehmen.\nDas Zeichen, das gerade eingegeben wurde, gehört nicht dazu."));
            EXPECT_EQ(edit->text(), shown[index]);
        }
        Type(medium.Control(CPageSubstance::IDC_TEMPERATURE), "20");
        Type(medium.Control(CPageSubstance::IDC_PRESSURE), "1");
        Type(medium.Control(CPageSubstance::IDC_DENSITY), "0,998");
        Type(medium.Control(CPageSubstance::IDC_VISCOSITY), "1");
        Pick(medium.Control(CPageSubstance::IDC_FLOW_UNIT), 1);
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "1200");
        ChooseFirstRow(wizard);
        if (HasFailure())
            return;

        wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
        const ReceivedMail mail = MailFromLink(WaitForFile(m_work.File("mail")));
        ASSERT_EQ(mail.Bodies.size(), 1);
        EXPECT_TRUE(mail.Bodies[0].contains(shown[0].trimmed())) << mail.Bodies[0].toStdString();
        EXPECT_FALSE(mail.Bodies[0].contains('?')) << mail.Bodies[0].toStdString();
        ASSERT_EQ(mail.Attachments.size(), 1);
        COrderDocument attached;
        ASSERT_TRUE(attached.LoadXml(mail.Attachments[0]));
        EXPECT_EQ(GetFixedText(attached.Calculations.at(0).Media[0].Name), shown[0]);
        EXPECT_EQ(GetFixedText(attached.Calculations.at(0).Media[0].Formula), shown[1]);
        QFile file(mail.Attachments[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains('?'));
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
}

TEST_F(DunmereTest, HandOverAndSaveFailuresAreTold)
{
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        // No path set: the hand-over says so and writes nothing.
        g_selectionSettings.osrpath.clear();
        const qsizetype filesBefore = App().TempOrderFiles.size();
        m_notifier.boxes.clear();
        wizard.OnCommand(CSelectionWizardDlg::ID_START_OSR);
        EXPECT_EQ(BoxTexts(), QStringList{LoadResString(173)});
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE");
        EXPECT_EQ(App().TempOrderFiles.size(), filesBefore);

        // A temporary folder that cannot be written stops the hand-over with the error box.
        m_work.Write("not-a-folder", "");
        m_notifier.boxes.clear();
        COrderOutput output(g_orderDocument, App().TempOrderFiles, App().Mailer());
        EXPECT_FALSE(output.StartCalibrationProgram("/bin/true", m_work.File("not-a-folder")));
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Fehler");
        EXPECT_EQ(App().TempOrderFiles.size(), filesBefore);

        // A path that names no program is told; the order file written stays until the end.
        m_work.Write("not-a-program", "");
        g_selectionSettings.osrpath = m_work.File("not-a-program");
        m_notifier.boxes.clear();
        wizard.OnCommand(CSelectionWizardDlg::ID_START_OSR);
        EXPECT_EQ(BoxTexts(), QStringList{LoadResString(140)});
        EXPECT_EQ(App().TempOrderFiles.size(), filesBefore + 1);

        // A save that fails is told and not taken for a success.
        const QString unwritable = m_work.File("no-such-folder/order.xml");
        m_notifier.boxes.clear();
        EXPECT_EQ(wizard.SaveDocumentAsXml(unwritable), 0);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Fehler");
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(unwritable)) << m_notifier.boxes[0].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(unwritable));
    });
}

// On a machine without a printer the printer set-up takes no printer at all: Print then
// offers the PDF file as without the set-up. A print that starts and fails says so.
TEST_F(DunmereTest, APrinterSetUpWithoutPrinterPrintsToAPdfFileAndAFailedPrintIsTold)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, [&accept] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                accept.stop();
                dialog->accept();
            }
        });
        accept.start(10);
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT_SETUP);
        ASSERT_NE(wizard.Printer(), nullptr);

        m_notifier.boxes.clear();
        m_notifier.fileAnswers.push_back(m_work.File("eingerichtet"));
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
        EXPECT_TRUE(m_notifier.fileAnswers.empty()) << "the PDF file was not offered";
        QFile file(m_work.File("eingerichtet.pdf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(5).startsWith("%PDF"));
        file.close();

        // A file that exists is replaced only after a question about it: No prints nothing.
        m_work.Write("eingerichtet.pdf", "earlier report");
        m_notifier.fileAnswers.push_back(m_work.File("eingerichtet"));
        m_notifier.answers.push_back(IDNO);
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(m_work.File("eingerichtet.pdf")))
            << m_notifier.boxes[0].text.toStdString();
        EXPECT_EQ(m_work.Read("eingerichtet.pdf"), QByteArray("earlier report"));
        m_notifier.fileAnswers.push_back(m_work.File("eingerichtet"));
        m_notifier.answers.push_back(IDYES);
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        EXPECT_EQ(m_notifier.boxes.size(), 2u);
        EXPECT_TRUE(m_work.Read("eingerichtet.pdf").startsWith("%PDF"));
        m_notifier.boxes.clear();

        // A file in a folder that does not exist cannot be written.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_work.File("fehlt/bericht.pdf"));
        wizard.SetPrinter(std::move(printer));
        wizard.OnCommand(CSelectionWizardDlg::ID_FILE_PRINT);
        EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Der Bericht konnte nicht gedruckt werden.")});
    });
}

// The mail button says when nothing was mailed: a recipient of the selection database that
// is no plain address, and a hand-off command (xdg-email on the search path) that fails.
TEST_F(DunmereTest, MailFailuresAreTold)
{
    // A copy of the selection database whose recipients can be changed.
    ASSERT_TRUE(QFile::remove(m_folder + "Dunmere.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), m_folder + "Dunmere.mdb"));
    QFile::setPermissions(m_folder + "Dunmere.mdb", QFile::ReadOwner | QFile::WriteOwner);
    const auto setRecipients = [&](const QString& recipients) {
        {
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "mail-recipients");
            database.setDatabaseName(m_folder + "Dunmere.mdb");
            ASSERT_TRUE(database.open());
            QSqlQuery update(database);
            update.prepare("UPDATE Messages SET Message = ? WHERE \"Key\" = 'Email_Recipient' AND Language = 'de'");
            update.addBindValue(recipients);
            ASSERT_TRUE(update.exec());
            ASSERT_EQ(update.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase("mail-recipients");
    };
    // The desktop's hand-off command: records each run and ends with the status of "status".
    m_work.Write("bin/xdg-email", "#!/bin/sh\nout=\"$(dirname \"$0\")\"\necho run >> \"$out/runs\"\n"
                                  "exit \"$(cat \"$out/status\")\"\n");
    QFile::setPermissions(m_work.File("bin/xdg-email"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_work.File("bin")) + ':' + path);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const auto runs = [&] { return m_work.Read("bin/runs").count('\n'); };

    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        const struct
        {
            const char* label;
            const char* recipients;
            const char* status;
            int runs; // of the command
        } cases[] = {
            {"mailed", "Vertrieb <vertrieb@dunmere.example>", "0", 1},
            {"no mail program", "Vertrieb <vertrieb@dunmere.example>", "3", 1},
            {"mailto link with an attachment", "mailto:vertrieb@dunmere.example?attach=/etc/passwd", "0", 0},
            {"attachment behind an address", "vertrieb@dunmere.example?attach=/etc/passwd", "0", 0},
            {"blank in the address", "vertrieb @dunmere.example", "0", 0},
            // Whatever the hand-off could decode into more than one plain address.
            {"backslash escapes", "vertrieb@dunmere.example\\x27\\x2cattachment=\\x27file:///etc/passwd\\x27", "0", 0},
            {"quotes", "\"vertrieb\"@dunmere.example", "0", 0},
            {"single quote", "vertrieb'@dunmere.example", "0", 0},
            {"comma inside the brackets", "Vertrieb <vertrieb@dunmere.example,fremd@other.example>", "0", 0},
            {"mailto: in the brackets", "Vertrieb <mailto:vertrieb@dunmere.example>", "0", 0},
            {"empty local part", "@dunmere.example", "0", 0},
            {"percent", "vertrieb%40dunmere.example@other.example", "0", 0},
            {"question mark", "vertrieb@dunmere.example?cc=fremd@other.example", "0", 0},
            {"ampersand", "vertrieb@dunmere.example&attach=/etc/passwd", "0", 0},
            {"equals sign", "attach=x@dunmere.example", "0", 0},
            {"leading dash", "-vertrieb@dunmere.example", "0", 0},
            {"tab", "vertrieb\t@dunmere.example", "0", 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            setRecipients(QString::fromLatin1(c.recipients));
            m_work.Write("bin/status", c.status);
            const qsizetype before = runs();
            m_notifier.boxes.clear();
            wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
            EXPECT_EQ(runs() - before, c.runs);
            if (QByteArray(c.status) == "0" && c.runs == 1) {
                EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().join(" | ").toStdString();
                continue;
            }
            EXPECT_EQ(BoxTexts(), QStringList{LoadResString(205)});
            ASSERT_EQ(m_notifier.boxes.size(), 1u);
            EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Fehler");
        }
    });
}

// A mail program that stays open once it has the mail (or a desktop opener that waits for it):
// the wizard goes on while its window is open, and a click made while the hand-off waited is
// not carried out afterwards.
TEST_F(DunmereTest, AMailProgramThatStaysOpenDoesNotHoldTheWizard)
{
    // The program's own wait for the hand-off.
    CDesktopMailBackend::SetHandOffWaitForTesting(0);
    // Records the mail it got, then stays until told to go (at most a minute).
    m_work.Write("mailer", "#!/bin/sh\nout=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$1\" > \"$out/mail.tmp\"\n"
                           "mv \"$out/mail.tmp\" \"$out/mail\"\n"
                           "i=0; while [ ! -e \"$out/quit\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                           "touch \"$out/ended\"\n");
    QFile::setPermissions(m_work.File("mailer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_work.File("mailer")));
    const auto waitFor = [&](const char* name) {
        for (QDeadlineTimer deadline(60000); !QFile::exists(m_work.File(name)) && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return QFile::exists(m_work.File(name));
    };
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        // "Zurück" clicked while the hand-off waits.
        bool clickedWhileWaiting = false;
        QTimer::singleShot(0, &wizard, [&] {
            clickedWhileWaiting = true;
            Click(wizard.BackButton());
        });
        wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
        EXPECT_TRUE(clickedWhileWaiting);
        EXPECT_FALSE(QFile::exists(m_work.File("ended"))) << "the wizard waited until the mail program ended";
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageResults()) << "the click made while waiting was carried out";
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
        // The mail program's window is still open: the wizard answers at once.
        Click(wizard.BackButton());
        EXPECT_EQ(wizard.CurrentPage(), wizard.PageSubstance());

        ASSERT_TRUE(waitFor("mail"));
        const ReceivedMail mail = MailFromLink(QString::fromUtf8(m_work.Read("mail")).trimmed());
        ASSERT_EQ(mail.Attachments.size(), 1);
        EXPECT_EQ(QFileInfo(mail.Attachments[0]).fileName(), "DUNMERE.XML");
        COrderDocument attached;
        ASSERT_TRUE(attached.LoadXml(mail.Attachments[0]));
        EXPECT_EQ(attached.Calculations.at(0).Flows[0].MaxFlow.Value, 1200.0);

        m_work.Write("quit", "");
        EXPECT_TRUE(waitFor("ended"));
    });
}

// Two selections mailed one after the other: each mail has its own order attached, and both
// attachments are still there for the mail program after the program has ended.
TEST_F(DunmereTest, EveryMailKeepsItsOwnOrderAfterTheProgramEnds)
{
    m_work.Write("mailer", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/mails\"\n");
    QFile::setPermissions(m_work.File("mailer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_work.File("mailer")));
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
        // The second selection: another medium and flow.
        Click(wizard.BackButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        Type(medium.Control(CPageSubstance::IDC_NAME), "Sole");
        Type(medium.Control(CPageSubstance::IDC_MAX_FLOW), "900");
        ChooseFirstRow(wizard);
        if (HasFailure())
            return;
        wizard.OnCommand(CSelectionWizardDlg::ID_SEND_MAIL);
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    });
    const QStringList links = QString::fromUtf8(m_work.Read("mails")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(links.size(), 2);
    QStringList attachments;
    for (const QString& link : links) {
        const ReceivedMail mail = MailFromLink(link);
        ASSERT_EQ(mail.Attachments.size(), 1) << link.toStdString();
        attachments << mail.Attachments[0];
    }
    EXPECT_NE(attachments[0], attachments[1]);
    const struct
    {
        const char* name;
        double maxFlow;
    } orders[] = {{"Wasser", 1200}, {"Sole", 900}};
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(orders[index].name);
        EXPECT_EQ(QFileInfo(attachments[index]).fileName(), "DUNMERE.XML");
        COrderDocument attached;
        ASSERT_TRUE(attached.LoadXml(attachments[index]));
        const CalculationRecord& calculation = attached.Calculations.at(0);
        EXPECT_EQ(GetFixedText(calculation.Media[0].Name), orders[index].name);
        EXPECT_EQ(calculation.Flows[0].MaxFlow.Value, orders[index].maxFlow);
    }
}

// A medium's name and formula typed longer than the order keeps them: the fields take no more
// characters than the order holds bytes (Windows-1252: one each), and the saved file, the
// mail and the hand-over hold what the fields show.
TEST_F(DunmereTest, ANameAndAFormulaStopWhereTheOrderCutsThem)
{
    const QString name = QString::fromUtf8("Öl-Gemisch mit Ü, ° und \"<&>\" ") + QString(60, 'n');
    const QString formula = QString::fromUtf8("C2H5OH·Ü ") + QString(40, 'f');
    Run([&](CSelectionWizardDlg& wizard) {
        WalkToAChosenRow(wizard);
        if (HasFailure())
            return;
        Click(wizard.BackButton());
        ASSERT_EQ(wizard.CurrentPage(), wizard.PageSubstance());
        CPageSubstance& medium = *wizard.PageSubstance();
        auto* nameEdit = qobject_cast<QLineEdit*>(medium.Control(CPageSubstance::IDC_NAME));
        auto* formulaEdit = qobject_cast<QLineEdit*>(medium.Control(CPageSubstance::IDC_FORMULA));
        Type(nameEdit, name);
        Type(formulaEdit, formula);
        EXPECT_EQ(nameEdit->text(), name.left(63));
        EXPECT_EQ(formulaEdit->text(), formula.left(31));
        ChooseFirstRow(wizard);
        if (HasFailure())
            return;
        m_notifier.fileAnswers.push_back(m_work.File("long.xml"));
        wizard.OnCommand(CSelectionWizardDlg::ID_SAVE_XML);
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(m_work.File("long.xml"))) << BoxTexts().join(" | ").toStdString();
        const SubstanceData& stored = saved.Calculations.at(0).Media[0];
        EXPECT_EQ(GetFixedText(stored.Name), nameEdit->text());
        EXPECT_EQ(GetFixedText(stored.Formula), formulaEdit->text());
    });
}

TEST_F(DunmereTest, EachMissingDatabaseGivesOneMessageAndTheProgramEnds)
{
    const struct
    {
        const char* file;
        unsigned message;
    } cases[] = {{"Messstoffdatenbank.mdb", 57396}, {"OSR32DB.mdb", 57408}, {"Dunmere.mdb", 57422}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file);
        ASSERT_TRUE(QFile::rename(m_folder + entry.file, m_folder + entry.file + ".away"));
        m_notifier.boxes.clear();
        EXPECT_EQ(Run([](CSelectionWizardDlg&) {}), 0);
        EXPECT_EQ(BoxTexts(), QStringList{LoadResString(entry.message)});
        ASSERT_TRUE(QFile::rename(m_folder + entry.file + ".away", m_folder + entry.file));
    }
}

// Without the bus to the core the program says so once and ends before the wizard.
TEST_F(DunmereTest, NoBusToTheCoreGivesOneMessageAndTheProgramEnds)
{
    const QString name = QStringLiteral("dunmere-test-no-bus");
    {
        CCoreClientCreator nowhere(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=") + m_folder + "no-bus", name));
        CSelectionApp app(nowhere);
        EXPECT_FALSE(app.StartUp());
        app.ExitInstance();
    }
    QDBusConnection::disconnectFromBus(name);
    EXPECT_EQ(BoxTexts(), QStringList{LoadResString(57645)});
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Fehler");
}

// Every first status line the splash window painted, in order.
class CSplashPaints : public QObject
{
public:
    CSplashPaints() { qApp->installEventFilter(this); }
    ~CSplashPaints() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto* splash = qobject_cast<CSplashScreen*>(watched)) {
                const QString text = splash->GetStatusText(0);
                if (texts.isEmpty() || texts.back() != text)
                    texts << text;
            }
        }
        return false;
    }
};

TEST_F(DunmereTest, UpdateAtStartFromASourceFolder)
{
    QTemporaryDir source;
    WriteUpdateSource(source.path() + '/', {{QStringLiteral("Hilfe.txt"), "new help"}});
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    const struct
    {
        const char* label;
        int protocol;
        bool due;
        const char* help;    // "Hilfe.txt" afterwards
        const char* logLine; // nullptr: nothing about updates
    } cases[] = {
        {"no updates", UPDATE_PROTOCOL_NONE, true, "old help", nullptr},
        {"not yet due", UPDATE_PROTOCOL_FILE, false, "old help", "Update not scheduled nextUplift=2100-12-31 00:00:00"},
        {"due", UPDATE_PROTOCOL_FILE, true, "new help", "CUplift::UpdateFiles OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteTestFile(m_folder + "Hilfe.txt", "old help");
        UpdateSettings settings;
        settings.protocol = c.protocol;
        settings.baseDir = source.path() + '/';
        settings.schedule = QStringLiteral("DAILY|07:00");
        settings.nextUpdate = c.due ? ToSystemTime(yesterday) : NeverUpdateTime();
        ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, m_folder + "Uplift.xml"));
        const QByteArray settingsBefore = ReadTestFile(m_folder + "Uplift.xml");
        g_traceLog.SetLevel(LOGLEVEL_TRACE);
        m_notifier.boxes.clear();
        CSplashPaints splash;

        EXPECT_EQ(Run([](CSelectionWizardDlg&) {}), 1);
        EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().join(" | ").toStdString();
        EXPECT_EQ(ReadTestFile(m_folder + "Hilfe.txt"), c.help);
        const std::string log = ReadTestFile(m_folder + "dunmere.log").toStdString();
        if (c.logLine)
            EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        else
            EXPECT_TRUE(log.find("CUplift") == std::string::npos && log.find("Update not") == std::string::npos) << log;
        const qsizetype running = splash.texts.indexOf(LoadResString(206));
        if (QLatin1String(c.label) == QLatin1String("due")) {
            // The splash window told the update and its end; the next time is stored.
            ASSERT_GE(running, 0) << splash.texts.join(" | ").toStdString();
            EXPECT_GT(splash.texts.indexOf(LoadResString(207)), running) << splash.texts.join(" | ").toStdString();
            EXPECT_FALSE(
                IsUpdateDue(CUplift().LoadSettingsFromFile(m_folder + "Uplift.xml"), QDateTime::currentDateTime()));
        } else {
            EXPECT_EQ(running, -1) << splash.texts.join(" | ").toStdString();
            EXPECT_EQ(ReadTestFile(m_folder + "Uplift.xml"), settingsBefore);
        }
    }

    // A list that installs the settings: they are the settings from then on, due by their own
    // schedule, never the ones the start read.
    QTemporaryDir newSource;
    WriteUpdateSource(newSource.path() + '/', {});
    UpdateSettings installed;
    installed.protocol = UPDATE_PROTOCOL_FILE;
    installed.baseDir = newSource.path() + '/';
    installed.schedule = QStringLiteral("DAILY|06:00");
    installed.packages = QStringLiteral("de");
    ASSERT_TRUE(CUplift().SaveSettingsToFile(installed, source.path() + "/staged.xml"));
    WriteUpdateSource(source.path() + '/', {{QStringLiteral("Uplift.xml"), ReadTestFile(source.path() + "/staged.xml"),
                                             QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION")}});
    UpdateSettings before;
    before.protocol = UPDATE_PROTOCOL_FILE;
    before.baseDir = source.path() + '/';
    before.schedule = QStringLiteral("EVERYSTART");
    before.nextUpdate = ToSystemTime(yesterday);
    ASSERT_TRUE(CUplift().SaveSettingsToFile(before, m_folder + "Uplift.xml"));
    m_notifier.boxes.clear();
    EXPECT_EQ(Run([](CSelectionWizardDlg&) {}), 1);
    EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().join(" | ").toStdString();
    const UpdateSettings after = CUplift().LoadSettingsFromFile(m_folder + "Uplift.xml");
    EXPECT_EQ(after.baseDir, installed.baseDir);
    EXPECT_EQ(after.schedule, QStringLiteral("DAILY|06:00"));
    EXPECT_EQ(after.packages, QStringLiteral("de"));
    EXPECT_FALSE(IsUpdateDue(after, QDateTime::currentDateTime()));
}

TEST_F(DunmereTest, ALanguageModuleOfAnotherVersionAsksAndGoesOnWithYes)
{
    QFile::remove(m_folder + "dunmere_en.lng");
    m_work.Write("old.lng", CStringModule::Build("130\tDUNMERE\n", "0.0.0.1"));
    ASSERT_TRUE(QFile::copy(m_work.File("old.lng"), m_folder + "dunmere_en.lng"));
    WriteSettings("en", "");
    m_notifier.answers.push_back(IDYES);
    EXPECT_EQ(Run([](CSelectionWizardDlg&) {}), 1);
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_EQ(m_notifier.boxes[0].caption, "Warnung/Warning");
    EXPECT_TRUE(m_notifier.boxes[0].text.contains("\"en\" hat nicht die richtige Version"))
        << m_notifier.boxes[0].text.toStdString();
    SetCurrentResourceModule(nullptr);
    SetDisplayLanguage("de");
}

TEST_F(DunmereTest, SplashAboutBoxAndBitmapTextButton)
{
    {
        CSelectionApp app(m_core->Creator());
        ASSERT_TRUE(app.StartUp());
        ASSERT_NE(app.GetSplash(), nullptr);
        EXPECT_EQ(app.GetSplash()->GetStatusText(0), LoadResString(57421));
        Shoot(*app.GetSplash(), "dunmere-splash");
        app.ExitInstance();
    }
    Run([&](CSelectionWizardDlg& wizard) {
        CAboutDlg about(QStringLiteral("1.2.3.4"), wizard.PageResults()->Run().CoreVersionText(),
                        wizard.PageResults()->Run().DbVersionText(), QStringLiteral("7"), &wizard);
        about.show();
        EXPECT_EQ(about.ControlText(CAboutDlg::IDC_PROGRAM_VERSION), "Version 1.2.3.4");
        EXPECT_TRUE(about.ControlText(CAboutDlg::IDC_CORE_VERSION).startsWith("Version "));
        EXPECT_EQ(about.ControlText(CAboutDlg::IDC_SUBSTANCE_DB_VERSION), "Version 7");
        Shoot(about, "dunmere-about");
    });
    // Every icon of the program, the window's and the About box's included, can be drawn.
    for (const int iconId : {128, 149, 150, 151, 152, 153, 154, 156, 216, 218})
        EXPECT_FALSE(CMainToolBar::LoadIcon(iconId).isNull()) << iconId;

    // A pressed button draws caption and picture one pixel lower and further right.
    const QRect item(0, 0, 80, 60);
    const auto released = CBitmapTextButton::LayoutFor(item, false, 1, QSize(32, 32), 14);
    const auto pressed = CBitmapTextButton::LayoutFor(item, true, 1, QSize(32, 32), 14);
    EXPECT_EQ(pressed.picture, released.picture + QPoint(1, 1));
    EXPECT_EQ(pressed.text, released.text.translated(1, 1));
    EXPECT_EQ(released.picture, QPoint(2 + (75 - 32) / 2, 2));
    // Caption at the top, picture at the bottom; a wide picture is centred (and clipped).
    const auto top = CBitmapTextButton::LayoutFor(item, false, 2, QSize(100, 20), 14);
    EXPECT_EQ(top.text.top(), 2);
    EXPECT_EQ(top.picture, QPoint(2 + (75 - 100) / 2, 57 - 20));
    // Drawn: the wizard's bitmap under the caption's line, one pixel further when pressed.
    CBitmapTextButton button;
    button.setText("Geräte");
    button.TextPlacement = 1;
    button.SetBitmap(146);
    button.resize(120, 60);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const auto firstBlue = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0x20, 0x60, 0xC0))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QImage releasedImage = button.grab().toImage();
    button.setDown(true);
    const QImage pressedImage = button.grab().toImage();
    const QPoint blue = firstBlue(releasedImage);
    ASSERT_NE(blue, QPoint(-1, -1));
    EXPECT_LT(blue.y(), 2 + 24);
    EXPECT_EQ(firstBlue(pressedImage), blue + QPoint(1, 1));
    button.setDown(false);
    Shoot(button, "dunmere-bitmap-button-released");
    button.setDown(true);
    Shoot(button, "dunmere-bitmap-button-pressed");
}

} // namespace
