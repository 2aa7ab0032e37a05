#include "DeviceDatabaseSettings.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <vector>

#include "ProgramFolder.h"
#include "Registry.h"
#include "SqlHelpers.h"
#include "TraceLog.h"

namespace {

// Every column of the tables the core loads, each row in an order of its own that no reader
// can see otherwise. The alpha-Ru tables OSR_ARU_TABLES lists follow.
const char* const kContentStatements[] = {
    "SELECT Float, FloatMaterial, FloatDiameter, FloatMass, FloatDensity FROM OSR_FLOAT_DATA "
    "ORDER BY Float, FloatMaterial, FloatDiameter, FloatMass, FloatDensity",
    "SELECT OSR_ID, TemperatureCorrection FROM OSR_Float_Extra_Data ORDER BY OSR_ID, TemperatureCorrection",
    "SELECT FloatMaterialId, TemperatureCorrectionTypeId FROM OSR_FloatMaterial_Extra_Data "
    "ORDER BY FloatMaterialId, TemperatureCorrectionTypeId",
    "SELECT Id, Standard, Liquid, DeviceFamily, V_Number, ConeId, StandardVF, FloatId, FloatMaterialId, PressureDrop, "
    "ARU_Table, D_Max_Max_Percent, D_Max_Max, D_Max_Min_Percent, D_Max_Min, D_Min_Percent, D_Min, Ru_Min, Ru_Max, "
    "Prefer FROM OSR_DEVICE_DATA ORDER BY Id, V_Number, FloatId, FloatMaterialId, ARU_Table",
    "SELECT DeviceFamily, VNumberMask, Output, FK_Type, SortOrder FROM OSR_DEVICE_FAMILIES "
    "ORDER BY SortOrder, DeviceFamily, VNumberMask, Output, FK_Type",
    "SELECT Id, T_MinMin, T_MinMax, T_MaxMin, T_MaxMax, P_MaxMin, P_MaxMax FROM OSR_Type_Extra_Data ORDER BY Id",
    "SELECT TemperatureCorrectionTypeId, Delta, CorrectionFactor FROM OSR_TEMPERATURE_CORRECTION "
    "ORDER BY TemperatureCorrectionTypeId, Delta, CorrectionFactor",
    "SELECT TableName FROM OSR_ARU_TABLES ORDER BY TableName",
};

// One value as bytes of its own kind: a number (integer or not) as the double it reads as,
// a text as UTF-8 with its length, none as a mark of its own.
void AddValue(QByteArray& bytes, const QVariant& value)
{
    if (value.isNull()) {
        bytes += 'N';
        return;
    }
    const auto addSized = [&bytes](char kind, const QByteArray& data) {
        const auto size = static_cast<quint32>(data.size());
        bytes += kind;
        bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes += data;
    };
    switch (value.typeId()) {
    case QMetaType::QString:
        addSized('T', value.toString().toUtf8());
        return;
    case QMetaType::QByteArray:
        addSized('B', value.toByteArray());
        return;
    default:
        break;
    }
    bool number = false;
    const double figure = value.toDouble(&number);
    if (!number) {
        addSized('T', value.toString().toUtf8());
        return;
    }
    char raw[sizeof figure];
    std::memcpy(raw, &figure, sizeof figure);
    bytes += 'D';
    bytes.append(raw, sizeof raw);
}

// Every row of the statement into the digest, in the order the statement gives them, or
// sorted first (a table whose order leaves ties). False when the statement fails.
bool AddRows(const QSqlDatabase& database, const QString& statement, QCryptographicHash& digest, bool sorted,
             QStringList* firstColumn = nullptr)
{
    QSqlQuery query(database);
    if (!ExecuteBound(query, statement)) {
        OSR_WARNING("device database: no content of '%s' (0x%08X)", qUtf8Printable(statement),
                    static_cast<unsigned>(FailureOf(query)));
        return false;
    }
    std::vector<QByteArray> rows;
    QByteArray row;
    while (query.next()) {
        row.clear();
        const int columns = query.record().count();
        for (int column = 0; column < columns; ++column)
            AddValue(row, query.value(column));
        row += '\n';
        if (firstColumn != nullptr)
            *firstColumn << query.value(0).toString();
        if (sorted)
            rows.push_back(row);
        else
            digest.addData(row);
    }
    if (query.lastError().isValid())
        return false;
    std::sort(rows.begin(), rows.end());
    for (const QByteArray& sortedRow : rows)
        digest.addData(sortedRow);
    digest.addData(QByteArrayView("|"));
    return true;
}

} // namespace

namespace DeviceDatabaseSettings {

QString CoreKey()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\OSR32-Core");
}

QString DataLinkPath(const QString& programFolder)
{
    const QString fileName = QStringLiteral("OSR32DB.udl");
    const auto coreFolder = CRegistry::ReadString(RegistryRoot::LocalMachine, CoreKey(), QStringLiteral("Path"));
    if (coreFolder && !coreFolder->isEmpty())
        return WithTrailingSeparator(*coreFolder) + fileName;
    return programFolder + fileName;
}

QString Password(const QString& valueName, const QString& deliveredPassword)
{
    const auto password = CRegistry::ReadString(RegistryRoot::LocalMachine, CoreKey(), valueName);
    return password ? *password : deliveredPassword;
}

QString Revision(const QSqlDatabase& database)
{
    constexpr int kRevisionWidth = 15;
    QSqlQuery query(database);
    if (ExecuteBound(query, QStringLiteral("SELECT Revision FROM OSR_REVISIONS ORDER BY RevisionDate DESC")) &&
        query.next())
        return query.value(0).toString().left(kRevisionWidth);
    return QStringLiteral("?");
}

QString Content(const QSqlDatabase& database)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QStringList aruTables;
    const auto last = std::end(kContentStatements) - 1;
    for (auto statement = std::begin(kContentStatements); statement != std::end(kContentStatements); ++statement) {
        if (!AddRows(database, QString::fromLatin1(*statement), digest, false,
                     statement == last ? &aruTables : nullptr))
            return QString();
    }
    // A name of the list that is no stored table adds a mark.
    for (const QString& name : std::as_const(aruTables)) {
        const QString table = QuotedStoredTable(database, name);
        if (table.isEmpty()) {
            digest.addData(QByteArrayView("-|"));
            continue;
        }
        if (!AddRows(database, QStringLiteral("SELECT * FROM %1").arg(table), digest, true))
            return QString();
    }
    return QString::fromLatin1(digest.result().toHex());
}

} // namespace DeviceDatabaseSettings
