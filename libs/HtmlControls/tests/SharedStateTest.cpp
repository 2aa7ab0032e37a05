#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "TestSupport.h"

// The library carries no second copy of the program's log or string tables: a refused
// link lands in the program's log, and the library's texts follow the program's module.
TEST(HtmlControlsSharedState, LibraryLogsAndReadsStringsThroughTheProgramsCopies)
{
    CTestFolder folder;
    const QString logFile = folder.File("probe.log");
    QProcess probe;
    probe.start(HTMLCONTROLS_PROBE, {logFile});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardOutput().toStdString()
                                   << probe.readAllStandardError().toStdString();
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("exec:probe"));
}
