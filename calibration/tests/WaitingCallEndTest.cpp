// A signal while a database call waits on a server whose every process stopped (a hung server, a
// half-open link): the program, run as it runs in a process of its own, ends within its grace
// while the call still waits, long before the call's own bound, or in order once a call with a
// short bound has given up with its box; either way with exit status 0 and its temporary order
// files gone, and the order saved before stays whole on the server and on disk.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "ConnectionString.h"
#include "DataLink.h"
#include "FixedText.h"
#include "OsrProductionDb.h"
#include "ProductionDbTestSupport.h"
#include "ResultsPageFixture.h"
#include "SerialNumber.h"
#include "WidgetNotifier.h"

namespace {

// Set in a child run: what the program does when the server has stopped ("save", "read", "run",
// or "save-runs-out" with a bound shorter than the grace), the data link it reaches the server
// by, and the order file it opens.
constexpr const char* kCase = "OSR_WAITING_CALL_CASE";
constexpr const char* kLink = "OSR_WAITING_CALL_LINK";
constexpr const char* kOrder = "OSR_WAITING_CALL_ORDER";
// The child has set up and waits for the word that the server stopped; the line names the order
// file it handed to another program.
constexpr const char* kReady = "ready: ";
// What the child tells at its end: the order file handed over still there, the boxes the
// recording notifier was shown.
constexpr const char* kLeftAtTheEnd = "left at the end: ";

class WaitingCallEndTest : public CResultsPageFixture
{
protected:
    // The program as it runs, with the server reached through the data link handed in: set up,
    // then in the window's own loop the command of the case once the server has stopped. The
    // signal comes while its call waits, and the held-up end ends the process; or, when the
    // call's bound runs out first, its box shows as a real one and the end closes it.
    void RunAsTheProgram(const QByteArray& which)
    {
        const bool runsOut = which == "save-runs-out";
        const QString link = qEnvironmentVariable(kLink);
        if (which == "run") {
            ASSERT_TRUE(QFile::copy(link, ProgramFolder() + QStringLiteral("OSR32DB.udl")));
        } else {
            ASSERT_TRUE(QFile::copy(link, ProgramFolder() + QStringLiteral("Produktion.udl")));
            WriteConfig(QStringLiteral("de"), QStringLiteral("Produktion"));
        }
        ASSERT_TRUE(StartMainWindow({qEnvironmentVariable(kOrder)}));
        ASSERT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
        if (which == "run") {
            // A run through while the server answers.
            ClickCommand(kResultsPage);
            Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                              : CPageResults::IDC_DIVISION);
            ASSERT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
            ASSERT_EQ(Results().NumData, 10);
        } else {
            ASSERT_EQ(g_productionDbConnected, 1);
        }
        if (which.startsWith("save"))
            CopyFixedText(g_orderDocument.Header.TagNo, "FI-changed");

        static QString handed;
        static const CRecordingNotifier* notifier = nullptr;
        handed = ProgramFolder() + QStringLiteral("OSR_Auftrag.xml");
        notifier = &m_notifier;
        ASSERT_TRUE(g_orderDocument.SaveXml(handed, true));
        App().TempOrderFiles.append(handed);
        std::at_quick_exit([] {
            std::printf("%s%d %d\n", kLeftAtTheEnd, QFileInfo::exists(handed) ? 1 : 0,
                        static_cast<int>(notifier->boxes.size()));
            std::fflush(stdout);
        });
        std::printf("%s%s\n", kReady, qPrintable(handed));
        std::fflush(stdout);
        CWidgetNotifier widgets;
        std::unique_ptr<CScopedNotifier> realBoxes;
        if (runsOut)
            realBoxes = std::make_unique<CScopedNotifier>(&widgets);

        QTimer::singleShot(0, &Dialog(), [this, which] {
            // The test's word that the server has stopped.
            char word[16] = {};
            ASSERT_NE(std::fgets(word, sizeof word, stdin), nullptr);
            if (which.startsWith("save")) {
                Dialog().MenuAction(ID_SAVE_TO_DATABASE)->trigger();
            } else if (which == "read") {
                ReadFromDatabase(GetFixedText(g_orderDocument.Header.SerialNo));
            } else {
                QTest::mouseClick(Control<QAbstractButton>(CPageResults::IDC_CALCULATE), Qt::LeftButton);
            }
        });
        // Watched since the start-up, as the program does.
        m_dialog->exec();
        if (!runsOut) {
            ADD_FAILURE() << "the window's loop returned: the call ended before the end did; boxes: "
                          << m_notifier.Texts().join(" | ").toStdString();
            return;
        }
        // The save gave up with its box, and the end asked for meanwhile closed it and went on
        // in order.
        EXPECT_TRUE(App().EndRequested());
        App().DestroyMainWindow(std::move(m_dialog));
        EXPECT_EQ(App().ExitInstance(), 0);
        std::printf("%s%d %d\n", kLeftAtTheEnd, QFileInfo::exists(handed) ? 1 : 0,
                    static_cast<int>(m_notifier.boxes.size()));
        std::fflush(stdout);
    }
};

// Every process of the server stopped, SIGTERM comes while Datei > In Datenbank speichern, Datei >
// Aus Datenbank lesen or Berechnen (the device database on that server) waits for it; the calls'
// bound (the link's 18 s) is far off. The program ends within its grace: exit status 0, no box, the
// order file handed to another program gone. A save on a link whose bound (1 s) runs out well
// within the grace, with the signal there before it began, shows its box, which the end closes,
// and the program ends in order as well. Once the server goes on it holds the order saved before
// as it was, and the order file the program had open is unchanged.
TEST_F(WaitingCallEndTest, ASignalWhileASaveAReadOrARunWaitsEndsTheProgramAndKeepsThePreviousOrder)
{
    const QByteArray which = qgetenv(kCase);
    if (!which.isEmpty()) {
        RunAsTheProgram(which);
        return;
    }

    OSR_OWN_SERVER_DATABASE(cluster, production);
    CTestServerDatabase devices;
    ASSERT_TRUE(devices.Error().isEmpty()) << devices.Error().toStdString();
    CTestFolder work;
    // The links the test support writes wait the longest a link may name (18 s): every call's
    // bound lies far beyond the grace. The short one waits 1 s.
    const QString productionLink = work.File("Produktion.udl");
    ASSERT_TRUE(CDataLink::WriteFile(productionLink, production.ConnectionString()));
    const QString shortLink = work.File("Produktion-1s.udl");
    CConnectionString shortBound(production.ConnectionString());
    shortBound.Set(QStringLiteral("Connect Timeout"), QStringLiteral("1"));
    ASSERT_TRUE(CDataLink::WriteFile(shortLink, shortBound.ToString()));
    const QString deviceLink = work.File("OSR32DB.udl");
    ASSERT_EQ(devices.LoadSampleDatabases(deviceLink), QString());

    COrderDocument previous = MakeSampleOrder("DB-0819", 3, 2, 4);
    const QString serialNo =
        ComposeSerialNumber(GetFixedText(previous.Header.ComissionNo), GetFixedText(previous.Header.PositionNo),
                            GetFixedText(previous.Header.SubPositionNo), GetFixedText(previous.Header.RevisionIndex));
    SetFixedText(previous.Header.SerialNo, serialNo);
    {
        OsrProductionDb database;
        ASSERT_EQ(database.Open(productionLink), S_OK);
        ASSERT_TRUE(database.CreateTables());
        ASSERT_TRUE(database.SaveOrder(&previous));
    }
    const QString savedOrder = work.File("DB-0819.xml");
    ASSERT_TRUE(previous.SaveXml(savedOrder, false));
    const QString sampleOrder = work.File("Muster.xml");
    ASSERT_TRUE(QFile::copy(SampleOrder(), sampleOrder));
    QFile::setPermissions(sampleOrder, QFile::ReadOwner | QFile::WriteOwner);

    const struct
    {
        const char* which;
        QString link;
        QString order;
        // The signal comes before the call begins, else once its request lies at the server.
        bool signalFirst;
        // The box the end closed, its text on the standard error stream.
        const char* closedBox;
    } cases[] = {
        {"save", productionLink, savedOrder, false, nullptr},
        {"read", productionLink, savedOrder, false, nullptr},
        {"run", deviceLink, sampleOrder, false, nullptr},
        {"save-runs-out", shortLink, savedOrder, true, "Die Daten konnten nicht gespeichert werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        const QByteArray onDisk = work.Read(QFileInfo(c.order).fileName());
        ASSERT_FALSE(onDisk.isEmpty());
        // What the child leaves behind when it ends without its window thread stays here.
        const QString temporary = work.File(QString::fromLatin1(c.which) + QStringLiteral("-tmp"));
        ASSERT_TRUE(QDir().mkpath(temporary));
        QProcessEnvironment added;
        added.insert(QString::fromLatin1(kCase), QString::fromLatin1(c.which));
        added.insert(QString::fromLatin1(kLink), c.link);
        added.insert(QString::fromLatin1(kOrder), c.order);
        added.insert(QStringLiteral("TMPDIR"), temporary);
        QProcess child;
        StartTestChild(child,
                       QStringLiteral("WaitingCallEndTest.") +
                           QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()),
                       added);
        QByteArray output = ReadUpTo(child, kReady);
        const QString handed = LineAfter(output, kReady);
        ASSERT_FALSE(handed.isEmpty()) << output.toStdString();
        ASSERT_TRUE(QFileInfo::exists(handed)) << handed.toStdString();
        {
            CPausedCluster paused(cluster);
            ASSERT_TRUE(paused.IsPaused());
            const auto pid = static_cast<pid_t>(child.processId());
            ASSERT_GT(pid, 0) << (output + child.readAll()).toStdString();
            if (c.signalFirst) {
                ASSERT_EQ(::kill(pid, SIGTERM), 0);
            }
            child.write("stopped\n");
            ASSERT_TRUE(child.waitForBytesWritten(60000));
            if (!c.signalFirst) {
                // The call is on its way once its request lies unread at the server; a failure
                // guard only, far beyond what the steps take.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return cluster.HoldsAnUnreadRequest() || child.state() != QProcess::Running; }, 120000));
                ASSERT_TRUE(cluster.HoldsAnUnreadRequest()) << (output + child.readAll()).toStdString();
                ASSERT_EQ(::kill(pid, SIGTERM), 0);
            }
            // A safety net only, far beyond the grace: a program that does not end fails here.
            if (!WaitForTheEnd(child, output, 120000)) {
                ADD_FAILURE() << "the program did not end: " << output.toStdString();
                continue;
            }
        }
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_EQ(output.indexOf("Failure"), -1) << output.toStdString();
        // Ended by the held-up end while the call waited, or in order after the box the end
        // closed: no box came otherwise, and the order file handed over is gone.
        EXPECT_NE(output.indexOf(QByteArray(kLeftAtTheEnd) + "0 0\n"), -1) << output.toStdString();
        if (c.closedBox) {
            EXPECT_NE(output.indexOf(c.closedBox), -1) << output.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(handed)) << handed.toStdString();

        OsrProductionDb database;
        ASSERT_EQ(database.Open(productionLink), S_OK);
        COrderDocument stored;
        SetFixedText(stored.Header.SerialNo, serialNo);
        ASSERT_TRUE(database.LoadOrder(&stored));
        EXPECT_EQ(StoredOrderDifference(previous, stored), "");
        EXPECT_EQ(work.Read(QFileInfo(c.order).fileName()), onDisk);
    }
}

} // namespace
