/*
 * Answers the family page's questions with bound statements on the device database, each run
 * inside m_database.Read, whose boolean result separates a failed read from an empty answer; a
 * statement that fails is logged with its values filled in. FamilyNumberForMask and HasDevice are
 * the building blocks. FamilyHasMaterial and MissingMaterials split a family's masks and chain
 * those calls, returning none at the first failed read. MaterialsOfFamily supplies the materials
 * listed for a family that lacks the chosen one.
 */
#include "FamilyFilter.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "DeviceDatabase.h"
#include "SelectionDatabase.h"
#include "SqlHelpers.h"
#include "TraceLog.h"

namespace {

const QString kMaterialsQuery = QStringLiteral(
    "SELECT Mas_FloatMaterial.Description, OSR_FloatMaterial.OSR_ID FROM Mas_FloatMaterial, Mas_Language, "
    "OSR_FloatMaterial WHERE Mas_FloatMaterial.ID=OSR_FloatMaterial.FK_Description AND "
    "Mas_Language.ID=OSR_FloatMaterial.FK_Language AND Mas_Language.Description=?");
const QString kFamilyExact = QStringLiteral("SELECT DeviceFamily FROM OSR_DEVICE_FAMILIES WHERE VNumberMask=?");
const QString kFamilyLike = QStringLiteral("SELECT DeviceFamily FROM OSR_DEVICE_FAMILIES WHERE VNumberMask LIKE ?");

QString DeviceDataWhere(const QString& conditions)
{
    // simplified() folds the command's line breaks and runs of blanks into single spaces before
    // the conditions, which start with " AND", are appended.
    return CDeviceDatabase::DeviceDataCommandText().simplified() + conditions;
}

// Runs a statement; false (logged at the error level) when it cannot run.
bool Run(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (ExecuteBound(query, statement, values))
        return true;
    OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", BoundStatementText(statement, values).c_str(),
              static_cast<unsigned>(FailureOf(query)));
    return false;
}

// This index is only right while the device data command returns its columns in this order.
constexpr int kFloatMaterialColumn = 8; // OSR_DEVICE_DATA.FloatMaterialId in the device data

} // namespace

CFamilyFilter::CFamilyFilter(const CDeviceDatabase& database, const QString& language)
    : m_database(database), m_language(language)
{
}

QStringList CFamilyFilter::SplitMasks(const QString& masks)
{
    // Empty parts are kept: "A;;B" gives "A", "" and "B".
    static const QRegularExpression delimiters(QStringLiteral("[;/]"));
    return masks.split(delimiters);
}

bool CFamilyFilter::FloatMaterials(std::vector<FloatMaterialEntry>* materials) const
{
    return m_database.Read([&](const QSqlDatabase& database) {
        // Cleared before the statement runs, so a failed statement leaves the list empty.
        materials->clear();
        QSqlQuery query(database);
        // The device database spells its language codes in capitals.
        if (!Run(query, kMaterialsQuery, {m_language.toUpper()}))
            return false;
        while (query.next())
            materials->push_back({query.value(0).toString(), query.value(1).toInt()});
        return true;
    });
}

std::optional<int> CFamilyFilter::FamilyNumberForMask(const QString& mask) const
{
    int family = 0;
    QString pattern = mask;
    // "V12*" becomes "V12%" for the LIKE query; the exact query still binds the mask unchanged.
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    const bool read = m_database.Read([&](const QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!Run(query, kFamilyExact, {mask}))
            return false;
        // An exact match wins; LIKE is tried only when no row has this very mask.
        if (query.next()) {
            family = query.value(0).toInt();
            return true;
        }
        QSqlQuery like(database);
        if (!Run(like, kFamilyLike, {pattern}))
            return false;
        // Only the first LIKE row is used; with none, family stays 0, which is logged but still
        // returned as a value.
        if (like.next())
            family = like.value(0).toInt();
        return true;
    });
    if (!read)
        return std::nullopt;
    if (family == 0)
        OSR_ERROR("g_osrDb is empty %s", BoundStatementText(kFamilyLike, {pattern}).c_str());
    return family;
}

std::optional<bool> CFamilyFilter::HasDevice(int materialKey, int familyNumber) const
{
    const QString statement = DeviceDataWhere(
        QStringLiteral(" AND (OSR_DEVICE_DATA.FloatMaterialId=?) AND (OSR_DEVICE_DATA.DeviceFamily=?)"));
    bool found = false;
    const bool read = m_database.Read([&](const QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!Run(query, statement, {materialKey, familyNumber}))
            return false;
        // Only whether a first row exists matters.
        found = query.next();
        return true;
    });
    return read ? std::optional(found) : std::nullopt;
}

std::optional<std::vector<int>> CFamilyFilter::MaterialsOfFamily(int familyNumber) const
{
    std::vector<int> materials;
    const bool read = m_database.Read([&](const QSqlDatabase& database) {
        materials.clear();
        QSqlQuery query(database);
        if (!Run(query, DeviceDataWhere(QStringLiteral(" AND (OSR_DEVICE_DATA.DeviceFamily=?)")), {familyNumber}))
            return false;
        while (query.next()) {
            const int material = query.value(kFloatMaterialColumn).toInt();
            // Linear search keeps each material once, in the order first met: rows 3, 5, 3 give
            // {3, 5}.
            if (std::find(materials.begin(), materials.end(), material) == materials.end())
                materials.push_back(material);
        }
        return true;
    });
    return read ? std::optional(std::move(materials)) : std::nullopt;
}

std::optional<bool> CFamilyFilter::FamilyHasMaterial(const QString& masks, int materialKey) const
{
    // The first mask with a device answers true; a failed read on any mask before it makes the
    // whole answer none.
    for (const QString& mask : SplitMasks(masks)) {
        const std::optional<int> family = FamilyNumberForMask(mask);
        const std::optional<bool> has = family ? HasDevice(materialKey, *family) : std::nullopt;
        if (!has)
            return std::nullopt;
        if (*has)
            return true;
    }
    return false;
}

std::optional<QString> CFamilyFilter::MissingMaterials(const std::vector<ChosenFamily>& families, int materialKey) const
{
    // A key of 0 or less means no material is chosen, so nothing is reported.
    if (materialKey <= 0)
        return QString();
    QString message;
    for (const ChosenFamily& family : families) {
        const QStringList masks = SplitMasks(family.Masks);
        const QStringList names = SplitMasks(family.Names);
        QString note;
        bool found = false;
        for (qsizetype i = 0; i < masks.size() && !found; ++i) {
            // The last mask takes the rest of the names.
            const QString name = i + 1 < masks.size() ? names.value(i) : names.mid(i).join(QLatin1Char('/'));
            const std::optional<int> familyNumber = FamilyNumberForMask(masks[i]);
            const std::optional<bool> has = familyNumber ? HasDevice(materialKey, *familyNumber) : std::nullopt;
            if (!has)
                return std::nullopt;
            found = *has;
            // A mask with no family number adds no note, since there are no devices to list.
            if (found || *familyNumber == 0)
                continue;
            const std::optional<std::vector<int>> materials = MaterialsOfFamily(*familyNumber);
            if (!materials)
                return std::nullopt;
            note += QLatin1Char('\n') + name + QStringLiteral(":\n");
            for (int material : *materials)
                note += QLatin1Char('\t') + GetFloatMaterialName(m_database, material, m_language) + QLatin1Char('\n');
        }
        // A note is kept only when no mask of the family had a device, so notes of earlier masks
        // are dropped once a later one has one.
        if (!found)
            message += note;
    }
    return message;
}

QString FamilyInformationPath(const QString& description, const QString& programFolder)
{
    QString path = description;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Removing the slash after the marker keeps the folder's own trailing slash from being
    // doubled: "%DNM_DATA%\Fam\a.htm" with folder "/opt/p" becomes "/opt/p/Data/Fam/a.htm".
    path.replace(QStringLiteral("%DNM_DATA%/"), QStringLiteral("%DNM_DATA%"));
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    path.replace(QStringLiteral("%DNM_DATA%"), folder + QStringLiteral("Data/"));
    return path;
}
