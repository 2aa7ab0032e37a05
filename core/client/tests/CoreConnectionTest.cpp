// A program's connection to the core: creation with registration when needed, the version
// texts, the loading of the device tables and the unregistration at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "CoreConnection.h"
#include "CoreModuleState.h"
#include "FakeCore.h"
#include "FakeCoreCreator.h"
#include "RecordingNotifier.h"

namespace {

const QString kFolder = QStringLiteral("/opt/ostrel dir/");

TEST(CoreConnectionTest, CreationRegistrationAndRelease)
{
    struct Case
    {
        const char* what;
        CFakeCoreCreator::Registration registration;
        bool connected;
        QStringList events;
    };
    const Case cases[] = {
        {"registered already: no registration at all",
         CFakeCoreCreator::Registration::NotNeeded,
         true,
         {"Create", "Release"}},
        {"registered by the program, released before the unregistration",
         CFakeCoreCreator::Registration::Needed,
         true,
         {"Create failed", "-RegServer " + kFolder, "Create", "Release", "-UnregServer " + kFolder}},
        {"registration fails: the unregistration is still tried",
         CFakeCoreCreator::Registration::Fails,
         false,
         {"Create failed", "-RegServer " + kFolder, "Create failed", "-UnregServer " + kFolder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        CFakeCore fake;
        CFakeCoreCreator creator(fake, c.registration);
        {
            CCoreConnection connection(creator);
            EXPECT_EQ(connection.Connect(kFolder), c.connected);
            EXPECT_EQ(connection.Core() != nullptr, c.connected);
            // The program tells its user in its own words.
            EXPECT_TRUE(notifier.boxes.empty());
            if (c.connected) {
                // The core's tables are loaded before its database version is read.
                EXPECT_EQ(fake.CallNames(), QStringList({"GetResultVariable", "UpdateDatabase", "GetResultVariable"}));
                EXPECT_EQ(connection.CoreVersionText().count('.'), 3) << connection.CoreVersionText().toStdString();
                EXPECT_FALSE(connection.CoreVersionText().contains("OSR"));
                EXPECT_NE(connection.DbVersionText(), "?");
                Variant var;
                EXPECT_EQ(connection.Core()->GetDatabaseStatus(var), S_OK);
                EXPECT_EQ(var.i4(), 1);
            } else {
                EXPECT_EQ(connection.CoreVersionText(), "0.0.0.0");
                EXPECT_EQ(connection.DbVersionText(), "0.0.0.0");
            }
        }
        EXPECT_EQ(creator.LiveObjects(), 0);
        EXPECT_EQ(creator.Events(), c.events);
    }
}

TEST(CoreConnectionTest, VersionTexts)
{
    EXPECT_EQ(CCoreConnection::TrimVersion("OSR(exe) 1.2.3.4; "), "1.2.3.4");
    EXPECT_EQ(CCoreConnection::TrimVersion("1.0.3.2"), "1.0.3.2");
    EXPECT_EQ(CCoreConnection::TrimVersion(""), "");

    // A version that cannot be read is "?"; the tables are loaded and their version read all the same.
    CFakeCore fake;
    fake.RefuseOperation("GetResultVariable", E_FAIL, CFakeCore::Times::Once);
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    connection.Connect(kFolder);
    EXPECT_EQ(connection.CoreVersionText(), "?");
    EXPECT_NE(connection.DbVersionText(), "?");
    EXPECT_TRUE(fake.CallNames().contains("UpdateDatabase"));

    // A refused table load leaves the connection usable and says nothing.
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    fake.ReportDatabaseUpdateRunning();
    connection.Connect(kFolder);
    EXPECT_NE(connection.Core(), nullptr);
    EXPECT_TRUE(notifier.boxes.empty());
}

// Before each run the program reads its own device database and the revision of the core's
// tables is read: the core reloads when its tables are of another revision than the one the
// program read, however the program's database was reached (a server changed in place is
// never opened anew). A reload the core refuses (another client calculating) fails the run and
// is tried again before the next one, also when the revisions agree meanwhile. Two updates
// within one run: the program reads again until both are of one state, a few times at most.
TEST(CoreConnectionTest, TheCoreReloadsWhenItsTablesAreOfAnotherRevision)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const QString core = connection.DbVersionText();
    ASSERT_NE(core, "?");
    const QString other = QStringLiteral("2099.9");
    const struct
    {
        QStringList programReads; // what the program's database says, one read each
        HRESULT refusal;
        HRESULT result;
        QStringList calls;
    } runs[] = {
        {{core}, S_OK, S_OK, {"GetResultVariable", "GetDatabaseStatus"}},
        // The core's database is another state than the program's: it stays so.
        {{other, other, other},
         S_OK,
         E_FAIL,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "UpdateDatabase",
          "GetResultVariable", "GetResultVariable", "UpdateDatabase", "GetResultVariable"}},
        // The program read a state the core does not have yet, then the one the core loaded.
        {{other, core},
         S_OK,
         S_OK,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}},
        {{other}, E_ABORT, E_ABORT, {"GetResultVariable", "UpdateDatabase"}},
        {{core}, S_OK, S_OK, {"UpdateDatabase", "GetResultVariable"}},
        {{core}, S_OK, S_OK, {"GetResultVariable", "GetDatabaseStatus"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(&run - runs);
        fake.ClearCalls();
        if (FAILED(run.refusal))
            fake.RefuseOperation("UpdateDatabase", run.refusal, CFakeCore::Times::Once);
        int reads = 0;
        EXPECT_EQ(connection.FollowDatabase([&]() -> std::optional<DatabaseStateName> {
            return DatabaseStateName{run.programReads.at(std::min<qsizetype>(reads++, run.programReads.size() - 1)),
                                     {}};
        }),
                  run.result);
        EXPECT_EQ(reads, run.programReads.size());
        EXPECT_EQ(fake.CallNames(), run.calls);
        EXPECT_EQ(connection.DbVersionText(), core);
    }

    // A program that cannot read its database runs nothing.
    fake.ClearCalls();
    EXPECT_EQ(connection.FollowDatabase([] { return std::optional<DatabaseStateName>(); }), E_FAIL);
    EXPECT_TRUE(fake.CallNames().isEmpty());
}

// A database changed without a new revision keeps its revision and changes what its tables
// hold: the core reloads whenever the program read other contents than those the core last
// loaded at this connection's asking (before its first reload they are not known), and the
// program reads again after each reload, so that the core loaded between two reads of one
// state. A change during the reload has the core reload once more.
TEST(CoreConnectionTest, TheCoreReloadsWhenItsTablesHoldOtherFiguresUnderTheSameRevision)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const QString revision = connection.DbVersionText();
    const struct
    {
        const char* what;
        QStringList programReads; // the fingerprint the program reads, one read each
        HRESULT result;
        QStringList calls;
    } runs[] = {
        {"the first run: what the core loaded at the start is not known",
         {"A", "A"},
         S_OK,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}},
        {"the same figures", {"A"}, S_OK, {"GetResultVariable", "GetDatabaseStatus"}},
        {"figures changed, the revision kept",
         {"B", "B"},
         S_OK,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}},
        {"changed again while the core reloaded",
         {"C", "D", "D"},
         S_OK,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "UpdateDatabase",
          "GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}},
        {"changing with every read",
         {"E", "F", "G", "H"},
         E_FAIL,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "UpdateDatabase",
          "GetResultVariable", "GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable"}},
        {"the state the core loaded last", {"G"}, S_OK, {"GetResultVariable", "GetDatabaseStatus"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        fake.ClearCalls();
        int reads = 0;
        EXPECT_EQ(connection.FollowDatabase([&]() -> std::optional<DatabaseStateName> {
            return DatabaseStateName{revision, run.programReads.at(reads++)};
        }),
                  run.result);
        EXPECT_EQ(reads, run.programReads.size());
        EXPECT_EQ(fake.CallNames(), run.calls);
    }

    // A new connection knows nothing of what the core loaded.
    connection.Disconnect();
    ASSERT_TRUE(connection.Connect(kFolder));
    fake.ClearCalls();
    EXPECT_EQ(connection.FollowDatabase([&] { return std::optional(DatabaseStateName{revision, "G"}); }), S_OK);
    EXPECT_EQ(fake.CallNames(), (QStringList{"GetResultVariable", "UpdateDatabase", "GetResultVariable",
                                             "GetResultVariable", "GetDatabaseStatus"}));
}

} // namespace

// Another client's reload failed (a lock another session held on the device database): the
// core keeps the revision it read and has no tables. The program's next run has the core load
// them instead of taking the revision for tables of its state, and fails while they cannot be
// loaded.
TEST(CoreConnectionTest, TheCoreReloadsWhenAnotherClientsReloadLeftItWithoutTables)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const QString revision = connection.DbVersionText();
    const auto program = [&] { return std::optional(DatabaseStateName{revision, "A"}); };
    ASSERT_EQ(connection.FollowDatabase(program), S_OK);
    const auto failedReload = [] {
        CCoreModuleState& state = CCoreModuleState::Instance();
        ASSERT_TRUE(state.BeginUpdate());
        state.EndUpdate(false);
    };
    const auto tablesLoaded = [&connection] {
        Variant var;
        return connection.Core()->GetDatabaseStatus(var) == S_OK && var.i4() == 1;
    };

    failedReload();
    fake.ClearCalls();
    EXPECT_EQ(connection.FollowDatabase(program), S_OK);
    EXPECT_TRUE(fake.CallNames().contains("UpdateDatabase")) << fake.CallNames().join(' ').toStdString();
    EXPECT_TRUE(tablesLoaded());

    failedReload();
    fake.RefuseOperation("UpdateDatabase", CORE_E_DATABASE_INCOMPLETE, CFakeCore::Times::Once);
    EXPECT_EQ(connection.FollowDatabase(program), CORE_E_DATABASE_INCOMPLETE) << "no run without tables";
    EXPECT_EQ(connection.FollowDatabase(program), S_OK);
    EXPECT_TRUE(tablesLoaded());
}
