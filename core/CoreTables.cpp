/*
 * Keeps the four device tables in plain vectors and builds an optional index over them. Reindex
 * fills maps from keys to positions, each device's family and alpha-Ru table positions, each
 * family's devices and the usable shape of each alpha-Ru table. The Find look-ups, FamilyOf,
 * AruTableOf and FindFamilyPositionForVNumber ask CurrentIndex first and fall back to a linear
 * search when it has no index; both paths give the first match by position.
 * DevicePositionsOfFamily and AruTableShape instead report that there is no index. Copies carry
 * their own copy of the index, so two objects never share one.
 */
#include "CoreTables.h"

#include <QHash>
#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "VNumberList.h"

namespace {

// Returns a pointer into the vector itself, so it stays valid only until that vector is resized or
// cleared.
template <typename Record, typename Predicate>
const Record* FindFirst(const std::vector<Record>& records, Predicate matches)
{
    const auto found = std::find_if(records.begin(), records.end(), matches);
    return found == records.end() ? nullptr : &*found;
}

// -1 marks a missing key; the positions stored in the maps are never negative.
template <typename Map, typename Key>
int PositionIn(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found == map.end() ? -1 : found->second;
}

// The part of a V-number mask before its first "?" or "*": a V-number the mask matches
// begins with it.
QString LiteralPrefix(const QString& mask)
{
    // Example: the mask "AB?D*" gives "AB"; a mask without any wildcard is its own prefix.
    qsizetype length = 0;
    while (length < mask.size() && mask[length] != u'?' && mask[length] != u'*')
        ++length;
    return mask.left(length);
}

} // namespace

// The snapshot Reindex builds. The four counts record the table sizes it was built for, and
// CurrentIndex compares them to decide whether the index may still be used.
struct CCoreTables::Index
{
    std::size_t deviceCount = 0;
    std::size_t aruTableCount = 0;
    std::size_t familyCount = 0;
    std::size_t curveCount = 0;

    // (Id, position) in ascending order, the first position of an Id first.
    std::vector<std::pair<std::int32_t, int>> deviceById;
    // The keyed maps hold the first position of each key, because emplace and the contains check
    // leave an existing entry alone.
    std::unordered_map<std::int32_t, int> familyById;
    QHash<QString, int> aruTableByName;
    std::unordered_map<std::int32_t, int> curveByType;
    // Per device position: its family and alpha-Ru table positions, -1 for none.
    std::vector<int> deviceFamily;
    std::vector<int> deviceAruTable;
    // Per alpha-Ru table position: the rows and columns every row has.
    std::vector<std::pair<int, int>> aruTableShape;
    // Every device appears here under its own DeviceFamily value, including devices of family 0 or
    // of a family that is not loaded.
    std::unordered_map<std::int32_t, std::vector<int>> devicesOfFamily;
    // Family positions (DeviceFamily not 0) by the literal prefix of their masks, ascending,
    // and the prefix lengths that occur.
    QHash<QString, std::vector<int>> familiesByPrefix;
    // Each distinct length once, in first-seen order; FindFamilyPositionForVNumber makes one hash
    // look-up per length.
    std::vector<qsizetype> prefixLengths;
};

CCoreTables::CCoreTables() = default;
CCoreTables::~CCoreTables() = default;
CCoreTables::CCoreTables(CCoreTables&& other) noexcept = default;
CCoreTables& CCoreTables::operator=(CCoreTables&& other) noexcept = default;

// Deep-copies the index, so the copy's look-ups do not depend on the source object.
CCoreTables::CCoreTables(const CCoreTables& other)
    : Devices(other.Devices), AruTables(other.AruTables), DeviceFamilies(other.DeviceFamilies), Curves(other.Curves),
      m_index(other.m_index ? std::make_unique<Index>(*other.m_index) : nullptr)
{
}

// Copy, then move: if the copy throws, this object keeps its tables and index unchanged.
CCoreTables& CCoreTables::operator=(const CCoreTables& other)
{
    if (this != &other) {
        CCoreTables copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CCoreTables::Clear()
{
    // Swapping with empty vectors releases the memory, not only the elements.
    std::vector<CoreDeviceRecord>().swap(Devices);
    std::vector<AruTableRecord>().swap(AruTables);
    std::vector<DeviceFamilyRecord>().swap(DeviceFamilies);
    std::vector<TemperatureCorrectionCurve>().swap(Curves);
    // With the index gone, look-ups search the now empty vectors.
    m_index.reset();
}

// The new index is built aside and installed only at the end, so an allocation that throws leaves
// the previous index in place.
void CCoreTables::Reindex()
{
    auto index = std::make_unique<Index>();
    index->deviceCount = Devices.size();
    index->aruTableCount = AruTables.size();
    index->familyCount = DeviceFamilies.size();
    index->curveCount = Curves.size();

    // Only the first of equal keys goes in: look-ups give the first match by position.
    for (int i = 0; i < AruTableCount(); ++i) {
        const AruTableRecord& table = AruTables[i];
        if (!index->aruTableByName.contains(table.TableName))
            index->aruTableByName.insert(table.TableName, i);
        // Example: RowCount 5 but only 4 row vectors, of sizes 6, 6, 5 and 6, with ColumnCount 6
        // give the shape (4, 5): the counts every row can be read with.
        int rows = std::min<int>(table.RowCount, static_cast<int>(table.Rows.size()));
        int columns = table.ColumnCount;
        for (int row = 0; row < rows; ++row)
            columns = std::min<int>(columns, static_cast<int>(table.Rows[row].size()));
        index->aruTableShape.emplace_back(rows, columns);
    }
    for (int i = 0; i < CurveCount(); ++i)
        index->curveByType.emplace(Curves[i].TemperatureCorrectionTypeId, i);
    for (int i = 0; i < DeviceFamilyCount(); ++i) {
        const DeviceFamilyRecord& family = DeviceFamilies[i];
        index->familyById.emplace(family.DeviceFamily, i);
        // Families with DeviceFamily 0 stay findable by id but never take part in V-number
        // matching.
        if (family.DeviceFamily == 0)
            continue;
        const QString prefix = LiteralPrefix(family.VNumberMask);
        // Positions go in with ascending i, so each prefix's list is in table order.
        index->familiesByPrefix[prefix].push_back(i);
        if (std::find(index->prefixLengths.begin(), index->prefixLengths.end(), prefix.size()) ==
            index->prefixLengths.end())
            index->prefixLengths.push_back(prefix.size());
    }

    index->deviceById.reserve(Devices.size());
    index->deviceFamily.resize(Devices.size());
    index->deviceAruTable.resize(Devices.size());
    for (int i = 0; i < DeviceCount(); ++i) {
        const CoreDeviceRecord& device = Devices[i];
        // The position goes in with the Id, so after sorting, equal Ids lie in table order.
        index->deviceById.emplace_back(device.Id, i);
        // -1 when the device's family or table name is not loaded; the pointer look-ups turn that
        // into nullptr.
        index->deviceFamily[i] = PositionIn(index->familyById, device.DeviceFamily);
        const auto table = index->aruTableByName.constFind(device.ARU_Table);
        index->deviceAruTable[i] = table == index->aruTableByName.cend() ? -1 : *table;
        index->devicesOfFamily[device.DeviceFamily].push_back(i);
    }
    std::sort(index->deviceById.begin(), index->deviceById.end());
    m_index = std::move(index);
}

const CCoreTables::Index* CCoreTables::CurrentIndex() const
{
    // Only the sizes are compared. A key edited in place without a size change keeps the old index
    // in use, so such an edit must be followed by Reindex.
    const Index* index = m_index.get();
    if (index == nullptr || index->deviceCount != Devices.size() || index->aruTableCount != AruTables.size() ||
        index->familyCount != DeviceFamilies.size() || index->curveCount != Curves.size())
        return nullptr;
    return index;
}

int CCoreTables::PositionOf(const CoreDeviceRecord& device) const
{
    // A pointer range test: a record copied out of Devices, or one of another CCoreTables, gives
    // -1, and the caller then falls back to a search by its fields.
    if (Devices.empty() || &device < Devices.data() || &device >= Devices.data() + Devices.size())
        return -1;
    return static_cast<int>(&device - Devices.data());
}

const CoreDeviceRecord* CCoreTables::FindDevice(std::int32_t id) const
{
    if (const Index* index = CurrentIndex()) {
        // Searching for (id, -1) lands on the first pair with that Id, because every stored
        // position is at least 0. Example: the pairs (7,3), (7,9), (8,1) with id 7 give position
        // 3.
        const auto found =
            std::lower_bound(index->deviceById.begin(), index->deviceById.end(), std::pair<std::int32_t, int>(id, -1));
        return found == index->deviceById.end() || found->first != id ? nullptr : &Devices[found->second];
    }
    return FindFirst(Devices, [id](const CoreDeviceRecord& record) { return record.Id == id; });
}

const DeviceFamilyRecord* CCoreTables::FindDeviceFamily(std::int32_t deviceFamily) const
{
    if (const Index* index = CurrentIndex()) {
        const int position = PositionIn(index->familyById, deviceFamily);
        return position < 0 ? nullptr : &DeviceFamilies[position];
    }
    return FindFirst(DeviceFamilies,
                     [deviceFamily](const DeviceFamilyRecord& record) { return record.DeviceFamily == deviceFamily; });
}

const AruTableRecord* CCoreTables::FindAruTable(const QString& tableName) const
{
    if (const Index* index = CurrentIndex()) {
        const auto found = index->aruTableByName.constFind(tableName);
        return found == index->aruTableByName.cend() ? nullptr : &AruTables[*found];
    }
    return FindFirst(AruTables, [&tableName](const AruTableRecord& record) {
        // Case-sensitive, like the QHash key comparison on the indexed path, so both paths find
        // the same table.
        return record.TableName.compare(tableName, Qt::CaseSensitive) == 0;
    });
}

const TemperatureCorrectionCurve* CCoreTables::FindCurve(std::int32_t temperatureCorrectionTypeId) const
{
    if (const Index* index = CurrentIndex()) {
        const int position = PositionIn(index->curveByType, temperatureCorrectionTypeId);
        return position < 0 ? nullptr : &Curves[position];
    }
    return FindFirst(Curves, [temperatureCorrectionTypeId](const TemperatureCorrectionCurve& curve) {
        return curve.TemperatureCorrectionTypeId == temperatureCorrectionTypeId;
    });
}

// The precomputed family position is used only for a record that lies inside Devices. Any other
// record falls back to FindDeviceFamily by its field, which gives the same first match.
const DeviceFamilyRecord* CCoreTables::FamilyOf(const CoreDeviceRecord& device) const
{
    const Index* index = CurrentIndex();
    const int position = index ? PositionOf(device) : -1;
    if (position < 0)
        return FindDeviceFamily(device.DeviceFamily);
    const int family = index->deviceFamily[position];
    return family < 0 ? nullptr : &DeviceFamilies[family];
}

const AruTableRecord* CCoreTables::AruTableOf(const CoreDeviceRecord& device) const
{
    const Index* index = CurrentIndex();
    const int position = index ? PositionOf(device) : -1;
    if (position < 0)
        return FindAruTable(device.ARU_Table);
    const int table = index->deviceAruTable[position];
    return table < 0 ? nullptr : &AruTables[table];
}

int CCoreTables::FindFamilyPositionForVNumber(const QString& vNumber) const
{
    const Index* index = CurrentIndex();
    if (index == nullptr) {
        for (int i = 0; i < DeviceFamilyCount(); ++i) {
            if (DeviceFamilies[i].DeviceFamily != 0 && VNumberMaskMatches(DeviceFamilies[i].VNumberMask, vNumber))
                return i;
        }
        return -1;
    }
    // Only families whose literal prefix begins the V-number can match; of those, the first
    // by position.
    int first = -1;
    // Each length's candidate list is ascending. Once a match is known, the break below skips
    // every candidate at or after it, since such a candidate could not be earlier.
    for (const qsizetype length : index->prefixLengths) {
        if (length > vNumber.size())
            continue;
        const auto candidates = index->familiesByPrefix.constFind(vNumber.left(length));
        if (candidates == index->familiesByPrefix.cend())
            continue;
        for (const int position : *candidates) {
            if (first >= 0 && position >= first)
                break;
            if (VNumberMaskMatches(DeviceFamilies[position].VNumberMask, vNumber)) {
                first = position;
                break;
            }
        }
    }
    return first;
}

const std::vector<int>* CCoreTables::DevicePositionsOfFamily(std::int32_t deviceFamily) const
{
    const Index* index = CurrentIndex();
    if (index == nullptr)
        return nullptr;
    // An indexed family with no devices gets this shared empty vector, so nullptr means only that
    // there is no index.
    static const std::vector<int> kNone;
    const auto found = index->devicesOfFamily.find(deviceFamily);
    return found == index->devicesOfFamily.end() ? &kNone : &found->second;
}

bool CCoreTables::AruTableShape(const AruTableRecord& table, int& rows, int& columns) const
{
    const Index* index = CurrentIndex();
    // The same pointer range test as PositionOf: the shape is known only for a record that lies
    // inside AruTables.
    if (index == nullptr || AruTables.empty() || &table < AruTables.data() ||
        &table >= AruTables.data() + AruTables.size())
        return false;
    std::tie(rows, columns) = index->aruTableShape[&table - AruTables.data()];
    return true;
}

// Created on the first call; C++11 makes that initialisation thread-safe.
CCoreTables& GetCoreTables()
{
    static CCoreTables tables;
    return tables;
}
