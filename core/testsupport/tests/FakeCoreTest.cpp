// The fake core's switches, each observed through the core interface as a program sees it,
// and the creator's registration cases.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CoreBusContract.h"
#include "FakeCore.h"
#include "FakeCoreCreator.h"

namespace {

using Id = CoreBus::OperationId;

// One call of a case: the operation, its arguments, the var passed in, and the HRESULT and var
// expected back.
struct Step
{
    Id operation;
    QVariantList arguments;
    Variant var;
    HRESULT hr;
    Variant expected;
};

HRESULT Invoke(IOstrel32_CoreBase& core, Id operation, const QVariantList& arguments, Variant& var)
{
    // The contract's invoke calls the interface method of that operation; on the fake that call
    // ends in Dispatch, so it is checked and recorded.
    return CoreBus::OperationOf(operation).invoke(core, arguments, var);
}

// Water through the sample device 201, as a program prepares a calculation.
void PrepareWater(IOstrel32_CoreBase& core)
{
    // WantErrors is set, so a device error comes back as the row's ErrorCode instead of a failed
    // call.
    const std::pair<const char*, Variant> inputs[] = {
        {"IsLiquid", Variant::FromBool(VARIANT_TRUE)},
        {"rho", Variant::FromDouble(0.9982)},
        {"eta", Variant::FromDouble(1.002)},
        {"p", Variant::FromDouble(1.013)},
        {"T", Variant::FromDouble(293.15)},
        {"Qmax", Variant::FromDouble(1000.0)},
        {"WantErrors", Variant::FromBool(VARIANT_TRUE)},
    };
    Variant var;
    // ClearResults comes first, so rows from earlier calls are gone before the inputs are set.
    ASSERT_EQ(core.ClearResults(var), S_OK);
    for (const auto& [name, value] : inputs) {
        var = value;
        ASSERT_EQ(core.SetInputVariable(QString::fromLatin1(name), var), S_OK) << name;
    }
    var = Variant();
    ASSERT_EQ(core.InitCalculation(var), S_OK);
}

const Variant kEmpty;
const Variant kStatusLoaded = Variant::FromInt(1);
const Variant kStatusNotLoaded = Variant::FromInt(0);
// A call that must not reach the core gets kMarker as its var; getting it back unchanged shows the
// core never wrote to it.
const Variant kMarker = Variant::FromString(QStringLiteral("unchanged"));

} // namespace

TEST(FakeCoreTest, EachSwitchAsTheInterfaceSeesIt)
{
    struct Case
    {
        const char* what;
        std::function<void(CFakeCore&)> turnOn;
        std::vector<Step> steps;
    };
    // The device argument goes in its bus type, a short, beside the int id.
    const QVariantList device201{201, QVariant::fromValue<short>(0)};
    const QVariantList errorCode{0, QStringLiteral("ErrorCode")};
    // Each case runs on a fresh fake, so no switch, count or record carries over from the previous
    // case.
    const Case cases[] = {
        {"no switch: the core's own answers",
         [](CFakeCore&) {},
         {{Id::GetDatabaseStatus, {}, kEmpty, S_OK, kStatusLoaded},
          {Id::CalculateSingleDevice, device201, kEmpty, S_OK, kEmpty},
          {Id::GetResultVariable, errorCode, kEmpty, S_OK, Variant::FromInt(0)}}},
        {"refused always",
         [](CFakeCore& core) { core.RefuseOperation("CalculateSingleDevice", E_INVALIDARG); },
         {{Id::CalculateSingleDevice, device201, kMarker, E_INVALIDARG, kMarker},
          {Id::CalculateSingleDevice, device201, kMarker, E_INVALIDARG, kMarker},
          {Id::GetDatabaseStatus, {}, kEmpty, S_OK, kStatusLoaded}}},
        {"refused once",
         [](CFakeCore& core) { core.RefuseOperation("GetDatabaseStatus", E_FAIL, CFakeCore::Times::Once); },
         {{Id::GetDatabaseStatus, {}, kMarker, E_FAIL, kMarker},
          {Id::GetDatabaseStatus, {}, kEmpty, S_OK, kStatusLoaded}}},
        {"one variable refused, by name in any row",
         [](CFakeCore& core) { core.RefuseVariable("GetResultVariable", "ErrorCode", E_INVALIDARG); },
         {{Id::CalculateSingleDevice, device201, kEmpty, S_OK, kEmpty},
          {Id::GetResultVariable, errorCode, kMarker, E_INVALIDARG, kMarker},
          {Id::GetResultVariable, {0, QStringLiteral("DeviceDbId")}, kEmpty, S_OK, Variant::FromI4(201)},
          {Id::GetResultVariable, {1, QStringLiteral("ErrorCode")}, kMarker, E_INVALIDARG, kMarker}}},
        {"connection lost from the second call on",
         [](CFakeCore& core) { core.LoseTransport(RPC_E_DISCONNECTED, 2); },
         {{Id::GetDatabaseStatus, {}, kEmpty, S_OK, kStatusLoaded},
          {Id::GetDatabaseStatus, {}, kMarker, RPC_E_DISCONNECTED, kMarker},
          {Id::ClearResults, {}, kMarker, RPC_E_DISCONNECTED, kMarker}}},
        {"server gone from the next call on",
         [](CFakeCore& core) { core.LoseTransport(RPC_S_SERVER_UNAVAILABLE); },
         {{Id::UpdateDatabase, {}, kMarker, RPC_S_SERVER_UNAVAILABLE, kMarker},
          {Id::GetActiveCalculationsCount, {}, kMarker, RPC_S_SERVER_UNAVAILABLE, kMarker}}},
        {"never answers",
         [](CFakeCore& core) { core.NeverAnswer(); },
         {{Id::CalculateSingleDevice, device201, kMarker, RPC_S_SERVER_UNAVAILABLE, kMarker},
          {Id::GetDatabaseStatus, {}, kMarker, RPC_S_SERVER_UNAVAILABLE, kMarker}}},
        {"database update running",
         [](CFakeCore& core) { core.ReportDatabaseUpdateRunning(); },
         {{Id::UpdateDatabase, {}, kEmpty, E_ABORT, kEmpty},
          {Id::GetDatabaseStatus, {}, kEmpty, S_OK, kStatusNotLoaded},
          {Id::CalculateSingleDevice, device201, kEmpty, E_ABORT, kEmpty}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake resets the process-wide state, so the active-calculation count and update
        // status start afresh for each case.
        CFakeCore core;
        ASSERT_EQ(core.OpenResult(), S_OK);
        Variant var;
        // The fake starts with the tables not loaded, as the core does, so UpdateDatabase must run
        // before any calculation.
        ASSERT_EQ(core.UpdateDatabase(var), S_OK);
        PrepareWater(core);
        // The calls of the preparation are dropped, so the record holds only the case's steps.
        core.ClearCalls();
        c.turnOn(core);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(CoreBus::OperationOf(step.operation).name);
            var = step.var;
            EXPECT_EQ(Invoke(core, step.operation, step.arguments, var), step.hr);
            EXPECT_EQ(var, step.expected);
            // The type is compared on its own too, so a var of the right value but another type
            // fails the step.
            EXPECT_EQ(var.vt(), step.expected.vt());
        }
        // Every call is on record, failed ones too, with what went in and came out.
        ASSERT_EQ(core.Calls().size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const FakeCoreCall& call = core.Calls()[i];
            EXPECT_EQ(call.operation, QLatin1String(CoreBus::OperationOf(c.steps[i].operation).name));
            EXPECT_EQ(call.arguments, c.steps[i].arguments);
            EXPECT_EQ(call.varIn, c.steps[i].var);
            EXPECT_EQ(call.hr, c.steps[i].hr);
        }
        // ClearSwitches also ends a running update and restores the loaded status, so the status
        // check holds after every case.
        core.ClearSwitches();
        EXPECT_EQ(core.GetDatabaseStatus(var), S_OK);
        EXPECT_EQ(var, kStatusLoaded) << "the switches leave no trace";
    }
}

TEST(FakeCoreTest, CallsThatFailOnTheWayNeverReachTheCore)
{
    CFakeCore core;
    core.NeverAnswer();
    Variant var = Variant::FromDouble(0.5);
    // With NeverAnswer the input never reaches the object, so eta stays unchanged until the switch
    // is off.
    EXPECT_EQ(core.SetInputVariable("eta", var), RPC_S_SERVER_UNAVAILABLE);
    core.NeverAnswer(false);
    EXPECT_NE(core.Object().Inputs().eta, 0.5);
    EXPECT_EQ(core.SetInputVariable("eta", var), S_OK);
    EXPECT_EQ(core.Object().Inputs().eta, 0.5);
    // Both calls are on record, the failed one included.
    EXPECT_EQ(core.CallNames(), QStringList({"SetInputVariable", "SetInputVariable"}));
}

TEST(FakeCoreTest, AMissingDatabaseFailsToOpen)
{
    // The constructor does not throw on a missing file; the failure is only kept in OpenResult.
    CFakeCore core(QStringLiteral("/nonexistent/OSR32DB.mdb"));
    EXPECT_TRUE(FAILED(core.OpenResult()));
}

TEST(FakeCoreCreatorTest, CreationRegistrationAndReleaseInOrder)
{
    struct Case
    {
        const char* what;
        CFakeCoreCreator::Registration registration;
        bool firstCreated;
        bool secondCreated;
        bool registered;
        QStringList events;
    };
    // The expected Events follow the way a program reaches its core: create, on failure register
    // and create again, then release before unregistering.
    const Case cases[] = {
        {"registered already", CFakeCoreCreator::Registration::NotNeeded, true, true, true, {"Create", "Release"}},
        {"registered by the program",
         CFakeCoreCreator::Registration::Needed,
         false,
         true,
         true,
         {"Create failed", "-RegServer /opt/osr", "Create", "Release", "-UnregServer /opt/osr"}},
        {"registration fails",
         CFakeCoreCreator::Registration::Fails,
         false,
         false,
         false,
         {"Create failed", "-RegServer /opt/osr", "Create failed", "-UnregServer /opt/osr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeCore fake;
        CFakeCoreCreator creator(fake, c.registration);
        // A program's way to its core: create; else register, create again, and
        // unregister after letting go of the core.
        std::unique_ptr<IOstrel32_CoreBase> core = creator.Create();
        EXPECT_EQ(core != nullptr, c.firstCreated);
        bool registeredByUs = false;
        if (!core) {
            EXPECT_FALSE(creator.LastError().isEmpty());
            // registeredByUs is set even when RegisterCore fails, so the unregister command still
            // runs, as the "registration fails" events show.
            EXPECT_EQ(creator.RegisterCore("/opt/osr"), c.registered);
            registeredByUs = true;
            core = creator.Create();
        }
        EXPECT_EQ(core != nullptr, c.secondCreated);
        if (core) {
            Variant var;
            EXPECT_EQ(core->GetActiveCalculationsCount(var), S_OK);
            // The created object's call shows up in the fake's record, so the creator's objects
            // and the fake share one record.
            EXPECT_EQ(fake.CallNames(), QStringList{"GetActiveCalculationsCount"});
            EXPECT_EQ(creator.LiveObjects(), 1);
        }
        // Releasing before unregistering puts "Release" ahead of "-UnregServer" in the events.
        core.reset();
        if (registeredByUs)
            creator.UnregisterCore("/opt/osr");
        EXPECT_EQ(creator.LiveObjects(), 0);
        EXPECT_EQ(creator.Events(), c.events);
    }
}

TEST(FakeCoreCreatorTest, SwitchesOfTheFakeReachItsCreatedObjects)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    std::unique_ptr<IOstrel32_CoreBase> core = creator.Create();
    ASSERT_TRUE(core);
    // A switch set after the object was created still reaches it, because every object dispatches
    // to the same fake.
    fake.LoseTransport(RPC_E_DISCONNECTED);
    Variant var;
    EXPECT_EQ(core->UpdateDatabase(var), RPC_E_DISCONNECTED);
    ASSERT_EQ(fake.Calls().size(), 1u);
    EXPECT_EQ(fake.Calls().front().hr, RPC_E_DISCONNECTED);
}
