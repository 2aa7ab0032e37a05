/*
 * Gives every core operation one shape: each override looks up its operation's bus contract entry
 * through CoreBus::OperationOf, packs its parameters into a QVariantList in parameter order, and
 * passes that with var to the subclass's Call. Whatever HRESULT Call returns is handed back
 * unchanged, so no operation adds handling of its own. Only a subclass that implements Call can be
 * used.
 */
#include "CoreOperationCaller.h"

using Id = CoreBus::OperationId;

HRESULT CCoreOperationCaller::SetInputVariable(const QString& szVar, Variant& var)
{
    return Call(CoreBus::OperationOf(Id::SetInputVariable), {szVar}, var);
}

HRESULT CCoreOperationCaller::GetResultVariable(int iIdx, const QString& szVar, Variant& var)
{
    // The index goes before the name, in the order of the parameters.
    return Call(CoreBus::OperationOf(Id::GetResultVariable), {iIdx, szVar}, var);
}

HRESULT CCoreOperationCaller::UpdateDatabase(Variant& var)
{
    // Operations without parameters send an empty list, so var is the only other thing that
    // reaches Call.
    return Call(CoreBus::OperationOf(Id::UpdateDatabase), {}, var);
}

HRESULT CCoreOperationCaller::CalculateRaw(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::CalculateRaw), {}, var);
}

HRESULT CCoreOperationCaller::ConvertToCustom(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::ConvertToCustom), {}, var);
}

HRESULT CCoreOperationCaller::RoundResults(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::RoundResults), {}, var);
}

HRESULT CCoreOperationCaller::GetActiveCalculationsCount(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::GetActiveCalculationsCount), {}, var);
}

HRESULT CCoreOperationCaller::ClearResults(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::ClearResults), {}, var);
}

HRESULT CCoreOperationCaller::GetDatabaseStatus(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::GetDatabaseStatus), {}, var);
}

HRESULT CCoreOperationCaller::ApplyMaxDeviation(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::ApplyMaxDeviation), {}, var);
}

HRESULT CCoreOperationCaller::InitCalculation(Variant& var)
{
    return Call(CoreBus::OperationOf(Id::InitCalculation), {}, var);
}

HRESULT CCoreOperationCaller::CalculateSingleFlow(int iDeviceId, double flow, Variant& var)
{
    // The device id and the flow go as int and double, in that order.
    return Call(CoreBus::OperationOf(Id::CalculateSingleFlow), {iDeviceId, flow}, var);
}

HRESULT CCoreOperationCaller::CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant& var)
{
    // append is wrapped explicitly as a short, which fixes its bus type whatever VARIANT_BOOL
    // would otherwise convert to.
    return Call(CoreBus::OperationOf(Id::CalculateSingleDevice), {iDeviceId, QVariant::fromValue<short>(append)}, var);
}

HRESULT CCoreOperationCaller::FilterResults(const QString& szFilterType, Variant& var)
{
    return Call(CoreBus::OperationOf(Id::FilterResults), {szFilterType}, var);
}

HRESULT CCoreOperationCaller::PerformCalculation(const QString& szCalculationType, Variant& var)
{
    return Call(CoreBus::OperationOf(Id::PerformCalculation), {szCalculationType}, var);
}
