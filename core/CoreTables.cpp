#include "CoreTables.h"

#include <algorithm>

namespace {

template <typename Record, typename Predicate>
const Record* FindFirst(const std::vector<Record>& records, Predicate matches)
{
    const auto found = std::find_if(records.begin(), records.end(), matches);
    return found == records.end() ? nullptr : &*found;
}

} // namespace

void CCoreTables::Clear()
{
    // Swapping with empty vectors releases the memory, not only the elements.
    std::vector<CoreDeviceRecord>().swap(Devices);
    std::vector<AruTableRecord>().swap(AruTables);
    std::vector<DeviceFamilyRecord>().swap(DeviceFamilies);
    std::vector<TemperatureCorrectionCurve>().swap(Curves);
}

const CoreDeviceRecord* CCoreTables::FindDevice(std::int32_t id) const
{
    return FindFirst(Devices, [id](const CoreDeviceRecord& record) { return record.Id == id; });
}

const DeviceFamilyRecord* CCoreTables::FindDeviceFamily(std::int32_t deviceFamily) const
{
    return FindFirst(DeviceFamilies,
                     [deviceFamily](const DeviceFamilyRecord& record) { return record.DeviceFamily == deviceFamily; });
}

const AruTableRecord* CCoreTables::FindAruTable(const QString& tableName) const
{
    return FindFirst(AruTables, [&tableName](const AruTableRecord& record) {
        return record.TableName.compare(tableName, Qt::CaseSensitive) == 0;
    });
}

const TemperatureCorrectionCurve* CCoreTables::FindCurve(std::int32_t temperatureCorrectionTypeId) const
{
    return FindFirst(Curves, [temperatureCorrectionTypeId](const TemperatureCorrectionCurve& curve) {
        return curve.TemperatureCorrectionTypeId == temperatureCorrectionTypeId;
    });
}

CCoreTables& GetCoreTables()
{
    static CCoreTables tables;
    return tables;
}
