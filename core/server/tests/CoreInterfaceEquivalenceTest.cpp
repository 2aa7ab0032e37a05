// One calculation sequence through the core interface twice: in this process through the
// adapter, and over a bus of the test's own through CoreClient to the core program. Both
// run on the sample device database and must answer alike, call for call.

#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

#include "CoreBusContract.h"
#include "CoreClient.h"
#include "CoreDatabase.h"
#include "CoreModuleState.h"
#include "Ostrel32_CoreBase.h"
#include "Ostrel32_CoreInProcess.h"
#include "PrivateBus.h"
#include "Process.h"

namespace {

using Id = CoreBus::OperationId;

// One call of the sequence: the operation, its arguments in the form the bus contract takes, and
// the var it sends, which the call may change.
struct Step
{
    Id operation;
    QVariantList arguments;
    Variant var;
};

// What one call left behind: its HRESULT and the var as the call returned it.
struct Answer
{
    HRESULT hr;
    Variant var;
};

Variant Real(double value)
{
    return Variant::FromDouble(value);
}

QVariantList Input(const char* name)
{
    return {QString::fromLatin1(name)};
}

// Arguments of GetResultVariable: the row index first, then the result name.
QVariantList Row(int index, const char* name)
{
    return {index, QString::fromLatin1(name)};
}

// Built once and shared, so the index of an answer names the same step in both runs and in the
// trace of the comparison. The sequence also holds calls with an unknown input or filter name, a
// text where Qmax takes a number, row 7 and bytes as a var, so the two paths must agree on error
// answers as well as on results.
const std::vector<Step>& Sequence()
{
    static const std::vector<Step> steps = {
        {Id::GetDatabaseStatus, {}, {}},
        {Id::UpdateDatabase, {}, {}},
        {Id::GetDatabaseStatus, {}, {}},
        {Id::ClearResults, {}, {}},
        {Id::SetInputVariable, Input("IsLiquid"), Variant::FromBool(VARIANT_TRUE)},
        {Id::SetInputVariable, Input("rho"), Real(0.9982)},
        {Id::SetInputVariable, Input("eta"), Real(1.002)},
        {Id::SetInputVariable, Input("p"), Real(1.013)},
        {Id::SetInputVariable, Input("T"), Real(295.0)},
        {Id::SetInputVariable, Input("Qmax"), Real(1000.0)},
        {Id::SetInputVariable, Input("NoSuchInput"), Real(1.0)},
        {Id::SetInputVariable, Input("Qmax"), Variant::FromString("not a number")},
        {Id::InitCalculation, {}, {}},
        {Id::CalculateSingleDevice, {201, QVariant::fromValue<short>(0)}, {}},
        {Id::GetResultVariable, Row(0, "MaxMaxFlow"), {}},
        {Id::GetResultVariable, Row(0, "ErrorCode"), {}},
        {Id::GetResultVariable, Row(7, "MaxMaxFlow"), {}},
        {Id::ConvertToCustom, {}, {}},
        {Id::CalculateSingleFlow, {201, 400.0}, Variant::FromString("flow")},
        {Id::GetResultVariable, Row(0, "MaxMaxDelta"), {}},
        {Id::CalculateSingleFlow, {201, 400.0}, Variant::FromString("sideways")},
        // ClearResults clears the inputs too.
        {Id::ClearResults, {}, {}},
        {Id::SetInputVariable, Input("IsLiquid"), Variant::FromBool(VARIANT_TRUE)},
        {Id::SetInputVariable, Input("rho"), Real(0.998)},
        {Id::SetInputVariable, Input("eta"), Real(1.0)},
        {Id::SetInputVariable, Input("T"), Real(295.0)},
        {Id::SetInputVariable, Input("p"), Real(3.0)},
        {Id::SetInputVariable, Input("Qmax"), Real(1700.0)},
        {Id::SetInputVariable, Input("DeviceId"), Variant::FromString("MX")},
        {Id::InitCalculation, {}, {}},
        {Id::CalculateRaw, {}, {}},
        {Id::FilterResults, Input("RemoveInvalid"), {}},
        {Id::FilterResults, Input("CheckRatio"), Real(2.0)},
        {Id::SetInputVariable, Input("MaxDeviation"), Real(30.0)},
        {Id::ApplyMaxDeviation, {}, Real(30.0)},
        {Id::RoundResults, {}, {}},
        {Id::GetResultVariable, Row(0, "DeviceName"), {}},
        {Id::GetResultVariable, Row(0, "Version"), {}},
        {Id::GetResultVariable, Row(0, "DbVersion"), {}},
        {Id::GetResultVariable, Row(0, "MaxMaxFlow"), {}},
        {Id::FilterResults, Input("NoSuchFilter"), {}},
        {Id::PerformCalculation, Input("TemperatureCorrection"), Variant::FromBytes("short")},
        {Id::GetActiveCalculationsCount, {}, {}},
    };
    return steps;
}

// Each step starts from its own copy of the var, because the call writes into it. The operation
// table picks the invoker by id, so the adapter and the client get the same argument list. Answers
// are kept in step order.
std::vector<Answer> RunSequence(IOstrel32_CoreBase& core)
{
    std::vector<Answer> answers;
    for (const Step& step : Sequence()) {
        Variant var = step.var;
        const HRESULT hr = CoreBus::OperationOf(step.operation).invoke(core, step.arguments, var);
        answers.push_back({hr, var});
    }
    return answers;
}

} // namespace

TEST(CoreInterfaceEquivalenceTest, InProcessAndOverTheBusAnswerAlike)
{
    // In process first, on the very database file the core program opens.
    CCoreModuleState::Instance().ResetForTesting();
    CCoreTables tables;
    CCoreDatabase database;
    // Opened read-only from the core program's folder, which is taken from the absolute path of
    // CORE_PROGRAM.
    ASSERT_EQ(database.Open(QStringLiteral("Provider=SQLite;Data Source=%1/OSR32DB.mdb;Mode=Read;")
                                .arg(QFileInfo(QStringLiteral(CORE_PROGRAM)).absolutePath())),
              S_OK);
    COstrel32_CoreBase object(tables, database);
    COstrel32_CoreInProcess inProcess(object);
    const std::vector<Answer> local = RunSequence(inProcess);
    database.Close();
    CCoreModuleState::Instance().ResetForTesting();

    CPrivateBus bus;
    ASSERT_TRUE(bus.IsRunning());
    // Registration lets the bus start the core when the client creates its object; it must exit
    // with 0. The unregistration after the run is not checked.
    ASSERT_EQ(RunProcess(QStringLiteral(CORE_PROGRAM), {"-RegServer"}, 30000).exitCode, 0);
    CoreClient client(bus.Connect());
    ASSERT_TRUE(client.Create()) << client.LastTransportError().toStdString();
    const std::vector<Answer> remote = RunSequence(client);
    client.Release();
    RunProcess(QStringLiteral(CORE_PROGRAM), {"-UnregServer"}, 30000);

    ASSERT_EQ(local.size(), remote.size());
    bool calculated = false;
    bool rows = false;
    for (std::size_t i = 0; i < local.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i << " " << CoreBus::OperationOf(Sequence()[i].operation).name);
        // A transport failure would mean the call never reached the core, and equal codes would
        // then prove nothing.
        EXPECT_FALSE(IsTransportFailure(remote[i].hr));
        EXPECT_EQ(local[i].hr, remote[i].hr);
        // Both the value and the tag must agree; the tag is compared on its own as well.
        EXPECT_EQ(local[i].var, remote[i].var);
        EXPECT_EQ(local[i].var.vt(), remote[i].var.vt());
        // These two flags keep the comparison from passing on a sequence that only ever fails
        // alike. At least one answer must be a real number, and CalculateRaw must answer with a
        // positive HRESULT, which carries its row count.
        calculated = calculated || local[i].var.vt() == VT_R8;
        rows = rows || (Sequence()[i].operation == Id::CalculateRaw && local[i].hr > 0);
    }
    EXPECT_TRUE(calculated) << "the sequence reads calculated values";
    EXPECT_TRUE(rows) << "CalculateRaw counts its rows in the result";
}
