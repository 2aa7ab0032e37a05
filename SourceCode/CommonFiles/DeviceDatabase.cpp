/*
 * Implements the program-wide device-database connection g_osrDb on top of a CInstalledDatabase.
 * Every look-up runs as a callback through Read, which follows the installed file and asks once
 * more on a fresh connection when the old one was lost. The callback's return value tells Read
 * whether the read worked. Row readers report a three-way RowRead, so callers can tell a missing
 * row from a failed statement. GetStandardData, GetOutputCurrents and ReadState share these
 * readers, and ReadState runs them inside one read snapshot. Unit checks first read the output
 * signal's type, then look the unit up in the table of its quantity kind.
 */
#include "DeviceDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

#include "CommonFilesStringIds.h"
#include "DeviceDatabaseSettings.h"
#include "Notifier.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SqlHelpers.h"
#include "TraceLog.h"

// A global object that outlives the application object; CloseGlobalConnection closes it while Qt's
// connection list still exists.
CDeviceDatabase g_osrDb;

namespace {

// The rows of DeviceDataCommandText: every device that has its float's data.
constexpr char kDeviceDataRows[] =
    " \t\tFROM OSR_DEVICE_DATA, OSR_FLOAT_DATA \t\tWHERE 1 \t\tAND "
    "OSR_FLOAT_DATA.Float=OSR_DEVICE_DATA.FloatId \t\tAND OSR_FLOAT_DATA.FloatMaterial=OSR_DEVICE_DATA.FloatMaterialId ";

} // namespace

const QString& CDeviceDatabase::DeviceDataCommandText()
{
    // Built once on first use as a function-local static. The tabs stay in the text;
    // ReadStandardData collapses them with simplified().
    static const QString text =
        QStringLiteral(
            " \tSELECT \t\tOSR_DEVICE_DATA.Id, \t\tOSR_DEVICE_DATA.Standard, \t\tOSR_DEVICE_DATA.Liquid, "
            "\t\tOSR_DEVICE_DATA.DeviceFamily, \t\tOSR_DEVICE_DATA.V_Number, \t\tOSR_DEVICE_DATA.ConeId, "
            "\t\tOSR_DEVICE_DATA.StandardVF, \t\tOSR_DEVICE_DATA.FloatId, \t\tOSR_DEVICE_DATA.FloatMaterialId, "
            "\t\tOSR_FLOAT_DATA.FloatDiameter, \t\tOSR_FLOAT_DATA.FloatMass, \t\tOSR_FLOAT_DATA.FloatDensity, "
            "\t\tOSR_DEVICE_DATA.PressureDrop, \t\tOSR_DEVICE_DATA.ARU_Table, \t\tOSR_DEVICE_DATA.D_Max_Max_Percent, "
            "\t\tOSR_DEVICE_DATA.D_Max_Max, \t\tOSR_DEVICE_DATA.D_Max_Min_Percent, \t\tOSR_DEVICE_DATA.D_Max_Min, "
            "\t\tOSR_DEVICE_DATA.D_Min_Percent, \t\tOSR_DEVICE_DATA.D_Min,  \t\tOSR_DEVICE_DATA.Ru_Min, "
            "\t\tOSR_DEVICE_DATA.Ru_Max") +
        QLatin1String(kDeviceDataRows);
    return text;
}

const QString& CDeviceDatabase::AlphaRuTableCommandText()
{
    static const QString text =
        QStringLiteral(" \tSELECT \t\tOSR_DEVICE_DATA.ARU_Table") + QLatin1String(kDeviceDataRows);
    return text;
}

namespace {

// A look-up of one row: found, none there, or a statement that failed (logged).
enum class RowRead { Found, None, Failed };

// On None or Failed the output is left untouched. The column indices must match the select list of
// DeviceDataCommandText, counted from 0.
RowRead ReadStandardData(const QSqlDatabase& session, int deviceDataId, StandardDeviceData* data)
{
    // Columns of DeviceDataCommandText.
    constexpr int kFloatDiameter = 9, kFloatMass = 10, kFloatDensity = 11, kAruTable = 13;
    constexpr int kNameWidth = 50;
    // Appends the bound id condition. simplified() then turns the tabs and runs of spaces into
    // single spaces.
    const QString statement =
        (CDeviceDatabase::DeviceDataCommandText() + QStringLiteral(" AND (OSR_DEVICE_DATA.Id=?)")).simplified();
    QSqlQuery query(session);
    // Binds deviceDataId to the single "?" placeholder. A failure is logged with the statement and
    // its failure code.
    if (!ExecuteBound(query, statement, {deviceDataId})) {
        OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", qUtf8Printable(statement),
                  static_cast<unsigned>(FailureOf(query)));
        return RowRead::Failed;
    }
    // Only the first row is used. Having no row is not logged here, unlike in ReadOutputCurrents.
    if (!query.next())
        return RowRead::None;
    // The table name is cut to 50 characters.
    data->AlphaRuTable = query.value(kAruTable).toString().left(kNameWidth);
    data->FloatDiameter = query.value(kFloatDiameter).toDouble();
    data->FloatMass = query.value(kFloatMass).toDouble();
    data->FloatDensity = query.value(kFloatDensity).toDouble();
    return RowRead::Found;
}

RowRead ReadOutputCurrents(const QSqlDatabase& session, int outputSignalId, OutputCurrents* currents)
{
    const QString statement =
        QStringLiteral("SELECT mA_Min, mA_Max FROM OSR_ElectricOutputSignal_Extra_Data WHERE OSR_ID=?");
    QSqlQuery query(session);
    if (!ExecuteBound(query, statement, {outputSignalId})) {
        OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", qUtf8Printable(statement),
                  static_cast<unsigned>(FailureOf(query)));
        return RowRead::Failed;
    }
    // A missing currents row is logged, yet it still counts as None and not as a failed statement.
    if (!query.next()) {
        OSR_ERROR("g_osrDb has no currents of output signal %d", outputSignalId);
        return RowRead::None;
    }
    currents->Min = query.value(0).toDouble();
    currents->Max = query.value(1).toDouble();
    return RowRead::Found;
}

} // namespace

bool CDeviceDatabase::GetStandardData(int deviceDataId, StandardDeviceData* data) const
{
    RowRead result = RowRead::Failed;
    // The callback returns false only for Failed, so Read treats a missing row as a successful
    // read.
    Read([&](const QSqlDatabase& session) {
        result = ReadStandardData(session, deviceDataId, data);
        return result != RowRead::Failed;
    });
    // Both None and Failed give false; the caller cannot tell them apart here, but ReadState can.
    return result == RowRead::Found;
}

bool CDeviceDatabase::GetOutputCurrents(int outputSignalId, OutputCurrents* currents) const
{
    RowRead result = RowRead::Failed;
    Read([&](const QSqlDatabase& session) {
        result = ReadOutputCurrents(session, outputSignalId, currents);
        return result != RowRead::Failed;
    });
    return result == RowRead::Found;
}

QString CDeviceDatabase::Revision() const
{
    QString revision = QStringLiteral("?");
    Read([&revision](const QSqlDatabase& session) {
        // A closed session gives "?". Because the callback then returns false, Read counts an
        // unknown revision as a failed read.
        revision = session.isOpen() ? DeviceDatabaseSettings::Revision(session) : QStringLiteral("?");
        return revision != QLatin1String("?");
    });
    return revision;
}

bool CDeviceDatabase::ReadState(int deviceDataId, int outputSignalId, DeviceDatabaseState* state,
                                bool withContent) const
{
    // Every attempt that Read makes starts from a fresh state, so values from an attempt that
    // failed never carry over into the next one.
    return Read([&](const QSqlDatabase& session) {
        *state = DeviceDatabaseState{};
        // Without a snapshot the revision and the rows could come from different states of a
        // server, so a snapshot that cannot begin ends the read as failed.
        if (!session.isOpen() || !BeginReadSnapshot(session))
            return false;
        state->Revision = DeviceDatabaseSettings::Revision(session);
        bool read = true;
        // Ids of 0 or below skip their look-up and leave the optional empty. A None result counts
        // as read but also leaves it empty.
        if (StandardDeviceData data; deviceDataId > 0) {
            const RowRead standard = ReadStandardData(session, deviceDataId, &data);
            if (standard == RowRead::Found)
                state->Standard = data;
            read = standard != RowRead::Failed;
        }
        if (OutputCurrents currents; outputSignalId > 0) {
            const RowRead signal = ReadOutputCurrents(session, outputSignalId, &currents);
            if (signal == RowRead::Found)
                state->Currents = currents;
            read = read && signal != RowRead::Failed;
        }
        // Last: a statement that fails ends a server's transaction. A state whose content could
        // not be read is no state a run may compare.
        if (withContent) {
            state->Content = DeviceDatabaseSettings::Content(session);
            read = read && !state->Content.isEmpty();
        }
        // Runs whenever the snapshot began, even after a failed statement.
        EndReadSnapshot(session);
        return read;
    });
}

namespace {

const QString kDatabaseFileName = QStringLiteral("OSR32DB.mdb");
constexpr int kDescriptionWidth = 50;

// Unit tables by quantity kind 1 to 6; both flow kinds share one.
const char* const kUnitTables[] = {
    "OSR_ElectricOutputSignal_FlowUnits",        "OSR_ElectricOutputSignal_FlowUnits",
    "OSR_ElectricOutputSignal_TemperatureUnits", "OSR_ElectricOutputSignal_PressureUnits",
    "OSR_ElectricOutputSignal_DensityUnits",     "OSR_ElectricOutputSignal_ViscosityUnits",
};

// The look-up of a language text, without its tabs: "[ID]" and "[Language]" become bound
// values, "[Table]" and "[LangTable]" the quoted names the schema has.
const QString kTranslationQuery = QStringLiteral(
    " \tSELECT DISTINCT \t\t[LangTable].Description \t\tFROM [Table], [LangTable], Mas_Language \t\tWHERE "
    "[Table].OSR_ID=[ID] AND \t\t[LangTable].Id=[Table].FK_Description AND \t\t[Table].FK_Language=Mas_Language.Id "
    "AND \t\tMas_Language.Description=[Language]");

const QString kOutputTypeQuery =
    QStringLiteral("SELECT OSR_ElectricOutputSignal_Extra_Data.OSR_EOS_TYPE FROM OSR_ElectricOutputSignal_Extra_Data "
                   "WHERE OSR_ElectricOutputSignal_Extra_Data.OSR_ID=?");

// Shows a message only when the caller asked for it; otherwise the failure stays silent.
void ShowUnitNotFound(bool showErrors)
{
    if (showErrors)
        GetNotifier().MessageBox(LoadResString(IDS_UNIT_NOT_FOUND), LoadResString(IDS_ERROR), MB_OK | MB_ICONSTOP);
}

// Qt's connection list is gone by the time globals are destroyed: the program's global
// connection is closed while the application object goes away, whoever forgot to close it.
void CloseGlobalConnection()
{
    g_osrDb.Close();
}

} // namespace

CDeviceDatabase::~CDeviceDatabase()
{
    Close();
}

QString CDeviceDatabase::ProgramFolder()
{
    return GetProgramFolder();
}

QString CDeviceDatabase::DataLinkPath()
{
    return DeviceDatabaseSettings::DataLinkPath(ProgramFolder());
}

HRESULT CDeviceDatabase::Open()
{
    const HRESULT hr = m_database.Open(kDatabaseFileName, DeviceDatabaseSettings::kDevicePasswordValue,
                                       DeviceDatabaseSettings::kDeliveredDevicePassword);
    if (SUCCEEDED(hr)) {
        // The comma expression calls qAddPostRoutine and then yields true. Because the static is
        // initialised only once, the close routine is registered at the first successful Open and
        // never again, however often the database reopens.
        static const bool closedAtExit = (qAddPostRoutine(CloseGlobalConnection), true);
        (void)closedAtExit;
    }
    return hr;
}

void CDeviceDatabase::Close()
{
    m_database.Close();
}

QString CDeviceDatabase::GetTranslation(const QString& table, const QString& languageTable, int id,
                                        const QString& languageCode) const
{
    // The stored descriptions are matched in upper case, so "de" and "DE" both bind as "DE".
    const QString language = languageCode.toUpper();
    QString text = QStringLiteral("?");
    HRESULT hr = E_FAIL;
    const bool read = Read([&](const QSqlDatabase& database) {
        // Table names cannot be bound, so they are looked up in the schema and inserted already
        // quoted.
        const QString quotedTable = QuotedSchemaTable(database, table);
        const QString quotedLanguageTable = QuotedSchemaTable(database, languageTable);
        if (quotedTable.isEmpty() || quotedLanguageTable.isEmpty()) {
            // An empty quoted name means the table was not found while the database is open; when
            // it is closed, the error is E_FAIL instead.
            hr = database.isOpen() ? DB_E_NOTABLE : E_FAIL;
            return false;
        }
        QSqlQuery query(database);
        // "[ID]" comes before "[Language]" in the statement, so their two "?" match the bind order
        // {id, language}.
        const QString statement = QString(kTranslationQuery)
                                      .remove(QLatin1Char('\t'))
                                      .replace(QLatin1String("[ID]"), QLatin1String("?"))
                                      .replace(QLatin1String("[Language]"), QLatin1String("?"))
                                      .replace(QLatin1String("[LangTable]"), quotedLanguageTable)
                                      .replace(QLatin1String("[Table]"), quotedTable);
        if (!ExecuteBound(query, statement, {id, language})) {
            hr = FailureOf(query);
            return false;
        }
        // A record with no text row gives an empty string, not "?". Texts are cut to 50
        // characters.
        text = query.next() ? query.value(0).toString().left(kDescriptionWidth) : QString();
        return true;
    });
    if (read)
        return text;
    OSR_ERROR("GetTranslation(table=%s, langTable=%s, id=%d, language=%s)=0x%08X", qUtf8Printable(table),
              qUtf8Printable(languageTable), id, qUtf8Printable(languageCode), static_cast<unsigned>(hr));
    // Any failure, whether a missing table or a failed statement, is logged and gives "?".
    return QStringLiteral("?");
}

bool CDeviceDatabase::IsUnitAllowed(int outputSignalId, int kind, int unitId, bool showErrors) const
{
    bool allowed = false;
    // Both S_FALSE (unknown kind or output signal) and failures count as "not found" here, and
    // allowed stays false.
    if (ReadUnitAllowed(outputSignalId, kind, unitId, &allowed) != S_OK)
        ShowUnitNotFound(showErrors);
    return allowed;
}

std::optional<bool> CDeviceDatabase::UnitAllowed(int outputSignalId, int kind, int unitId) const
{
    bool allowed = false;
    // S_FALSE is not FAILED, so an unknown kind or output signal answers false, not none.
    if (FAILED(ReadUnitAllowed(outputSignalId, kind, unitId, &allowed)))
        return std::nullopt;
    return allowed;
}

HRESULT CDeviceDatabase::ReadUnitAllowed(int outputSignalId, int kind, int unitId, bool* allowed) const
{
    *allowed = false;
    // Accepts kinds 1 to 6. A kind of 7 is logged and answers S_FALSE without touching the
    // database.
    if (kind < 1 || kind > static_cast<int>(std::size(kUnitTables))) {
        OSR_ERROR("wrong unitType=%d", kind);
        return S_FALSE;
    }
    // Stays E_FAIL if the callback never sets it.
    HRESULT hr = E_FAIL;
    Read([&](const QSqlDatabase& database) {
        QSqlQuery typeQuery(database);
        if (!ExecuteBound(typeQuery, kOutputTypeQuery, {outputSignalId})) {
            hr = FailureOf(typeQuery);
            OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", qUtf8Printable(kOutputTypeQuery), static_cast<unsigned>(hr));
            return false;
        }
        // A missing row becomes -1, just like a negative stored type. Both answer S_FALSE, and the
        // callback returns true, so Read takes the answer as read.
        const int outputType = typeQuery.next() ? typeQuery.value(0).toInt() : -1;
        if (outputType < 0) {
            OSR_ERROR("wrong eosType=%d", outputType);
            hr = S_FALSE;
            return true;
        }
        hr = S_OK;
        if (outputType == 0) {
            *allowed = true; // this output accepts every unit
            return true;
        }
        // The table name is inserted as text and comes only from the constant list above; the type
        // and unit id are bound.
        const QString unitStatement = QStringLiteral("SELECT * FROM [%1] WHERE [OSR_EOS_TYPE]=? AND [UnitId]=?")
                                          .arg(QLatin1String(kUnitTables[kind - 1]));
        QSqlQuery unitQuery(database);
        if (!ExecuteBound(unitQuery, unitStatement, {outputType, unitId})) {
            hr = FailureOf(unitQuery);
            OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", qUtf8Printable(unitStatement), static_cast<unsigned>(hr));
            return false;
        }
        *allowed = unitQuery.next();
        return true;
    });
    return hr;
}
