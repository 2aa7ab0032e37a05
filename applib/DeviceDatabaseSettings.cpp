#include "DeviceDatabaseSettings.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "ProgramFolder.h"
#include "Registry.h"
#include "SqlHelpers.h"
#include "SqliteRows.h"
#include "TraceLog.h"

namespace {

// Every column of the tables the core loads, each row in an order of its own that no reader
// can see otherwise. The alpha-Ru tables OSR_ARU_TABLES lists follow.
struct ContentTable
{
    const char* table;
    const char* columns;
    const char* order;
};
const ContentTable kContentTables[] = {
    {"OSR_FLOAT_DATA", "Float, FloatMaterial, FloatDiameter, FloatMass, FloatDensity",
     "Float, FloatMaterial, FloatDiameter, FloatMass, FloatDensity"},
    {"OSR_Float_Extra_Data", "OSR_ID, TemperatureCorrection", "OSR_ID, TemperatureCorrection"},
    {"OSR_FloatMaterial_Extra_Data", "FloatMaterialId, TemperatureCorrectionTypeId",
     "FloatMaterialId, TemperatureCorrectionTypeId"},
    {"OSR_DEVICE_DATA",
     "Id, Standard, Liquid, DeviceFamily, V_Number, ConeId, StandardVF, FloatId, FloatMaterialId, PressureDrop, "
     "ARU_Table, D_Max_Max_Percent, D_Max_Max, D_Max_Min_Percent, D_Max_Min, D_Min_Percent, D_Min, Ru_Min, Ru_Max, "
     "Prefer",
     "Id, V_Number, FloatId, FloatMaterialId, ARU_Table"},
    {"OSR_DEVICE_FAMILIES", "DeviceFamily, VNumberMask, Output, FK_Type, SortOrder",
     "SortOrder, DeviceFamily, VNumberMask, Output, FK_Type"},
    {"OSR_Type_Extra_Data", "Id, T_MinMin, T_MinMax, T_MaxMin, T_MaxMax, P_MaxMin, P_MaxMax", "Id"},
    {"OSR_TEMPERATURE_CORRECTION", "TemperatureCorrectionTypeId, Delta, CorrectionFactor",
     "TemperatureCorrectionTypeId, Delta, CorrectionFactor"},
};
const QString kAruTableList = QStringLiteral("SELECT TableName FROM OSR_ARU_TABLES ORDER BY TableName");

// What the content was on a connection that has not seen a change since: an SQLite file tells
// by its data version, which changes with every commit of another connection; a PostgreSQL
// server by the snapshot a statement sees, which changes with every transaction that wrote.
struct KeptContent
{
    QString marker;
    QString content;
};
std::mutex g_keptLock;
QHash<QString, KeptContent> g_kept;

// The data version of an SQLite connection or the snapshot of a server's, read before the
// content in the transaction the content is read in (or before the statements that read it);
// empty for other engines or when it cannot be read.
QString ChangeMarker(const QSqlDatabase& database)
{
    QString statement;
    switch (EngineOf(database)) {
    case SqlEngine::SQLite:
        // A read first, so that a transaction begun without one has taken its snapshot.
        if (!FirstRow(database, QStringLiteral("SELECT COUNT(*) FROM OSR_ARU_TABLES")))
            return QString();
        statement = QStringLiteral("PRAGMA data_version");
        break;
    case SqlEngine::PostgreSQL:
        statement = QStringLiteral("SELECT CAST(txid_current_snapshot() AS text)");
        break;
    default:
        return QString();
    }
    const std::optional<QSqlRecord> row = FirstRow(database, statement);
    return row && !row->isEmpty() ? row->value(0).toString() : QString();
}

// Adds sized bytes of a kind.
void AddSized(QByteArray& bytes, char kind, const char* data, qsizetype size)
{
    const auto count = static_cast<quint32>(size);
    bytes += kind;
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    bytes.append(data, size);
}

// One value as bytes of its own kind: a number (integer or not) as the double it reads as,
// a text as UTF-8 with its size, none as a mark of its own.
void AddValue(QByteArray& bytes, const QVariant& value)
{
    if (value.isNull()) {
        bytes += 'N';
        return;
    }
    double figure = 0.0;
    switch (value.typeId()) {
    case QMetaType::Double:
        figure = value.toDouble();
        break;
    case QMetaType::LongLong:
        figure = static_cast<double>(value.toLongLong());
        break;
    case QMetaType::Int:
        figure = value.toInt();
        break;
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        AddSized(bytes, 'T', utf8.constData(), utf8.size());
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray blob = value.toByteArray();
        AddSized(bytes, 'B', blob.constData(), blob.size());
        return;
    }
    default: {
        bool number = false;
        figure = value.toDouble(&number);
        if (!number) {
            const QByteArray utf8 = value.toString().toUtf8();
            AddSized(bytes, 'T', utf8.constData(), utf8.size());
            return;
        }
    }
    }
    char raw[1 + sizeof figure] = {'D'};
    std::memcpy(raw + 1, &figure, sizeof figure);
    bytes.append(raw, sizeof raw);
}

// Every row of the statement into the digest, in the order the statement gives them, or
// sorted first (a table whose order leaves ties). False when the statement fails. An SQLite
// file's rows are read through SQLite's own interface: a table of a few hundred thousand
// devices is read that way in a fraction of the time.
bool AddRows(const QSqlDatabase& database, const QString& statement, QCryptographicHash& digest, bool sorted,
             QStringList* firstColumn = nullptr)
{
    std::vector<QByteArray> rows;
    // Rows in order go to the digest in blocks.
    constexpr qsizetype kBlock = 1 << 16;
    QByteArray block;
    block.reserve(kBlock + 1024);
    QByteArray row;
    QByteArray& target = sorted ? row : block;
    const auto endRow = [&] {
        target += '\n';
        if (sorted) {
            rows.push_back(row);
            row.clear();
        } else if (block.size() >= kBlock) {
            digest.addData(block);
            block.clear();
        }
    };
    int column = 0;
    const std::optional<bool> direct = ForEachSqliteRow(
        database, statement,
        [&](const SqliteValue& value) {
            switch (value.kind) {
            case SqliteValue::Kind::Null:
                target += 'N';
                break;
            case SqliteValue::Kind::Number: {
                char raw[1 + sizeof value.number] = {'D'};
                std::memcpy(raw + 1, &value.number, sizeof value.number);
                target.append(raw, sizeof raw);
                break;
            }
            case SqliteValue::Kind::Text:
                AddSized(target, 'T', value.data, value.size);
                if (firstColumn != nullptr && column == 0)
                    *firstColumn << QString::fromUtf8(value.data, value.size);
                break;
            case SqliteValue::Kind::Blob:
                AddSized(target, 'B', value.data, value.size);
                break;
            }
            ++column;
        },
        [&] {
            column = 0;
            endRow();
        });
    if (direct) {
        if (!*direct) {
            OSR_WARNING("device database: no content of '%s'", qUtf8Printable(statement));
            return false;
        }
    } else {
        QSqlQuery query(database);
        if (!ExecuteBound(query, statement)) {
            OSR_WARNING("device database: no content of '%s' (0x%08X)", qUtf8Printable(statement),
                        static_cast<unsigned>(FailureOf(query)));
            return false;
        }
        const int columns = query.record().count();
        while (query.next()) {
            for (int index = 0; index < columns; ++index)
                AddValue(target, query.value(index));
            if (firstColumn != nullptr)
                *firstColumn << query.value(0).toString();
            endRow();
        }
        if (query.lastError().isValid())
            return false;
    }
    digest.addData(block);
    std::sort(rows.begin(), rows.end());
    for (const QByteArray& sortedRow : rows)
        digest.addData(sortedRow);
    digest.addData(QByteArrayView("|"));
    return true;
}

// The bytes of every row of every table the core loads are the same on every engine for the
// same data: a core and a program that reach it differently still agree.
QString ReadContent(const QSqlDatabase& database)
{
    QCryptographicHash digest(QCryptographicHash::Md5);
    for (const ContentTable& table : kContentTables) {
        const QString statement =
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(QLatin1String(table.columns), QLatin1String(table.table), QLatin1String(table.order));
        if (!AddRows(database, statement, digest, false))
            return QString();
    }
    QStringList aruTables;
    if (!AddRows(database, kAruTableList, digest, false, &aruTables))
        return QString();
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
    const QString marker = ChangeMarker(database);
    const QString connection = database.connectionName();
    if (!marker.isEmpty()) {
        const std::lock_guard guard(g_keptLock);
        const auto kept = g_kept.constFind(connection);
        if (kept != g_kept.constEnd() && kept->marker == marker)
            return kept->content;
    }
    const QString content = ReadContent(database);
    if (!marker.isEmpty() && !content.isEmpty()) {
        const std::lock_guard guard(g_keptLock);
        // Connections come and go with the files they were opened on; a few stay in use.
        constexpr qsizetype kKeptConnections = 16;
        if (g_kept.size() >= kKeptConnections && !g_kept.contains(connection))
            g_kept.clear();
        g_kept.insert(connection, {marker, content});
    }
    return content;
}

} // namespace DeviceDatabaseSettings
