// A program's connection to the core: creation with registration when needed, the version
// texts, the loading of the device tables and the unregistration at the end.

#include <gtest/gtest.h>

#include <functional>

#include "CoreConnection.h"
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

// Before each run the revision of the core's tables is read again; when the program's device
// database was opened anew the core reloads first. A reload the core refuses (another client
// calculating) fails the run and is tried again before the next one, also when the program's
// database was not opened anew meanwhile.
TEST(CoreConnectionTest, TheCoreReloadsWhenTheProgramsDatabaseWasOpenedAnew)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const struct
    {
        bool reopened;
        HRESULT refusal;
        HRESULT result;
        QStringList calls;
    } runs[] = {
        {false, S_OK, S_OK, {"GetResultVariable"}},   {true, S_OK, S_OK, {"UpdateDatabase", "GetResultVariable"}},
        {true, E_ABORT, E_ABORT, {"UpdateDatabase"}}, {false, S_OK, S_OK, {"UpdateDatabase", "GetResultVariable"}},
        {false, S_OK, S_OK, {"GetResultVariable"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(&run - runs);
        fake.ClearCalls();
        if (FAILED(run.refusal))
            fake.RefuseOperation("UpdateDatabase", run.refusal, CFakeCore::Times::Once);
        EXPECT_EQ(connection.FollowDatabase(run.reopened), run.result);
        EXPECT_EQ(fake.CallNames(), run.calls);
        EXPECT_NE(connection.DbVersionText(), "0.0.0.0");
    }
}

} // namespace
