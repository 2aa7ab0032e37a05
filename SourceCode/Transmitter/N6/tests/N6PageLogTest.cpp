// The Log page shows the end of "Hart.log" as the module writes it.

#include <QPlainTextEdit>
#include <QScrollBar>

#include "N6PageFixture.h"
#include "N6PageLog.h"
#include "TextCodec.h"

namespace {

class N6PageLogTest : public CN6PageFixture
{
protected:
    QString Shown(n6::CPageLog* page) { return Child<QPlainTextEdit>(page, 1259)->toPlainText(); }
    QString LogEnd(qint64 bytes)
    {
        QFile log(ProgramFolder() + QStringLiteral("Hart.log"));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray all = log.readAll();
        const QByteArray end = all.right(bytes);
        return FromCp1252(std::string_view(end.constData(), static_cast<std::size_t>(end.size())));
    }
    // Leaves for the host's own page, which sends nothing (the plug-in's other pages poll and
    // log their answers), and comes back.
    void LeaveAndEnter(N6PageRole role)
    {
        ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
        ShowPage<CN6Page>(role);
    }
};

TEST_F(N6PageLogTest, EnteringShowsTheLastBytesOfTheLogScrolledToTheEnd)
{
    StartWithN6(1);
    // A long log: the page shows its last 16384 bytes, the first line cut.
    for (int i = 0; i < 250; ++i)
        Module()->Log(QStringLiteral("Zeile %1 mit Umlaut ä ").arg(i, 3, 10, QLatin1Char('0')) +
                      QString(60, QLatin1Char('x')));
    ASSERT_GT(QFile(ProgramFolder() + QStringLiteral("Hart.log")).size(), 20000);
    auto* page = ShowPage<n6::CPageLog>(N6_PAGE_LOG);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page), LogEnd(n6::CPageLog::kShownBytes));
    EXPECT_TRUE(Shown(page).endsWith(QStringLiteral("Zeile 249 mit Umlaut ä ") + QString(60, QLatin1Char('x')) +
                                     QLatin1Char('\n')));
    auto* edit = Child<QPlainTextEdit>(page, 1259);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
    EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);
    SaveScreenshot(QStringLiteral("n6-log"));
}

TEST_F(N6PageLogTest, TheLoginIsShownWithItsCodeMasked)
{
    StartWithN6(1);
    auto* page = ShowPage<n6::CPageLog>(N6_PAGE_LOG);
    ASSERT_NE(page, nullptr);
    const QString shown = Shown(page);
    EXPECT_TRUE(shown.contains(QStringLiteral("Command 166"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("** ** ** **")));
    EXPECT_FALSE(shown.contains(QStringLiteral("11 22 33 44")));
}

TEST_F(N6PageLogTest, NewLinesRefreshAtMostEveryTwoSecondsWhileShown)
{
    StartWithN6(1);
    auto* log = dynamic_cast<n6::CPageLog*>(Module()->Page(N6_PAGE_LOG));
    ASSERT_NE(log, nullptr);
    qint64 now = 1000000;
    log->SetClock([&now] { return now; });
    auto* page = ShowPage<n6::CPageLog>(N6_PAGE_LOG);
    ASSERT_EQ(page, log);
    const auto logLine = [this](const QString& text) {
        Module()->Log(text);
        ProcessEvents();
    };

    // Entering refreshed: a line within the interval waits, the first one after it refreshes
    // and the burst behind it is dropped.
    logLine(QStringLiteral("Neue Zeile 0"));
    EXPECT_FALSE(Shown(page).contains(QStringLiteral("Neue Zeile 0")));
    now += n6::CPageLog::kRefreshIntervalMs;
    for (int i = 1; i <= 10; ++i)
        logLine(QStringLiteral("Neue Zeile %1").arg(i));
    EXPECT_TRUE(Shown(page).endsWith(QStringLiteral("Neue Zeile 1\n")));
    EXPECT_FALSE(Shown(page).contains(QStringLiteral("Neue Zeile 10")));
    // One millisecond short of the next interval still waits; the interval itself refreshes.
    now += n6::CPageLog::kRefreshIntervalMs - 1;
    logLine(QStringLiteral("Neue Zeile 11"));
    EXPECT_TRUE(Shown(page).endsWith(QStringLiteral("Neue Zeile 1\n")));
    now += 1;
    logLine(QStringLiteral("Neue Zeile 12"));
    EXPECT_TRUE(Shown(page).endsWith(QStringLiteral("Neue Zeile 12\n")));

    // Entering again shows the current end, within the interval too.
    logLine(QStringLiteral("Neue Zeile 13"));
    LeaveAndEnter(N6_PAGE_LOG);
    EXPECT_TRUE(Shown(page).endsWith(QStringLiteral("Neue Zeile 13\n")));

    // A hidden page is not refreshed, however long ago its last refresh was.
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    ASSERT_FALSE(page->isVisible());
    now += 10 * n6::CPageLog::kRefreshIntervalMs;
    logLine(QStringLiteral("Im Hintergrund"));
    EXPECT_FALSE(Shown(page).contains(QStringLiteral("Im Hintergrund")));
    ShowPage<CN6Page>(N6_PAGE_LOG);
    EXPECT_TRUE(Shown(page).endsWith(QStringLiteral("Im Hintergrund\n")));
}

TEST_F(N6PageLogTest, ALogThatCannotBeOpenedLeavesTheText)
{
    StartWithN6(1);
    auto* page = ShowPage<n6::CPageLog>(N6_PAGE_LOG);
    ASSERT_NE(page, nullptr);
    const QString before = Shown(page);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(
        QFile::rename(ProgramFolder() + QStringLiteral("Hart.log"), ProgramFolder() + QStringLiteral("Hart.alt")));
    Module()->Log(QStringLiteral("nach dem Umbenennen"));
    LeaveAndEnter(N6_PAGE_LOG);
    EXPECT_EQ(Shown(page), before);
}

TEST_F(N6PageLogTest, NewPagesShowTheKeptTextAgain)
{
    StartWithN6(1);
    auto* page = ShowPage<n6::CPageLog>(N6_PAGE_LOG);
    ASSERT_NE(page, nullptr);
    Module()->Log(QStringLiteral("gesehene Zeile"));
    LeaveAndEnter(N6_PAGE_LOG);
    ASSERT_TRUE(Shown(page).contains(QStringLiteral("gesehene Zeile")));

    // The host's own page is shown while the module makes its pages again.
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    Module()->CreatePages(&Page(), 0, 0, 600, 400);
    auto* fresh = dynamic_cast<n6::CPageLog*>(Module()->Page(N6_PAGE_LOG));
    ASSERT_NE(fresh, nullptr);
    fresh->show();
    SendWindowMessage(fresh, DialogPageMessages().enter);
    EXPECT_TRUE(Shown(fresh).contains(QStringLiteral("gesehene Zeile")));
    // The kept text went into the log once more.
    EXPECT_EQ(HartLog().count(QStringLiteral("gesehene Zeile")), 2);
}

} // namespace
