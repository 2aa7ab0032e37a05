/*
 * Carries out the fixture's set-up, tear-down and user-like actions. SetUp saves process-wide
 * state once, points the registry at a temporary folder, fills the program folder with links and
 * writable copies of the build's files, writes a configuration and builds the application on the
 * chosen core creator; StartMainWindow must come next, before any action on the main dialog.
 * TearDown destroys the dialog before the application, resets the global order, lists and
 * configuration, and restores the saved process state. Each action ends in ProcessEvents, so the
 * work it posts is done before the test checks.
 */
#include "MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "DataLink.h"
#include "DocumentPage.h"
#include "LoadDataDlg.h"
#include "OsrProductionDb.h"
#include "SubstanceDlg.h"

#include "ExtensionManager.h"
#include "ExternalProgramList.h"
#include "MainToolBar.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "PageResults.h"
#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "QtTranslations.h"
#include "Registry.h"
#include "UserUnits.h"

void CMainWindowFixture::SetUp()
{
    m_scopedNotifier = std::make_unique<CScopedNotifier>(&m_notifier);
    // Restart runs SetUp again on the same object; the flag keeps the first saved values, so a
    // restart never records the test's own language or registry as the ones to restore.
    if (!m_previousStateSaved) {
        m_previousRegistry = qgetenv("OSR_REGISTRY_ROOT");
        m_previousDisplayLanguage = DisplayLanguage();
        m_previousQtTranslation = CQtTranslations::Installed();
        m_previousStateSaved = true;
    }
    m_previousMachineRegistry = CRegistry::MovedMachineStore();
    UseTestRegistry(m_registry.path());

    const QString bin = QStringLiteral(OSR_BIN_DIR "/");
    // A test may start several times: each start gets the shipped files again.
    for (const char* name : {"ostrel", "OSR32DB.mdb", "Messstoffdatenbank.mdb", "Reports", "ostrel_en.lng",
                             "ostrel.html", "HartBase.xml"}) {
        // Neither QFile::link nor QFile::copy overwrites an existing file, so an earlier start's
        // file is removed first.
        QFile::remove(m_programFolder.File(name));
        ASSERT_TRUE(QFile::link(bin + name, m_programFolder.File(name))) << name;
    }
    // These two are copied, not linked, and given owner read and write, so writing them never
    // touches the build's files.
    for (const char* name : {"ExternalPrograms.xml", "UserUnits.xml"}) {
        QFile::remove(m_programFolder.File(name));
        ASSERT_TRUE(QFile::copy(bin + name, m_programFolder.File(name))) << name;
        QFile::setPermissions(m_programFolder.File(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    OverrideExecutablePathForTesting(m_programFolder.File("ostrel"));
    WriteConfig(QStringLiteral("de"));
    m_fakeCore = std::make_unique<CFakeCore>();
    m_fakeCoreCreator = std::make_unique<CFakeCoreCreator>(*m_fakeCore);
    // The virtual creator is asked only now, after the fake core creator exists, because the
    // default returns that one.
    m_coreCreator = &MakeCoreCreator();
    m_app = std::make_unique<CMainApp>(*m_coreCreator);
}

void CMainWindowFixture::TearDown()
{
    if (m_dialog) {
        // The application drops its pointer before the dialog is destroyed, so ExitInstance never
        // reaches a deleted window.
        m_app->MainDialog = nullptr;
        m_dialog.reset();
    }
    if (m_app) {
        m_app->ExitInstance();
        m_app.reset();
    }
    g_extensionManager.UnloadAll();
    g_orderDocument = COrderDocument();
    g_externalPrograms.RemoveAll();
    g_userUnits.RemoveAll();
    g_programConfig.SetDefaults();
    ProcessEvents();
    OverrideExecutablePathForTesting(QString());
    // The program's language is the process's: the next test starts in the one before.
    SetDisplayLanguage(m_previousDisplayLanguage);
    CQtTranslations::Install(m_previousQtTranslation);
    qputenv("OSR_REGISTRY_ROOT", m_previousRegistry);
    CRegistry::MoveMachineStore(m_previousMachineRegistry);
    // Released last, so boxes raised during tear-down still reach the recording notifier.
    m_scopedNotifier.reset();
}

void CMainWindowFixture::CreateProductionDatabase(const QString& connection)
{
    ASSERT_TRUE(CDataLink::WriteFile(
        ProgramFolder() + "Produktion.udl",
        connection.isEmpty() ? "Provider=SQLite;Data Source=" + ProgramFolder() + "production.sqlite" : connection));
    OsrProductionDb database;
    ASSERT_EQ(database.Open(ProgramFolder() + "Produktion.udl"), S_OK);
    ASSERT_TRUE(database.CreateTables());
    WriteConfig(QStringLiteral("de"), QStringLiteral("Produktion"));
}

void CMainWindowFixture::ReadFromDatabase(const QString& serialNo)
{
    // TriggerMenu blocks in the dialog's modal loop; this zero-delay timer fires inside that loop,
    // fills in the serial number and accepts.
    QTimer::singleShot(0, [serialNo] {
        auto* dialog = qobject_cast<CLoadDataDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Edit()->setText(serialNo);
        dialog->accept();
    });
    TriggerMenu(ID_READ_FROM_DATABASE);
}

void CMainWindowFixture::WriteConfig(const QString& language, const QString& dbConnection)
{
    CProgramConfig config;
    config.SetDefaults();
    config.Language = language;
    config.DbConnection = dbConnection;
    ASSERT_TRUE(config.Save(m_programFolder.File("Ostrel32.cfg")));
}

bool CMainWindowFixture::StartMainWindow(const QStringList& arguments, const QString& userName, const QString& password)
{
    // The start-up's login is answered with these credentials instead of a prompt.
    m_app->LoginPrompt = [userName, password](QString& user, QString& word) {
        user = userName;
        word = password;
        return true;
    };
    if (!m_app->StartUp(arguments))
        return false;
    m_dialog = std::make_unique<CMainDlg>(*m_coreCreator);
    m_app->MainDialog = m_dialog.get();
    m_dialog->OnInitDialog();
    m_dialog->show();
    ProcessEvents();
    return true;
}

void CMainWindowFixture::UseOrder(const COrderDocument& order)
{
    COrderDocument document = order;
    // Only the order's data is replaced; user name, access level and units stay those of the
    // logged-in user.
    std::memcpy(document.UserName, g_orderDocument.UserName, sizeof document.UserName);
    document.AccessLevel = g_orderDocument.AccessLevel;
    document.UserUnits = g_orderDocument.UserUnits;
    g_orderDocument = document;
    CDocumentPage::InvalidateLoadedData();
    // The results that come with the order belong to it, as those of a loaded file do.
    if (theApp && theApp->MainDialog)
        theApp->MainDialog->PageResults().ClearPointMessages();
}

void CMainWindowFixture::ProcessEvents()
{
    // Handling one event can post another, so one round might leave work behind; three rounds let
    // such chains finish.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

void CMainWindowFixture::ClickCommand(int commandId)
{
    auto* button = qobject_cast<QToolButton*>(m_dialog->ToolBar()->GetButtonWidget(commandId));
    ASSERT_NE(button, nullptr) << commandId;
    QTest::mouseClick(button, Qt::LeftButton);
    ProcessEvents();
}

void CMainWindowFixture::TriggerMenu(int commandId)
{
    QAction* action = m_dialog->MenuAction(commandId);
    ASSERT_NE(action, nullptr) << commandId;
    // A user can't pick a disabled item, so a disabled one fails the test instead of being
    // triggered.
    ASSERT_TRUE(action->isEnabled()) << commandId;
    action->trigger();
    ProcessEvents();
}

QString CMainWindowFixture::SaveScreenshot(const QString& name, QWidget* window)
{
    const QString folder = QStringLiteral(OSR_ARTIFACT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    // With no window given the main dialog is grabbed; a failed save only marks the test, and the
    // path is still returned.
    EXPECT_TRUE((window ? window : m_dialog.get())->grab().save(path)) << qPrintable(path);
    return path;
}

void CMainWindowFixture::CloseMainWindow()
{
    // The queued answer confirms the box that closing asks.
    m_notifier.answers.push_back(IDYES);
    m_dialog->close();
    ProcessEvents();
}

void CMainWindowFixture::TakeOverSubstance(CPageSubstance& page, const QString& name, const QString& temperature,
                                           const QString& pressure)
{
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME), name);
    // Registered before the click below, because that click blocks in the substance dialog's modal
    // loop.
    WhenModal<CSubstanceDlg>([temperature, pressure](CSubstanceDlg* dialog) {
        TypeInto(dialog->Control(CSubstanceDlg::IDC_TEMPERATURE), temperature);
        TypeInto(dialog->Control(CSubstanceDlg::IDC_PRESSURE), pressure);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(CSubstanceDlg::IDC_CALCULATE)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(IDOK)), Qt::LeftButton);
        // Still visible after OK means the dialog refused; its status text becomes the failure and
        // rejecting it ends the modal loop.
        if (dialog->isVisible()) {
            ADD_FAILURE() << dialog->StatusText().toStdString();
            dialog->reject();
        }
    });
    QTest::mouseClick(Child<QPushButton>(&page, CPageSubstance::IDC_SELECT_BY_NAME), Qt::LeftButton);
    ProcessEvents();
}
