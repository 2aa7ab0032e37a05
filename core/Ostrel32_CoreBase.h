#pragma once
// The calculation object of the core: one per client. It holds the client's named inputs
// and result rows and calculates with the device tables of the process. The operations
// keep the order, names and arguments of the automation interface; the last argument is
// the in/out variant (nullptr where the client passes none). Row counts come back as the
// result itself (0 or more).

#include <QString>
#include <cstdint>
#include <vector>

#include "AlphaRuArithmetic.h"
#include "CalculationResult.h"
#include "CoreDatabase.h"
#include "CoreInputs.h"
#include "CoreTables.h"
#include "HResult.h"
#include "Variant.h"
#include "WinTypes.h"

class COstrel32_CoreBase
{
public:
    // The tables and the database connection default to those of the process; benchmarks
    // and tests may pass their own. The database status and the count of active
    // calculations are always the process's.
    explicit COstrel32_CoreBase(CCoreTables& tables = GetCoreTables(), CCoreDatabase& database = GetCoreDatabase());

    HRESULT SetInputVariable(const QString& szVar, Variant* var);
    HRESULT GetResultVariable(int iIdx, const QString& szVar, Variant* var);
    HRESULT UpdateDatabase(Variant* var);
    HRESULT CalculateRaw(Variant* var);
    HRESULT ConvertToCustom(Variant* var);
    HRESULT RoundResults(Variant* var);
    HRESULT GetActiveCalculationsCount(Variant* var);
    HRESULT ClearResults(Variant* var);
    HRESULT GetDatabaseStatus(Variant* var);
    HRESULT ApplyMaxDeviation(Variant* var);
    HRESULT InitCalculation(Variant* var);
    HRESULT CalculateSingleFlow(int iDeviceId, double flow, Variant* var);
    HRESULT CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant* var);
    HRESULT FilterResults(const QString& szFilterType, Variant* var);
    HRESULT PerformCalculation(const QString& szCalculationType, Variant* var);

    // One row for one device (by identifier), not added to the rows.
    CalculationResult CalculateDevice(std::int32_t deviceId);

    // Each "?" of the V-number takes the token's character at the same position.
    static QString MergeVNumberMask(const QString& vNumber, const QString& token);

    // For tests and the console: what the object holds.
    const CoreInputs& Inputs() const { return m_inputs; }
    double StandardDensity() const { return m_rhoStandard; }
    const std::vector<CalculationResult>& Results() const { return m_results; }

private:
    class CActiveCalculation;

    CalculationResult CalculateDevice(std::int32_t deviceId, bool standardShortcut);
    void CalculateFree(CalculationResult& row) const;
    void CalculateAt(int position, CalculationResult& row, bool standardShortcut) const;
    double FloatTerm(const CoreDeviceRecord* device) const;
    double FloatDiameter(const CoreDeviceRecord* device) const;
    double FlowFromAlpha(const CoreDeviceRecord* device, double alpha, double floatTerm) const;
    const AruTableRecord* AruTableFor(const CoreDeviceRecord* device, std::int32_t& errorCode) const;
    // The table's columns around ruppel, after the device's own Ruppel limits.
    bool FindAruColumns(const CoreDeviceRecord* device, double ruppel, CoreArithmetic::AruColumns& columns,
                        std::int32_t& errorCode) const;
    double AlphaFromDelta(double delta, double ruppel, const CoreDeviceRecord* device, std::int32_t& errorCode) const;
    double DeltaFromAlpha(double alpha, double ruppel, const CoreDeviceRecord* device, std::int32_t& errorCode) const;
    void CheckLimits(const CoreDeviceRecord& device, CalculationResult& row) const;
    double TemperatureCorrectionFactor(std::int32_t curveType, double delta, std::int32_t& errorCode) const;
    bool IsReferenceTemperature() const;
    // The device of a row, found again by its identifier; nullptr for a free row or a row
    // whose device is gone. Only while the caller counts itself active.
    const CoreDeviceRecord* DeviceOfRow(const CalculationResult& row) const;
    // The same for a result variable, with the count active holds: a failure when it could
    // not count itself or the device is gone; nullptr and S_OK for a free row.
    HRESULT DeviceOfRowCounted(const CActiveCalculation& active, const CalculationResult& row,
                               const CoreDeviceRecord*& device, const char* name) const;
    double WantedFlowFor(const CalculationResult& row) const;

    HRESULT CalculateRaw(Variant* var, int depth, std::vector<int>& branchPath);
    void NearestValues();
    bool IsRemovedAsInvalid(const CalculationResult& row) const;
    void RemoveInvalid();
    static void ApplyRatio(CalculationResult& row, double qmax, double ratio);
    void CheckRatio(double ratio);
    void ExpandOutputFamilies(const QString& list);
    double DeviationTolerance(double percent) const;
    bool IsOutsideDeviation(const CalculationResult& row, double tolerance) const;
    void MaxDeviation(double percent);
    HRESULT TemperatureCorrection();
    HRESULT ResultCount() const { return static_cast<HRESULT>(m_results.size()); }

    CCoreTables& m_tables;
    CCoreDatabase& m_database;
    CoreInputs m_inputs;
    double m_rhoStandard = 0.0;
    std::vector<CalculationResult> m_results;
};
