#pragma once
// An implementation of the core interface that hands every operation to one Call with the
// operation's entry of the bus contract and its arguments packed in their bus types: the
// bus proxy sends them, the fake core records and forwards them.

#include <QVariantList>

#include "CoreBusContract.h"
#include "IOstrel32_CoreBase.h"

class CCoreOperationCaller : public IOstrel32_CoreBase
{
public:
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

protected:
    virtual HRESULT Call(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var) = 0;
};
