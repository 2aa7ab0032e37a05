#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <limits>

#include "ConnectionString.h"
#include "DataLink.h"
#include "DatabaseOrigin.h"
#include "SqlCallBound.h"
#include "SqlHelpers.h"
#include "StallingRelay.h"
#include "TestSupport.h"

namespace {

// Far above any bound of these tests: only keeps a call that waits for good from holding the run.
constexpr qint64 kHangingMs = 60000;

class SqlCallBoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_cluster.IsServerMissing())
            GTEST_SKIP() << m_cluster.Error().toStdString();
        ASSERT_TRUE(m_cluster.Error().isEmpty()) << m_cluster.Error().toStdString();
        ASSERT_TRUE(m_server.Error().isEmpty()) << m_server.Error().toStdString();
    }

    // The test database through a link that waits the given seconds.
    QString ConnectionString(const QString& connectTimeout) const
    {
        CConnectionString settings(m_server.ConnectionString());
        settings.Set("Connect Timeout", connectTimeout);
        return settings.ToString();
    }

    CTestPostgresCluster m_cluster;
    CTestServerDatabase m_server;
};

// The test script's server, reached through a relay that stalls after the given number of the
// server's ready messages, by a link that waits the given seconds.
QString ThroughRelay(const QString& connectionString, const CStallingRelay& relay, const QString& connectTimeout)
{
    CConnectionString settings(connectionString);
    settings.Set("Data Source", "127.0.0.1");
    settings.Set("Port", QString::number(relay.Port()));
    settings.Set("Connect Timeout", connectTimeout);
    return settings.ToString();
}

} // namespace

// Every server process stopped: the machine still takes the data, so only our own bound ends
// the wait. The probe and a statement fail after the link's time, and once the server goes
// on, the next use opens the connection anew and reaches it.
TEST_F(SqlCallBoundTest, AStoppedServerFailsTheCallWithinTheBoundAndTheNextUseReachesItAgain)
{
    CDatabaseConnection connection;
    CDatabaseOrigin origin;
    origin.BeforeOpen({});
    ASSERT_EQ(CDataLink::Open(ConnectionString("3"), connection), S_OK);
    origin.Opened(connection);
    EXPECT_EQ(CSqlCallBound::BoundOf(connection.Database().driver()), 3000);
    {
        QSqlQuery query(connection.Database());
        ASSERT_TRUE(ExecuteBound(query, "CREATE TABLE items (id integer)"));
    }
    {
        CPausedCluster paused(m_cluster);
        ASSERT_TRUE(paused.IsPaused());
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(connection.Database());
        EXPECT_FALSE(ExecuteBound(query, "INSERT INTO items VALUES (?)", {1}));
        EXPECT_GE(timer.elapsed(), 2900);
        EXPECT_LT(timer.elapsed(), kHangingMs);
        // The connection is lost, and the probe says so.
        EXPECT_FALSE(origin.StillReaches(connection, {}));
        // A new connection to the stopped server ends with the link's time too.
        CDatabaseConnection another;
        timer.restart();
        EXPECT_NE(CDataLink::Open(ConnectionString("3"), another), S_OK);
        EXPECT_LT(timer.elapsed(), kHangingMs);
    }
    ASSERT_EQ(CDataLink::Open(ConnectionString("3"), connection), S_OK);
    EXPECT_EQ(FirstInteger(connection.Database(), "SELECT count(*) FROM items"), 0)
        << "the insert cut off was not kept";

    // A session whose server stops while the probe waits: the probe has a shorter bound of
    // its own, the same way.
    origin.BeforeOpen({});
    origin.Opened(connection);
    {
        CPausedCluster paused(m_cluster);
        ASSERT_TRUE(paused.IsPaused());
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(origin.StillReaches(connection, {}));
        EXPECT_LT(timer.elapsed(), kHangingMs);
    }
}

// A lock another session holds: the statement ends with the server's lock timeout, before our
// bound would cut the connection, which stays usable.
TEST_F(SqlCallBoundTest, ALockAnotherSessionHoldsEndsTheStatementAndKeepsTheConnection)
{
    CDatabaseConnection holder;
    ASSERT_EQ(CDataLink::Open(ConnectionString("20"), holder), S_OK);
    QSqlQuery hold(holder.Database());
    ASSERT_TRUE(ExecuteBound(hold, "CREATE TABLE orders (id integer)"));
    ASSERT_TRUE(ExecuteBound(hold, "BEGIN"));
    ASSERT_TRUE(ExecuteBound(hold, "LOCK TABLE orders IN ACCESS EXCLUSIVE MODE"));

    CDatabaseConnection waiter;
    ASSERT_EQ(CDataLink::Open(ConnectionString("4"), waiter), S_OK);
    QSqlQuery query(waiter.Database());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ExecuteBound(query, "INSERT INTO orders VALUES (?)", {1}));
    EXPECT_LT(timer.elapsed(), kHangingMs);
    EXPECT_EQ(query.lastError().nativeErrorCode(), "55P03") << query.lastError().text().toStdString();
    EXPECT_EQ(FirstInteger(waiter.Database(), "SELECT 7"), 7);
    ASSERT_TRUE(ExecuteBound(hold, "ROLLBACK"));
}

// The link's "Connect Timeout" as the open and each call use it: the default for what is no
// wait, never more than the ceiling, which stays below the time a client waits for the core.
TEST_F(SqlCallBoundTest, TheConnectTimeoutFallsBackToTheDefaultAndIsHeldToTheCeiling)
{
    static_assert(CDataLink::kMaxConnectTimeoutSeconds < 25);
    const std::pair<const char*, int> cases[] = {
        {"7", 7},
        {"0", CDataLink::kDefaultConnectTimeoutSeconds},
        {"-5", CDataLink::kDefaultConnectTimeoutSeconds},
        {"soon", CDataLink::kDefaultConnectTimeoutSeconds},
        {"", CDataLink::kDefaultConnectTimeoutSeconds},
        {"2147483", CDataLink::kMaxConnectTimeoutSeconds},
        {"99999999999999999999999", CDataLink::kMaxConnectTimeoutSeconds},
    };
    for (const auto& [value, seconds] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(CDataLink::ConnectTimeoutSeconds(QString::fromLatin1(value)), seconds);
        CDatabaseConnection connection;
        ASSERT_EQ(CDataLink::Open(ConnectionString(QString::fromLatin1(value)), connection), S_OK);
        EXPECT_EQ(CSqlCallBound::BoundOf(connection.Database().driver()), seconds * 1000);
        EXPECT_TRUE(connection.Database().connectOptions().contains(QString("connect_timeout=%1;").arg(seconds)));
    }
}

// A server that goes silent once it has taken the connection: the statements the driver runs
// inside the open (the server's version, the encoding, the date style) wait for no answer. The
// open fails after the link's time, also where the driver carries on past its later statements
// failing (the fourth ready message answers the encoding; the date style then waits).
TEST(SqlCallBoundOpenTest, AServerSilentRightAfterConnectingFailsTheOpenWithinTheBound)
{
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const QString host = qEnvironmentVariable("OSR_TEST_PG_HOST");
    const int port = qEnvironmentVariableIntValue("OSR_TEST_PG_PORT");

    // The relay itself: a server that answers opens through it.
    {
        CStallingRelay relay(host, port, std::numeric_limits<int>::max(), kHangingMs);
        ASSERT_NE(relay.Port(), 0);
        CDatabaseConnection connection;
        ASSERT_EQ(CDataLink::Open(ThroughRelay(server.ConnectionString(), relay, "2"), connection), S_OK);
        EXPECT_EQ(FirstInteger(connection.Database(), "SELECT 7"), 7);
    }
    for (const int readyBeforeStall : {1, 4}) {
        SCOPED_TRACE(readyBeforeStall);
        CStallingRelay relay(host, port, readyBeforeStall, kHangingMs);
        ASSERT_NE(relay.Port(), 0);
        CDatabaseConnection connection;
        QElapsedTimer timer;
        timer.start();
        EXPECT_NE(CDataLink::Open(ThroughRelay(server.ConnectionString(), relay, "2"), connection), S_OK);
        EXPECT_GE(timer.elapsed(), 1900);
        EXPECT_LT(timer.elapsed(), kHangingMs);
        EXPECT_EQ(relay.StalledConnections(), 1);
        EXPECT_FALSE(connection.IsOpen());
    }
}

// An ODBC link to a server that never answers the login (the server's ODBC driver, where it is
// installed): the driver's login timeout, given the link's time, ends the wait.
TEST(SqlCallBoundOpenTest, AnOdbcLinkToAServerThatNeverAnswersFailsWithinTheBound)
{
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    QFile drivers("/etc/odbcinst.ini");
    if (!QSqlDatabase::isDriverAvailable("QODBC") || !drivers.open(QIODevice::ReadOnly) ||
        !drivers.readAll().contains("[PostgreSQL Unicode]"))
        GTEST_SKIP() << "no ODBC driver for PostgreSQL";
    const CConnectionString settings(server.ConnectionString());
    const auto odbcLink = [&](const CStallingRelay& relay) {
        return QString("Provider=MSDASQL;Extended Properties=\"DRIVER={PostgreSQL Unicode};Server=127.0.0.1;"
                       "Port=%1;Database=%2;UID=%3;PWD=%4\";Connect Timeout=2")
            .arg(relay.Port())
            .arg(server.Name(), settings.Value("User ID"), settings.Value("Password"));
    };
    const QString host = qEnvironmentVariable("OSR_TEST_PG_HOST");
    const int port = qEnvironmentVariableIntValue("OSR_TEST_PG_PORT");
    {
        CStallingRelay relay(host, port, std::numeric_limits<int>::max(), kHangingMs);
        CDatabaseConnection connection;
        ASSERT_EQ(CDataLink::Open(odbcLink(relay), connection), S_OK);
        EXPECT_EQ(FirstInteger(connection.Database(), "SELECT 7"), 7);
    }
    CStallingRelay relay(host, port, 0, kHangingMs);
    CDatabaseConnection connection;
    QElapsedTimer timer;
    timer.start();
    EXPECT_NE(CDataLink::Open(odbcLink(relay), connection), S_OK);
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_LT(timer.elapsed(), kHangingMs);
    EXPECT_EQ(relay.StalledConnections(), 1);
}
