#pragma once
// The device tables every calculation reads: devices, device families, alpha-Ru tables and
// temperature-correction curves, loaded from the device database by UpdateDatabase
// (CCoreDatabase). One object per process (GetCoreTables()); tests may build their own.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "VNumberText.h"

// Widths of the text fields; longer texts from the database are cut to them.
constexpr int kAruTableNameWidth = 50;
constexpr int kVNumberMaskWidth = 20;
constexpr int kFamilyOutputWidth = 200;

// Added to the family temperatures, which the database holds in degrees Celsius.
constexpr double kCelsiusToKelvinOffset = 273.0;

// One row of the device query, in query order.
struct CoreDeviceRecord
{
    std::int32_t Id = 0;
    std::int32_t Standard = 0; // boolean, stored sign-extended (0 or -1)
    std::int32_t Liquid = 0;   // boolean, stored sign-extended (0 or -1)
    std::int32_t DeviceFamily = 0;
    VNumberText V_Number;
    std::int32_t ConeId = 0;
    double StandardVF = 0.0; // flow of a standard device
    std::int32_t FloatId = 0;
    std::int32_t FloatMaterialId = 0;
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    double FloatDensity = 0.0;
    std::int32_t TemperatureCorrectionTypeId = 0;
    std::int32_t TemperatureCorrection = 0; // boolean, stored sign-extended (0 or -1)
    double PressureDrop = 0.0;
    QString ARU_Table;              // name of the device's alpha-Ru table, up to kAruTableNameWidth
    double D_Max_Max_Percent = 0.0; // loaded, not used
    double D_Max_Max = 0.0;
    double D_Max_Min_Percent = 0.0; // loaded, not used
    double D_Max_Min = 0.0;
    double D_Min_Percent = 0.0; // loaded, not used
    double D_Min = 0.0;
    double Ru_Min = 0.0;
    double Ru_Max = 0.0;
    std::int32_t Prefer = 0;
};

// One row of the family query.
struct DeviceFamilyRecord
{
    std::int32_t DeviceFamily = 0;
    QString VNumberMask;   // up to kVNumberMaskWidth characters
    QString Output;        // V-number masks separated by ";" or "/", up to kFamilyOutputWidth
    double T_MinMin = 0.0; // K (database value in degrees Celsius + 273.0)
    double T_MinMax = 0.0; // K
    double T_MaxMin = 0.0; // K
    double T_MaxMax = 0.0; // K
    double P_MaxMin = 0.0; // bar
    double P_MaxMax = 0.0; // bar
};

// One alpha-Ru table. Each row holds ColumnCount doubles: Delta first, then the columns
// "001", "002", ... Row 0 is the header row: its columns from 1 on hold the Ruppel numbers
// the columns stand for. The rows from 1 on hold a float position Delta and the flow
// coefficients alpha at each Ruppel number. A table that could not be opened has 0
// columns, 0 rows and no row array.
struct AruTableRecord
{
    QString TableName; // up to kAruTableNameWidth characters
    int ColumnCount = 0;
    int RowCount = 0;
    std::vector<std::vector<double>> Rows; // RowCount rows of ColumnCount values
};

// One temperature-correction type: PointCount points (Delta, CorrectionFactor in percent
// per kelvin) in ascending Delta.
struct TemperatureCorrectionCurve
{
    std::int32_t TemperatureCorrectionTypeId = 0;
    int PointCount = 0;
    std::vector<double> Delta;
    std::vector<double> CorrectionFactor;
};

class CCoreTables
{
public:
    CCoreTables();
    ~CCoreTables();
    CCoreTables(const CCoreTables& other);
    CCoreTables& operator=(const CCoreTables& other);
    CCoreTables(CCoreTables&& other) noexcept;
    CCoreTables& operator=(CCoreTables&& other) noexcept;

    // Frees every array; all counts become 0.
    void Clear();
    // Builds the look-ups from the tables as they are now: devices, families, alpha-Ru tables
    // and curves by key, each device's family and alpha-Ru table, and the devices of each
    // family. UpdateDatabase does it after loading; whoever changes the tables otherwise
    // calls it again. Without it (or once a table's size has changed) the look-ups search.
    void Reindex();

    int DeviceCount() const { return static_cast<int>(Devices.size()); }
    int AruTableCount() const { return static_cast<int>(AruTables.size()); }
    int DeviceFamilyCount() const { return static_cast<int>(DeviceFamilies.size()); }
    int CurveCount() const { return static_cast<int>(Curves.size()); }

    // Look-ups return the first match by position, or nullptr.
    const CoreDeviceRecord* FindDevice(std::int32_t id) const;
    const DeviceFamilyRecord* FindDeviceFamily(std::int32_t deviceFamily) const;
    // Exact, case-sensitive name.
    const AruTableRecord* FindAruTable(const QString& tableName) const;
    const TemperatureCorrectionCurve* FindCurve(std::int32_t temperatureCorrectionTypeId) const;

    // The family and the alpha-Ru table a device of Devices names (FindDeviceFamily and
    // FindAruTable of its fields).
    const DeviceFamilyRecord* FamilyOf(const CoreDeviceRecord& device) const;
    const AruTableRecord* AruTableOf(const CoreDeviceRecord& device) const;
    // Position of the first family (DeviceFamily not 0) whose V-number mask matches the
    // V-number; -1 when none.
    int FindFamilyPositionForVNumber(const QString& vNumber) const;
    // Positions of the devices of a family, in table order; nullptr when not indexed.
    const std::vector<int>* DevicePositionsOfFamily(std::int32_t deviceFamily) const;
    // The rows and columns of an alpha-Ru table of AruTables that all its rows have (the
    // counts it can be read with); false when not indexed.
    bool AruTableShape(const AruTableRecord& table, int& rows, int& columns) const;

    std::vector<CoreDeviceRecord> Devices;
    std::vector<AruTableRecord> AruTables;
    std::vector<DeviceFamilyRecord> DeviceFamilies;
    std::vector<TemperatureCorrectionCurve> Curves;

private:
    struct Index;
    // The index when it still fits the tables' sizes, else nullptr.
    const Index* CurrentIndex() const;
    // Position of a device record of Devices, or -1.
    int PositionOf(const CoreDeviceRecord& device) const;

    std::unique_ptr<Index> m_index;
};

// The tables of this process, shared by all calculation objects.
CCoreTables& GetCoreTables();
