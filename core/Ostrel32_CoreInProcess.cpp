/*
 * Forwards each interface call unchanged to the calculation object it wraps, turning the reference
 * to the in/out variant into the pointer that object takes. Because a reference is passed, the
 * object never gets the nullptr it accepts for a missing variant. The object is held by reference,
 * not owned, so it must outlive this adapter. Every status and row count the object returns goes
 * back to the caller as it is.
 */
#include "Ostrel32_CoreInProcess.h"

#include "Ostrel32_CoreBase.h"

HRESULT COstrel32_CoreInProcess::SetInputVariable(const QString& szVar, Variant& var)
{
    return m_object.SetInputVariable(szVar, &var);
}

HRESULT COstrel32_CoreInProcess::GetResultVariable(int iIdx, const QString& szVar, Variant& var)
{
    return m_object.GetResultVariable(iIdx, szVar, &var);
}

HRESULT COstrel32_CoreInProcess::UpdateDatabase(Variant& var)
{
    return m_object.UpdateDatabase(&var);
}

// With one argument this resolves to the object's public CalculateRaw, not the private overload
// that also takes a depth and a branch path.
HRESULT COstrel32_CoreInProcess::CalculateRaw(Variant& var)
{
    return m_object.CalculateRaw(&var);
}

HRESULT COstrel32_CoreInProcess::ConvertToCustom(Variant& var)
{
    return m_object.ConvertToCustom(&var);
}

HRESULT COstrel32_CoreInProcess::RoundResults(Variant& var)
{
    return m_object.RoundResults(&var);
}

HRESULT COstrel32_CoreInProcess::GetActiveCalculationsCount(Variant& var)
{
    return m_object.GetActiveCalculationsCount(&var);
}

HRESULT COstrel32_CoreInProcess::ClearResults(Variant& var)
{
    return m_object.ClearResults(&var);
}

HRESULT COstrel32_CoreInProcess::GetDatabaseStatus(Variant& var)
{
    return m_object.GetDatabaseStatus(&var);
}

HRESULT COstrel32_CoreInProcess::ApplyMaxDeviation(Variant& var)
{
    return m_object.ApplyMaxDeviation(&var);
}

HRESULT COstrel32_CoreInProcess::InitCalculation(Variant& var)
{
    return m_object.InitCalculation(&var);
}

HRESULT COstrel32_CoreInProcess::CalculateSingleFlow(int iDeviceId, double flow, Variant& var)
{
    return m_object.CalculateSingleFlow(iDeviceId, flow, &var);
}

HRESULT COstrel32_CoreInProcess::CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant& var)
{
    return m_object.CalculateSingleDevice(iDeviceId, append, &var);
}

HRESULT COstrel32_CoreInProcess::FilterResults(const QString& szFilterType, Variant& var)
{
    return m_object.FilterResults(szFilterType, &var);
}

HRESULT COstrel32_CoreInProcess::PerformCalculation(const QString& szCalculationType, Variant& var)
{
    return m_object.PerformCalculation(szCalculationType, &var);
}
