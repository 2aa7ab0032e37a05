#pragma once
// The one way every program reaches the calculation core: over the session bus
// (CoreClient), in this process (COstrel32_CoreInProcess), or in tests through the fake core
// of the test-support library (CFakeCore). The 15 operations in the order of the core's
// interface; the var is in/out. Each returns the core's HRESULT (row counts are positive
// success codes), or one of the two transport codes below, which the core itself never
// answers.

#include <QString>

#include "HResult.h"
#include "Variant.h"
#include "WinTypes.h"

// No object: never created, creation failed, already released, or the connection is lost.
constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108u);
// The call failed on the way: the core is not there, did not answer within the call
// time-out or answered with something other than the contract.
constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = MakeHResult(0x800706BAu);

constexpr bool IsTransportFailure(HRESULT hr)
{
    return hr == RPC_E_DISCONNECTED || hr == RPC_S_SERVER_UNAVAILABLE;
}

class IOstrel32_CoreBase
{
public:
    virtual ~IOstrel32_CoreBase() = default;

    virtual HRESULT SetInputVariable(const QString& szVar, Variant& var) = 0;
    virtual HRESULT GetResultVariable(int iIdx, const QString& szVar, Variant& var) = 0;
    virtual HRESULT UpdateDatabase(Variant& var) = 0;
    virtual HRESULT CalculateRaw(Variant& var) = 0;
    virtual HRESULT ConvertToCustom(Variant& var) = 0;
    virtual HRESULT RoundResults(Variant& var) = 0;
    virtual HRESULT GetActiveCalculationsCount(Variant& var) = 0;
    virtual HRESULT ClearResults(Variant& var) = 0;
    virtual HRESULT GetDatabaseStatus(Variant& var) = 0;
    virtual HRESULT ApplyMaxDeviation(Variant& var) = 0;
    virtual HRESULT InitCalculation(Variant& var) = 0;
    virtual HRESULT CalculateSingleFlow(int iDeviceId, double flow, Variant& var) = 0;
    virtual HRESULT CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant& var) = 0;
    virtual HRESULT FilterResults(const QString& szFilterType, Variant& var) = 0;
    virtual HRESULT PerformCalculation(const QString& szCalculationType, Variant& var) = 0;
};
