// The shipped core client program's run, on the fake core.

#include <gtest/gtest.h>

#include <QTextStream>
#include <functional>

#include "CoreCheck.h"
#include "FakeCore.h"
#include "FakeCoreCreator.h"

// Each case drives a fresh fake core and creator through Run and checks three things: the outcome,
// the exact sequence of creator events (creations, registration commands with the folder,
// release), and that one telling fragment appears in the printed text.
TEST(CoreCheckTest, OutcomesAndTheOrderOfRegistrationAndRelease)
{
    using Registration = CFakeCoreCreator::Registration;
    struct Case
    {
        const char* what;
        Registration registration;
        // Arms a fault on the fake before the run; an empty lambda leaves a core that answers
        // every call.
        std::function<void(CFakeCore&)> turnOn;
        int deviceId;
        CCoreCheck::Outcome outcome;
        QStringList events;
        // Only a fragment is matched, so the rest of the printed text may change without breaking
        // the case.
        const char* printed;
    };
    // A core that is already registered: one creation and one release, with no registration
    // commands at all.
    const QStringList plain{"Create", "Release"};
    // The rows pin the order: when registration was needed, unregistering comes after the release
    // and follows even a second failed creation; a refused creation leads to neither registration
    // nor release, and no object means no release.
    const Case cases[] = {
        {"registered core", Registration::NotNeeded, [](CFakeCore&) {}, 201, CCoreCheck::Calculated, plain,
         "through device 201 (MA25-K1-S): full scale 1918.3"},
        {"registered by the program",
         Registration::Needed,
         [](CFakeCore&) {},
         201,
         CCoreCheck::Calculated,
         {"Create failed", "-RegServer /opt/osr/", "Create", "Release", "-UnregServer /opt/osr/"},
         "full scale"},
        {"registration fails",
         Registration::Fails,
         [](CFakeCore&) {},
         201,
         CCoreCheck::NoCore,
         {"Create failed", "-RegServer /opt/osr/", "Create failed", "-UnregServer /opt/osr/"},
         "No core object: "},
        {"a running core refuses the object: no registration",
         Registration::Refused,
         [](CFakeCore&) {},
         201,
         CCoreCheck::NoCore,
         {"Create failed"},
         "The core refuses the object: The core serves as many objects"},
        {"core gone after two calls", Registration::NotNeeded,
         [](CFakeCore& core) { core.LoseTransport(RPC_S_SERVER_UNAVAILABLE, 3); }, 201, CCoreCheck::CallFailed, plain,
         "GetResultVariable DbVersion failed: 0x800706ba (the core does not answer)"},
        {"update refused", Registration::NotNeeded,
         [](CFakeCore& core) { core.RefuseOperation("UpdateDatabase", E_ABORT); }, 201, CCoreCheck::CallFailed, plain,
         "UpdateDatabase failed: 0x80004004\n"},
        {"unknown device", Registration::NotNeeded, [](CFakeCore&) {}, 9999, CCoreCheck::DeviceInvalid, plain,
         "through device 9999: error 3, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake per case, so a fault armed for one row cannot reach the next.
        CFakeCore fake;
        c.turnOn(fake);
        CFakeCoreCreator creator(fake, c.registration);
        QString printed;
        QTextStream out(&printed);
        CCoreCheck check(creator, out);
        // The folder passed here must reappear verbatim in the registration events expected above.
        EXPECT_EQ(check.Run("/opt/osr/", c.deviceId), c.outcome);
        EXPECT_EQ(creator.Events(), c.events);
        // The whole printed text is streamed into the failure message, so a mismatch shows what
        // was actually written.
        EXPECT_TRUE(printed.contains(QString::fromUtf8(c.printed))) << printed.toStdString();
    }
}
