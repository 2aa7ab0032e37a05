// The class object and its calculation objects served inside the test process, where the
// test can reach the process-wide state that the core program keeps to itself.

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <gtest/gtest.h>

#include "CoreBusContract.h"
#include "CoreClassFactory.h"
#include "CoreDatabase.h"
#include "CoreDatabaseThread.h"
#include "CoreModuleState.h"
#include "CoreServerModule.h"
#include "PrivateBus.h"
#include "ProgramFolder.h"

namespace {

class CoreClassFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.IsRunning());
        m_module.Init(); // a service: the test process must not end with its last object
        ASSERT_TRUE(m_factory.Register());
    }

    // Blocking calls that keep the event loop running, since the server lives on this thread.
    QDBusMessage Call(QDBusConnection& client, const QString& path, const QString& interface, const QString& member,
                      const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_server.baseService(), path, interface, member);
        call.setArguments(arguments);
        return client.call(call, QDBus::BlockWithGui);
    }

    QString Create(QDBusConnection& client)
    {
        const QDBusMessage reply = Call(client, CoreBus::FactoryPath, CoreBus::FactoryInterface, "CreateInstance");
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }

    // The result and var of an operation that takes no argument but the var.
    std::pair<HRESULT, Variant> Operation(QDBusConnection& client, const QString& path, const QString& member)
    {
        const QDBusMessage reply =
            Call(client, path, CoreBus::ObjectInterface, member, {CoreBus::VariantToBus(Variant())});
        Variant var;
        if (reply.arguments().size() != 2 || !CoreBus::VariantFromBus(reply.arguments().at(1), var))
            ADD_FAILURE() << member.toStdString() << ": " << reply.errorMessage().toStdString();
        return {reply.arguments().value(0).toInt(), var};
    }

    CPrivateBus m_bus;
    QDBusConnection m_server = m_bus.Connect();
    CCoreServerModule m_module;
    CCoreClassFactory m_factory{m_module, m_server};
};

} // namespace

TEST_F(CoreClassFactoryTest, EachObjectHoldsOneLockUntilReleasedOrItsClientLeaves)
{
    QDBusConnection first = m_bus.Connect();
    QDBusConnection second = m_bus.Connect();
    const QString a = Create(first);
    const QString b = Create(first);
    const QString c = Create(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_module.LockCount(), 3);

    const QDBusMessage release = Call(first, a, CoreBus::ObjectInterface, "Release");
    EXPECT_EQ(release.arguments().value(0).toInt(), S_OK);
    EXPECT_TRUE(CPrivateBus::WaitFor([&] { return m_module.LockCount() == 2; }));
    // A released object is gone from the bus.
    EXPECT_EQ(Call(first, a, CoreBus::ObjectInterface, "ClearResults", {CoreBus::VariantToBus(Variant())}).type(),
              QDBusMessage::ErrorMessage);

    // The first client leaves the bus without releasing its second object.
    m_bus.Disconnect(first);
    EXPECT_TRUE(CPrivateBus::WaitFor([&] { return m_module.LockCount() == 1; }));
    EXPECT_EQ(m_factory.ObjectCount(), 1);
    EXPECT_EQ(Operation(second, c, "ClearResults").first, S_OK);
}

// Calls of different clients run at the same time: an update waits for another client's
// calculation that runs when it comes, instead of being refused for it; only a calculation
// that outlasts the wait refuses it.
TEST_F(CoreClassFactoryTest, UpdateDatabaseWaitsForAnotherObjectsCalculation)
{
    OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/Ostrel32_Core"));
    // The connection lives in a thread of its own, as in the core program.
    const CCoreDatabaseThread databaseThread(GetCoreDatabase());
    ASSERT_EQ(GetCoreDatabase().Open(), S_OK);
    QDBusConnection client = m_bus.Connect();
    const QString path = Create(client);
    EXPECT_EQ(Operation(client, path, "UpdateDatabase").first, S_OK);

    // Another object's calculation counts itself while it runs (here in the test's thread).
    CCoreModuleState& state = CCoreModuleState::Instance();
    ASSERT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted);
    const auto [count, active] = Operation(client, path, "GetActiveCalculationsCount");
    EXPECT_EQ(count, S_OK);
    EXPECT_EQ(active.vt(), VT_INT);
    EXPECT_EQ(active.i4(), 1);
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_server.baseService(), path, CoreBus::ObjectInterface, "UpdateDatabase");
    call.setArguments({CoreBus::VariantToBus(Variant())});
    const QDBusPendingCall update = client.asyncCall(call, 120000);
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return state.UpdateRunningCount() == 1 || update.isFinished(); }));
    EXPECT_FALSE(update.isFinished()) << "the update waits for the calculation";
    state.EndCalculation();
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return update.isFinished(); }, 120000));
    EXPECT_EQ(update.reply().arguments().value(0).toInt(), S_OK);
    EXPECT_EQ(Operation(client, path, "GetDatabaseStatus").second.i4(), 1);

    CCoreDatabase::SetCalculationWait(1);
    ASSERT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted);
    EXPECT_EQ(Operation(client, path, "UpdateDatabase").first, E_ABORT) << "the calculation outlasts the wait";
    EXPECT_EQ(Operation(client, path, "GetDatabaseStatus").second.i4(), 1) << "a refused update changes nothing";
    state.EndCalculation();
    CCoreDatabase::SetCalculationWait(CCoreDatabase::DefaultCalculationWaitMs);
    EXPECT_EQ(Operation(client, path, "UpdateDatabase").first, S_OK);
    GetCoreDatabase().Close();
}
