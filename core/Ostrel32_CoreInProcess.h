#pragma once
// The core interface on a calculation object of this process: the bus server answers its
// clients through it, and the fake core of the tests calculates through it.

#include "IOstrel32_CoreBase.h"

class COstrel32_CoreBase;

class COstrel32_CoreInProcess : public IOstrel32_CoreBase
{
public:
    explicit COstrel32_CoreInProcess(COstrel32_CoreBase& object) : m_object(object) {}

    HRESULT SetInputVariable(const QString& szVar, Variant& var) override;
    HRESULT GetResultVariable(int iIdx, const QString& szVar, Variant& var) override;
    HRESULT UpdateDatabase(Variant& var) override;
    HRESULT CalculateRaw(Variant& var) override;
    HRESULT ConvertToCustom(Variant& var) override;
    HRESULT RoundResults(Variant& var) override;
    HRESULT GetActiveCalculationsCount(Variant& var) override;
    HRESULT ClearResults(Variant& var) override;
    HRESULT GetDatabaseStatus(Variant& var) override;
    HRESULT ApplyMaxDeviation(Variant& var) override;
    HRESULT InitCalculation(Variant& var) override;
    HRESULT CalculateSingleFlow(int iDeviceId, double flow, Variant& var) override;
    HRESULT CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant& var) override;
    HRESULT FilterResults(const QString& szFilterType, Variant& var) override;
    HRESULT PerformCalculation(const QString& szCalculationType, Variant& var) override;

private:
    COstrel32_CoreBase& m_object;
};
