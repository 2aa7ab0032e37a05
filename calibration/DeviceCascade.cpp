/*
 * Drives the device page from the device database: device types, the six feature lists, the
 * variant lookup and the standard float data. Choosing an entry writes its id into the order's
 * DeviceSelection at once. ResetAfter then clears the ids of the levels below and fills the next
 * list, and FillLevel builds its query from the ids already chosen above. When the transmitter
 * level is chosen, FindDeviceVariant looks up the device data row, and OnUseStandardData loads
 * that row's float data into the page state, which GetData copies back into the order. SetData
 * rebuilds the whole cascade from the ids an order already holds.
 */
#include "DeviceCascade.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "CalibrationStringIds.h"
#include "DeviceDatabase.h"
#include "DibSection.h"
#include "FixedText.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "SqlHelpers.h"
#include "TraceLog.h"

namespace {

// Used as the bound value for IsLiquid in both queries on OSR_DEVICE_VARIANTS.
constexpr int kJetTrue = -1; // the device database's Booleans hold -1 and 0
constexpr int kDescriptionWidth = 50;

// One row per device type, with its description in the display language and its picture, ordered
// by SortOrder. The single placeholder takes LanguageCode().
const QString kDeviceTypeQuery = QStringLiteral(
    " \tSELECT \t\tOSR_Type_Extra_Data.Id, \t\tMas_Type.Description , \t\tOSR_Type_Extra_Data.Picture \t\tFROM "
    "OSR_Type_Extra_Data, OSR_Type, Mas_Type, Mas_Language \t\tWHERE Mas_Language.Description=? AND "
    "\t\tOSR_Type.FK_Language = Mas_Language.ID AND \t\tOSR_Type.FK_Description = Mas_Type.ID AND "
    "\t\tOSR_Type_Extra_Data.Id = OSR_Type.OSR_ID \t\tORDER BY OSR_Type_Extra_Data.SortOrder\t\t");

// FillLevel replaces [Table] and [LangTable] with the level's quoted tables and appends its
// conditions. The two placeholders take the liquid flag and then the language code.
const QString kFeatureQuery = QStringLiteral(
    " \tSELECT DISTINCT \t\t[Table].OSR_ID, \t\t[LangTable].Description \t\tFROM [Table], [LangTable], "
    "OSR_DEVICE_VARIANTS, Mas_Language \t\tWHERE OSR_DEVICE_VARIANTS.IsLiquid=? AND \t\t[LangTable].Id=[Table].FK_Description "
    "AND \t\t[Table].FK_Language=Mas_Language.Id AND \t\tMas_Language.Description=? \t\t");

// The statement ends in a dangling condition: FindDeviceVariant appends the first column test
// without AND and every later one with AND.
const QString kVariantQuery = QStringLiteral(
    " \tSELECT \t\tTypeId, \t\tConeSizeId, \t\tConeId, \t\tFloatId, \t\tFloatMaterialId, \t\tIndicatorId, \t\tEosId, "
    "\t\tDeviceDataId,  \t\tTenPercent \t\tFROM OSR_DEVICE_VARIANTS \t\tWHERE IsLiquid=? AND ");

struct LevelTables
{
    const char* table;
    const char* languageTable;
    const char* variantColumn;
};
// Per level: the feature table, its language table and the variant column it joins.
constexpr LevelTables kLevels[CDeviceCascade::LevelCount] = {
    {"OSR_Pipesize", "Mas_Pipesize", "ConeSizeId"},
    {"OSR_Cone", "Mas_Cone", "ConeId"},
    {"OSR_Float", "Mas_Float", "FloatId"},
    {"OSR_FloatMaterial", "Mas_FloatMaterial", "FloatMaterialId"},
    {"OSR_Indicator", "Mas_Indicator", "IndicatorId"},
    {"OSR_ElectricOutputSignal", "Mas_ElectricOutputSignal", "EosId"},
};
// The variant columns of the levels above a level, in order: type first.
constexpr const char* kVariantColumns[] = {"TypeId",          "ConeSizeId",  "ConeId", "FloatId",
                                           "FloatMaterialId", "IndicatorId", "EosId"};

// Collapses the tabs and runs of spaces in the statement texts, so the traced statement and the
// executed statement are the same single-spaced text.
QString Simplified(const QString& statement)
{
    return statement.simplified();
}

void ShowTableError(unsigned textId, const QString& table)
{
    GetNotifier().MessageBox(LoadResFilled(textId, {table}), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                             MB_OK | MB_ICONERROR);
}

QString LanguageCode()
{
    return DisplayLanguage().toUpper();
}

// The picture field may hold a container header before the Windows bitmap.
QImage DecodePicture(const QByteArray& field)
{
    // Anything before the first "BM" is skipped. For example, a field with a 78-byte header
    // decodes from byte 78 on. A field without "BM" gives a null image.
    const qsizetype start = field.indexOf("BM");
    if (start < 0)
        return {};
    CDibSection bitmap;
    if (!bitmap.LoadBmpData(field.mid(start)))
        return {};
    // Every picture is stretched to the fixed page size. Its aspect ratio is not kept.
    return bitmap.ToImage().scaled(CDeviceCascade::kPictureWidth, CDeviceCascade::kPictureHeight, Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
}

// Executes the statement with its bound values. On failure the statement and the query's failure
// code are written to the log before false is returned.
bool Open(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (ExecuteBound(query, statement, values))
        return true;
    OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", qUtf8Printable(statement), static_cast<unsigned>(FailureOf(query)));
    return false;
}

} // namespace

CDeviceCascade::CDeviceCascade(COrderDocument& document, const CDeviceDatabase& database)
    : m_document(document), m_database(database)
{
    // No entry is selected in any level until a list is filled and chosen from.
    Selected.fill(-1);
}

bool CDeviceCascade::IsLiquid() const
{
    const CalculationRecord* calculation = m_document.GetCurrentCalculation();
    // Only bit 0 of the operating medium's Aggregate decides.
    return calculation == nullptr || (calculation->Media[0].Aggregate & 1) != 0;
}

int CDeviceCascade::DocumentId(int level) const
{
    const DeviceSelection& device = m_document.Device;
    const int ids[] = {device.ConeSize,        device.ConeId,      device.FloatId,
                       device.FloatMaterialId, device.IndicatorId, device.OutputSignalId};
    // Any level outside 0..LevelCount-1, in practice -1, answers the device type id. This lets the
    // loops run from -1 and pair DocumentId(above) with kVariantColumns[above + 1].
    return level >= 0 && level < LevelCount ? ids[level] : device.DeviceTypeId;
}

void CDeviceCascade::SetDocumentId(int level, int id)
{
    DeviceSelection& device = m_document.Device;
    int* const fields[] = {&device.ConeSize,        &device.ConeId,      &device.FloatId,
                           &device.FloatMaterialId, &device.IndicatorId, &device.OutputSignalId};
    if (level >= 0 && level < LevelCount)
        *fields[level] = id;
    else
        device.DeviceTypeId = id;
}

int CDeviceCascade::FindItem(const std::vector<DeviceListItem>& items, int id) const
{
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (items[i].Id == id)
            return i;
    }
    return -1;
}

// The first name that matches case-insensitively wins; -1 when none matches.
int CDeviceCascade::FindAlphaRuTable(const QString& name) const
{
    for (int i = 0; i < AlphaRuTables.size(); ++i) {
        if (AlphaRuTables[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CDeviceCascade::Initialise()
{
    // The alpha-Ru names come first, because loading standard data looks the device's table name
    // up in them.
    FillAlphaRuTables();
    FillDeviceTypes();
    // Fills the cone sizes for the type the order already holds, since DocumentId(-1) is its
    // DeviceTypeId.
    ResetAfter(-1);
    UseStandardData = 1;
    OnUseStandardData();
}

bool CDeviceCascade::FillDeviceTypes()
{
    // Refilling the types drops the current variant. TypeMark is reset as well, because the old
    // index may no longer match.
    m_document.Device.DeviceDataId = 0;
    Types.clear();
    TypeMark = -1;
    const bool read = m_database.Read([this](const QSqlDatabase& database) {
        // Cleared again inside the reader, so each call of the reader starts from an empty list.
        Types.clear();
        QSqlQuery query(database);
        if (!Open(query, kDeviceTypeQuery, {LanguageCode()}))
            return false;
        while (query.next()) {
            DeviceListItem item;
            item.Id = query.value(0).toInt();
            item.Description = query.value(1).toString().left(kDescriptionWidth);
            item.Picture = DecodePicture(query.value(2).toByteArray());
            Types.push_back(std::move(item));
        }
        return true;
    });
    if (!read) {
        ShowTableError(IDS_TABLE_NOT_OPENED, QStringLiteral("DeviceFamilies"));
        return false;
    }
    // A read that succeeds but yields no rows is reported with its own box.
    if (Types.empty()) {
        ShowTableError(IDS_TABLE_EMPTY, QStringLiteral("DeviceFamilies"));
        return false;
    }
    return true;
}

bool CDeviceCascade::FillLevel(int level)
{
    // Every level from this one down loses its list and selection before the read, so on a failed
    // read they stay empty.
    for (int below = level; below < LevelCount; ++below) {
        Lists[below].clear();
        Selected[below] = -1;
    }
    const bool read = m_database.Read([this, level](const QSqlDatabase& database) {
        Lists[level].clear();
        // As the engine holds the tables: a server keeps the names of a script in lower case.
        const QString table = QuotedSchemaTable(database, QLatin1String(kLevels[level].table));
        QString statement = QString(kFeatureQuery)
                                .replace(QLatin1String("[Table]"), table)
                                .replace(QLatin1String("[LangTable]"),
                                         QuotedSchemaTable(database, QLatin1String(kLevels[level].languageTable)));
        // The bound values follow the statement's placeholders in order: the liquid flag, the
        // language, then one id per level above. For Float (2) the loop runs above = -1, 0, 1 and
        // adds TypeId, ConeSizeId and ConeId, bound to the order's type, cone size and cone ids.
        QVariantList values = {IsLiquid() ? kJetTrue : 0, LanguageCode()};
        for (int above = -1; above < level; ++above) {
            statement += QStringLiteral("AND OSR_DEVICE_VARIANTS.%1=? ").arg(QLatin1String(kVariantColumns[above + 1]));
            values.append(DocumentId(above));
        }
        // Joins the feature table to the variants through this level's variant column.
        statement += QStringLiteral("AND %1.OSR_ID=OSR_DEVICE_VARIANTS.%2 ")
                         .arg(table, QLatin1String(kLevels[level].variantColumn));
        statement = Simplified(statement);
        OSR_TRACE("%s", qUtf8Printable(statement));

        QSqlQuery query(database);
        if (!Open(query, statement, values))
            return false;
        while (query.next()) {
            DeviceListItem item;
            item.Id = query.value(0).toInt();
            // Reading stops at the first row with an id of 0 or less, and any rows after it are
            // not listed.
            if (item.Id <= 0)
                break;
            item.Description = query.value(1).toString().left(kDescriptionWidth);
            Lists[level].push_back(std::move(item));
        }
        return true;
    });
    if (!read)
        ShowTableError(IDS_TABLE_NOT_OPENED, QLatin1String(kLevels[level].table));
    return read;
}

void CDeviceCascade::ActivateType(int index)
{
    // An index outside the list clears the mark and stores -1 as the order's type id.
    TypeMark = index >= 0 && index < static_cast<int>(Types.size()) ? index : -1;
    m_document.Device.DeviceTypeId = TypeMark >= 0 ? Types[TypeMark].Id : -1;
    ResetAfter(-1);
}

void CDeviceCascade::Choose(int level, int index)
{
    // Out-of-range choices are ignored and change neither the page nor the order.
    if (level < 0 || level >= LevelCount || index < 0 || index >= static_cast<int>(Lists[level].size()))
        return;
    Selected[level] = index;
    SetDocumentId(level, Lists[level][index].Id);
    // Above the transmitter a choice only opens the next level. The transmitter completes the
    // device, so only then does the variant lookup and the unit check run.
    if (level < Transmitter) {
        ResetAfter(level);
        return;
    }
    FindDeviceVariant();
    const QString warning = TransmitterUnitWarning();
    if (!warning.isEmpty())
        GetNotifier().MessageBox(warning, LoadResString(IDS_WARNING), MB_OK | MB_ICONWARNING);
}

void CDeviceCascade::ResetAfter(int level)
{
    for (int below = level + 1; below < LevelCount; ++below)
        SetDocumentId(below, -1);
    m_document.Device.DeviceDataId = 0;
    const int next = level + 1;
    FillLevel(next);
    OnUseStandardData();
    // Choose on a one-entry list calls ResetAfter again. The cascade therefore runs down by itself
    // while each list has one entry, and it can reach the transmitter and the lookup.
    if (Lists[next].size() == 1)
        Choose(next, 0);
}

bool CDeviceCascade::FindDeviceVariant()
{
    DeviceSelection& device = m_document.Device;
    QString statement = kVariantQuery;
    QVariantList values = {IsLiquid() ? kJetTrue : 0};
    // Adds seven conditions, from TypeId through EosId, each bound to the order's id for that
    // level after the leading liquid flag.
    for (int level = -1; level < LevelCount; ++level) {
        statement += QStringLiteral("%1%2=? ").arg(level < 0 ? QStringLiteral(" ") : QStringLiteral("AND "),
                                                   QLatin1String(kVariantColumns[level + 1]));
        values.append(DocumentId(level));
    }
    statement = Simplified(statement);
    OSR_TRACE("%s", qUtf8Printable(statement));
    int rows = 0;
    int deviceDataId = 0;
    int tenPercent = 0;
    const bool read = m_database.Read([&](const QSqlDatabase& database) {
        rows = 0;
        QSqlQuery query(database);
        if (!Open(query, statement, values))
            return false;
        while (query.next()) {
            // Every row is counted, but only the first supplies the device data and ten-percent
            // values.
            if (++rows == 1) {
                deviceDataId = query.value(7).toInt();
                // The order holds Booleans as 0 and 1.
                tenPercent = query.value(8).toInt() != 0 ? 1 : 0;
            }
        }
        return true;
    });
    // A variant that cannot be read leaves the order's device as it is.
    if (!read) {
        ShowTableError(IDS_TABLE_NOT_OPENED, QStringLiteral("OSR_DEVICE_VARIANTS"));
        return false;
    }
    // With no matching row the device data id becomes 0. The ten-percent flag keeps its old value,
    // because it is only taken from a row.
    device.DeviceDataId = deviceDataId;
    if (rows > 0)
        device.TenPercentScale = tenPercent;
    if (rows > 1)
        GetNotifier().MessageBox(LoadResString(IDS_SEVERAL_VARIANTS), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                 MB_OK | MB_ICONWARNING);
    // Reloads the standard data for the id just found, or for 0 when nothing matched.
    OnUseStandardData();
    return true;
}

QString CDeviceCascade::TransmitterUnitWarning() const
{
    const CalculationRecord* calculation = m_document.GetCurrentCalculation();
    if (calculation == nullptr)
        return {};
    const int outputSignal = m_document.Device.OutputSignalId;
    // Each pair of kind and unit index goes to UnitAllowed for the order's output signal. The
    // names of the refused units are joined with commas.
    const auto refused = [&](int medium) {
        const SubstanceData& substance = calculation->Media[medium];
        const struct
        {
            int kind;
            int unit;
            unsigned name;
        } checks[] = {
            {3, substance.Temperature.UnitIndex, IDS_UNIT_TEMPERATURE},
            {4, substance.Pressure.UnitIndex, IDS_UNIT_PRESSURE},
            {5, substance.Density.UnitIndex, IDS_UNIT_DENSITY},
            {6, substance.Viscosity.UnitIndex, IDS_UNIT_VISCOSITY},
            {1, MediumFlow(*calculation, medium).MaxFlow.UnitIndex, IDS_UNIT_FLOW},
        };
        QStringList names;
        // A check that could not be read is no refusal.
        for (const auto& check : checks) {
            if (!m_database.UnitAllowed(outputSignal, check.kind, check.unit).value_or(true))
                names << LoadResString(check.name);
        }
        return names.join(QStringLiteral(", "));
    };
    QStringList parts;
    const QString operating = refused(0);
    if (!operating.isEmpty())
        parts << LoadResFilled(IDS_OPERATING_UNITS_REFUSED, {operating});
    // The reference medium is checked only while bit value 4 of its Aggregate is clear.
    if ((calculation->Media[1].Aggregate & 4) == 0) {
        const QString reference = refused(1);
        if (!reference.isEmpty())
            parts << LoadResFilled(IDS_REFERENCE_UNITS_REFUSED, {reference});
    }
    // The operating and reference texts are separated by a blank line; empty when neither refuses
    // a unit.
    return parts.join(QStringLiteral("\n\n"));
}

bool CDeviceCascade::FillAlphaRuTables()
{
    AlphaRuTables.clear();
    AlphaRuSelection = -1;
    // Only the one column of every device row, and each name looked up in a set: the start
    // stays short with hundreds of thousands of devices.
    const bool read = m_database.Read([this](const QSqlDatabase& database) {
        AlphaRuTables.clear();
        QSqlQuery query(database);
        if (!Open(query, Simplified(CDeviceDatabase::AlphaRuTableCommandText()), {}))
            return false;
        QSet<QString> seen;
        while (query.next()) {
            // Names are cut to the description width before comparison, so names that differ only
            // after 50 characters appear once.
            const QString name = query.value(0).toString().left(kDescriptionWidth);
            // The same comparison as FindAlphaRuTable: case-insensitive.
            if (!seen.contains(name.toCaseFolded())) {
                seen.insert(name.toCaseFolded());
                AlphaRuTables << name;
            }
        }
        return true;
    });
    if (!read)
        ShowTableError(IDS_TABLE_NOT_OPENED, QStringLiteral("OSR_DEVICE_DATA"));
    return read;
}

bool CDeviceCascade::LoadStandardData(int deviceDataId)
{
    StandardDeviceData data;
    const bool found = m_database.GetStandardData(deviceDataId, &data);
    // When no row is found the page keeps its previous float data, and GetData still writes those
    // into the order.
    if (found) {
        AlphaRuSelection = FindAlphaRuTable(data.AlphaRuTable);
        FloatDiameter = data.FloatDiameter;
        FloatMass = data.FloatMass;
        FloatDensity = data.FloatDensity;
    }
    GetData();
    return found;
}

void CDeviceCascade::OnUseStandardData()
{
    // With standard data off, the user's own float values stay and nothing is read.
    if (UseStandardData != 0)
        LoadStandardData(m_document.Device.DeviceDataId);
}

void CDeviceCascade::GetData()
{
    DeviceSelection& device = m_document.Device;
    // With no alpha-Ru selection the order's table name is cleared.
    SetFixedText(device.AlphaRuTable, AlphaRuSelection >= 0 ? AlphaRuTables[AlphaRuSelection] : QString());
    device.UseStandardData = UseStandardData;
    device.FloatDensity = FloatDensity;
    device.FloatDiameter = FloatDiameter;
    device.FloatMass = FloatMass;
}

void CDeviceCascade::SetData()
{
    const DeviceSelection& device = m_document.Device;
    // The order's own choice of standard data and its float data, whatever state its device
    // is in: what the page showed for the order before is not this order's.
    TakeUserData();
    // -1 when the order's type is no longer in the list; the loop below then never runs.
    TypeMark = FindItem(Types, device.DeviceTypeId);
    FillLevel(ConeSize);
    bool complete = TypeMark >= 0;
    // Each level's list is filled with the ids above it, and the order's id is looked up in it.
    // Filling stops at the first id that is not listed, and the lower lists stay empty.
    for (int level = ConeSize; complete && level < LevelCount; ++level) {
        Selected[level] = FindItem(Lists[level], DocumentId(level));
        complete = Selected[level] >= 0;
        if (complete && level + 1 < LevelCount)
            FillLevel(level + 1);
    }
    if (!complete) {
        // No variant lookup: the stored device stays as it is, and with the standard data
        // the page shows those of that device.
        OnUseStandardData();
        return;
    }
    // The lookup loads the standard data when the order uses them, and only then; but float
    // data the order holds for its device stay: those of the database its results were
    // calculated with, which may be older than the one installed now.
    const DeviceSelection stored = device;
    FindDeviceVariant();
    DeviceSelection& found = m_document.Device;
    // The float data are kept only when the lookup found the same device row and the order uses
    // standard data.
    if (found.DeviceDataId == stored.DeviceDataId && stored.UseStandardData != 0 && stored.HoldsFloatData()) {
        SetFixedText(found.AlphaRuTable, GetFixedText(stored.AlphaRuTable));
        found.FloatDiameter = stored.FloatDiameter;
        found.FloatMass = stored.FloatMass;
        found.FloatDensity = stored.FloatDensity;
    }
    // Shows the order's data as they now stand after the lookup.
    TakeUserData();
}

void CDeviceCascade::TakeUserData()
{
    const DeviceSelection& device = m_document.Device;
    AlphaRuSelection = FindAlphaRuTable(GetFixedText(device.AlphaRuTable));
    UseStandardData = device.UseStandardData;
    FloatDensity = device.FloatDensity;
    FloatDiameter = device.FloatDiameter;
    FloatMass = device.FloatMass;
}
