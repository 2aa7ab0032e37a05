// Saves from other processes: two at once, and one killed in the middle.

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "FixedText.h"
#include "ProductionDbFixture.h"
#include "ProductionDbTestSupport.h"

namespace {

using ProductionProcessTest = ProductionDbTest;

// All writer processes save under this one serial, so every save in a test targets the same order.
const char* const kProcessSerial = "SN-PROCESS-1";

// Positional arguments for PRODUCTIONDB_WRITER: data link path, serial, two variants and a save
// count. The kill tests pass 0 as the count and stop the writer themselves.
QStringList WriterArguments(const QString& dataLink, int variant, int otherVariant, int count)
{
    return {dataLink, kProcessSerial, QString::number(variant), QString::number(otherVariant), QString::number(count)};
}

// The stored order must be one of the given variants, whole.
void ExpectOneWholeOrder(OsrProductionDb& db, std::initializer_list<int> variants)
{
    // Only the serial number is set before loading; it is the key the order is read by.
    COrderDocument loaded;
    CopyFixedText(loaded.Header.SerialNo, kProcessSerial);
    ASSERT_TRUE(db.LoadOrder(&loaded));
    // Gathers every variant's difference text, so a failure shows why each variant was rejected.
    std::string differences;
    for (int variant : variants) {
        const std::string difference = StoredOrderDifference(MakeWriterOrder(kProcessSerial, variant), loaded);
        // An empty difference means the stored order matches this variant in full; one match is
        // enough.
        if (difference.empty())
            return;
        differences += "variant " + std::to_string(variant) + ": " + difference + "\n";
    }
    ADD_FAILURE() << "the stored order is none of the variants:\n" << differences;
}

// Both writers save their own variant 15 times under one serial. Afterwards exactly one row must
// exist, equal to variant 1 or variant 2 whole, never a mix.
TEST_P(ProductionProcessTest, TwoProcessesSavingOneSerialNumberAtOnceLeaveOneWholeOrder)
{
    OpenDatabase();
    QProcess first;
    QProcess second;
    first.start(PRODUCTIONDB_WRITER, WriterArguments(m_database->DataLinkPath(), 1, 1, 15));
    second.start(PRODUCTIONDB_WRITER, WriterArguments(m_database->DataLinkPath(), 2, 2, 15));
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Each "saved" on standard output marks one completed save, so 15 per writer shows that none
    // was lost.
    EXPECT_EQ(first.readAllStandardOutput().count("saved"), 15);
    EXPECT_EQ(second.readAllStandardOutput().count("saved"), 15);
    ExpectOneWholeOrder(m_db, {1, 2});
    EXPECT_EQ(CountRows("osr_orders", kProcessSerial), 1);
}

TEST_P(ProductionProcessTest, ProcessKilledWhileSavingLeavesTheOldOrTheNewOrderWhole)
{
    OpenDatabase();
    const int tries = 20;
    for (int attempt = 0; attempt < tries; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        QProcess writer;
        // Alternates variants 1 and 2 until the kill below.
        writer.start(PRODUCTIONDB_WRITER, WriterArguments(m_database->DataLinkPath(), 1, 2, 0));
        ASSERT_TRUE(writer.waitForStarted());
        // After the first complete save, let it run into one of the next ones, then kill it.
        while (!writer.readAllStandardOutput().contains("saved") && writer.state() == QProcess::Running)
            writer.waitForReadyRead(100);
        // If the writer ended before its first save, its error output says why.
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        // Waits a random 1 to 60 ms (the upper bound is exclusive), so the kills land at different
        // points of a save across the 20 attempts.
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 60000));
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));
        ExpectOneWholeOrder(m_db, {1, 2});
        ASSERT_EQ(CountRows("osr_orders", kProcessSerial), 1);
    }
}

TEST_P(ProductionProcessTest, LoadsBesideARunningSaveSeeOneWholeOrder)
{
    OpenDatabase();
    QProcess writer;
    writer.start(PRODUCTIONDB_WRITER, WriterArguments(m_database->DataLinkPath(), 3, 4, 0));
    ASSERT_TRUE(writer.waitForStarted());
    while (!writer.readAllStandardOutput().contains("saved") && writer.state() == QProcess::Running)
        writer.waitForReadyRead(100);
    ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
    // Stops after 40 loads or at the first failure, so one torn read does not repeat up to 40
    // times in the output.
    for (int attempt = 0; attempt < 40 && !HasFailure(); ++attempt) {
        SCOPED_TRACE("load " + std::to_string(attempt));
        ExpectOneWholeOrder(m_db, {3, 4});
        // A random pause of 0 to 5 ms spreads the loads over different phases of the running
        // saves.
        QThread::usleep(QRandomGenerator::global()->bounded(0, 5000));
    }
    writer.kill();
    writer.waitForFinished(10000);
}

// Runs each test once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionProcessTest, testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         EngineName);

} // namespace
