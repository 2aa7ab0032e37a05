/*
 * Opens the device database read-only, either through the data-link file with a Jet file fallback
 * or through a given connection string. It then prepares four fixed queries, and on each update
 * loads the device, family, alpha-Ru table and temperature-correction curve rows into CCoreTables
 * inside one read snapshot. Connection work runs through InConnectionThread on the connection
 * thread. The revision and the content sit behind one lock, and the look-up caches sit behind
 * another with a generation count. The way the database was opened is kept, so Reopen can connect
 * again the same way after a lost connection. A server found silent is remembered, so look-ups
 * queued behind it fail instead of waiting a second time.
 */
#include "CoreDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "DataLink.h"
#include "DeviceDatabaseSettings.h"
#include "ProgramFolder.h"
#include "SqlCallBound.h"
#include "SqlDeadline.h"
#include "SqlHelpers.h"
#include "TextCodec.h"
#include "ThreadCall.h"
#include "TraceLog.h"

namespace {

// Appended to the program folder as the fallback file for the data-link open in Reopen.
const QString kJetFileName = QStringLiteral("OSR32DB.mdb");
// Checked per table by ForEachRow; a table with more rows fails its load.
constexpr int kMaxRowsPerTable = 1000000;
// A wider alpha-Ru table is reported as WrongColumnName, which fails the whole load.
constexpr int kMaxAruColumns = 1000;
// The tables the fixed statements read: they must hold their rows, never be views.
const char* const kFixedTables[] = {
    "OSR_DEVICE_DATA", "OSR_FLOAT_DATA",      "OSR_Float_Extra_Data", "OSR_FloatMaterial_Extra_Data",
    "OSR_ARU_TABLES",  "OSR_DEVICE_FAMILIES", "OSR_Type_Extra_Data",  "OSR_TEMPERATURE_CORRECTION"};
// The tables of the revision and of the look-ups: they may be missing (the look-up then finds
// nothing), but never be views.
const char* const kLookupTables[] = {
    "OSR_REVISIONS", "OSR_DEVICE_VARIANTS", "OSR_Pipesize_Float", "OSR_Float",   "Mas_Float", "OSR_Cone",
    "Mas_Cone",      "OSR_FloatMaterial",   "Mas_FloatMaterial",  "Mas_Language"};

// LoadDevices reads these columns by index 0 to 24, so their order must match it. The join keeps
// only devices that have matching float, float-extra and float-material-extra rows.
const QString kDeviceQuery = QStringLiteral(
    " \tSELECT \t\tOSR_DEVICE_DATA.Id, \t\tOSR_DEVICE_DATA.Standard, \t\tOSR_DEVICE_DATA.Liquid, "
    "\t\tOSR_DEVICE_DATA.DeviceFamily, \t\tOSR_DEVICE_DATA.V_Number, \t\tOSR_DEVICE_DATA.ConeId, "
    "\t\tOSR_DEVICE_DATA.StandardVF, \t\tOSR_DEVICE_DATA.FloatId, \t\tOSR_DEVICE_DATA.FloatMaterialId, "
    "\t\tOSR_FLOAT_DATA.FloatDiameter, \t\tOSR_FLOAT_DATA.FloatMass, \t\tOSR_FLOAT_DATA.FloatDensity, "
    "\t\tOSR_FloatMaterial_Extra_Data.TemperatureCorrectionTypeId, \t\tOSR_Float_Extra_Data.TemperatureCorrection, "
    "\t\tOSR_DEVICE_DATA.PressureDrop, \t\tOSR_DEVICE_DATA.ARU_Table, \t\tOSR_DEVICE_DATA.D_Max_Max_Percent, "
    "\t\tOSR_DEVICE_DATA.D_Max_Max, \t\tOSR_DEVICE_DATA.D_Max_Min_Percent, \t\tOSR_DEVICE_DATA.D_Max_Min, "
    "\t\tOSR_DEVICE_DATA.D_Min_Percent, \t\tOSR_DEVICE_DATA.D_Min,  \t\tOSR_DEVICE_DATA.Ru_Min, "
    "\t\tOSR_DEVICE_DATA.Ru_Max, \t\tOSR_DEVICE_DATA.Prefer \t\tFROM OSR_DEVICE_DATA, OSR_FLOAT_DATA, "
    "OSR_Float_Extra_Data, OSR_FloatMaterial_Extra_Data \t\tWHERE 1 \t\tAND OSR_FLOAT_DATA.Float=OSR_DEVICE_DATA.FloatId "
    "\t\tAND OSR_FLOAT_DATA.FloatMaterial=OSR_DEVICE_DATA.FloatMaterialId \t\tAND "
    "OSR_Float_Extra_Data.OSR_ID=OSR_DEVICE_DATA.FloatId \t\tAND "
    "OSR_FloatMaterial_Extra_Data.FloatMaterialId=OSR_DEVICE_DATA.FloatMaterialId \t\tORDER BY "
    "\t\tOSR_DEVICE_DATA.Liquid, \t\tOSR_DEVICE_DATA.StandardVF, \t\tOSR_DEVICE_DATA.V_Number, "
    "\t\tOSR_DEVICE_DATA.ConeId, \t\tOSR_DEVICE_DATA.FloatId, \t\tOSR_DEVICE_DATA.FloatMaterialId");

// Run only on SQLite, in PrepareOpened.
const QString kSortInMemory = QStringLiteral("PRAGMA temp_store = MEMORY");

// How many rows the device table holds, as room for the load (the join may give fewer).
const QString kDeviceCountQuery = QStringLiteral("SELECT COUNT(*) FROM OSR_DEVICE_DATA");

// LoadAruTables reads TableName only, and an empty name ends the list.
const QString kTableListQuery = QStringLiteral(" \tSELECT \t\tTableName, \t\tDescription  \t\tFROM OSR_ARU_TABLES");

// The LEFT JOIN also returns families without a type row; their limit columns come back empty and
// are read as 0.
const QString kFamilyQuery = QStringLiteral(
    " \tSELECT [OSR_DEVICE_FAMILIES].[DeviceFamily], [OSR_DEVICE_FAMILIES].[VNumberMask], "
    "[OSR_DEVICE_FAMILIES].[Output], \t[OSR_Type_Extra_Data].[T_MinMin], [OSR_Type_Extra_Data].[T_MinMax], "
    "[OSR_Type_Extra_Data].[T_MaxMin], \t[OSR_Type_Extra_Data].[T_MaxMax], [OSR_Type_Extra_Data].[P_MaxMin], "
    "[OSR_Type_Extra_Data].[P_MaxMax] \tFROM [OSR_DEVICE_FAMILIES] \tLEFT JOIN [OSR_Type_Extra_Data] ON "
    "[OSR_DEVICE_FAMILIES].[FK_Type] = [OSR_Type_Extra_Data].[Id] \tORDER BY [OSR_DEVICE_FAMILIES].[SortOrder]");

// Ordered by type and then Delta, so LoadCurves can start a curve at each change of type and get
// its points in rising Delta.
const QString kCurveQuery = QStringLiteral(
    " \tSELECT \t\tOSR_TEMPERATURE_CORRECTION.TemperatureCorrectionTypeId, \t\tOSR_TEMPERATURE_CORRECTION.Delta, "
    "\t\tOSR_TEMPERATURE_CORRECTION.CorrectionFactor \t\tFROM OSR_TEMPERATURE_CORRECTION \t\tWHERE 1 \t\tORDER BY "
    "\t\tOSR_TEMPERATURE_CORRECTION.TemperatureCorrectionTypeId, \t\tOSR_TEMPERATURE_CORRECTION.Delta");

// The identifier is bound, not formatted into the text.
const QString kDeviceTypeQuery = QStringLiteral(
    "SELECT [OSR_DEVICE_VARIANTS].[TypeId] FROM [OSR_DEVICE_VARIANTS] \t\t\t\tWHERE [OSR_DEVICE_VARIANTS].[DeviceDataId]=?");
const QString kConeSizeQuery = QStringLiteral(
    "SELECT [OSR_Pipesize_Float].[FK_Pipesize] FROM [OSR_Pipesize_Float] \t\t\t\tWHERE [OSR_Pipesize_Float].[FK_Float]=?");

// Description tables: the entry table and its language-text table (fixed names only).
struct DescriptionTables
{
    // Put into the look-up statements as %1.
    const char* entries;
    // Put into the look-up statements as %2.
    const char* texts;
};
constexpr DescriptionTables kFloatTables{"OSR_Float", "Mas_Float"};
constexpr DescriptionTables kConeTables{"OSR_Cone", "Mas_Cone"};
constexpr DescriptionTables kFloatMaterialTables{"OSR_FloatMaterial", "Mas_FloatMaterial"};

// Callers bind the description with '%' appended, so it matches as a prefix, and only the first
// row found is used.
QString IdByDescriptionQuery(const DescriptionTables& t)
{
    return QStringLiteral("SELECT %1.OSR_ID FROM %1, %2 WHERE %2.ID = %1.FK_Description AND %2.Description LIKE ?")
        .arg(QLatin1String(t.entries), QLatin1String(t.texts));
}

// Binds the id first and then the language description, which the callers pass in upper case.
QString DescriptionByIdQuery(const DescriptionTables& t)
{
    return QStringLiteral("SELECT %2.Description FROM %2, %1, Mas_Language WHERE %1.OSR_ID = ? "
                          "AND %2.ID = %1.FK_Description AND %1.FK_Language = Mas_Language.ID "
                          "AND Mas_Language.Description = ?")
        .arg(QLatin1String(t.entries), QLatin1String(t.texts));
}

// The first row of a statement with bound values, an empty record when it gives none; nullopt
// when it fails, with the provider's code in failure.
std::optional<QSqlRecord> ReadFirstRow(const QSqlDatabase& database, const QString& statement,
                                       const QVariantList& values, HRESULT& failure)
{
    // E_FAIL is set first, so a closed database reports E_FAIL without running anything.
    failure = E_FAIL;
    if (!database.isOpen())
        return std::nullopt;
    const CSqlCallBound bound(database.driver());
    QSqlQuery query(database);
    if (!ExecuteBound(query, statement, values)) {
        failure = FailureOf(query);
        return std::nullopt;
    }
    if (query.next())
        return query.record();
    // A false next() means either the end of the rows or an error, and lastError tells the two
    // apart.
    if (query.lastError().isValid()) {
        failure = FailureOf(query);
        return std::nullopt;
    }
    // An empty record means the statement ran but found no row.
    return QSqlRecord();
}

// A look-up's answer from its row: the first column, -1 or empty when there is no row.
std::optional<std::int32_t> IntegerOf(const std::optional<QSqlRecord>& row)
{
    if (!row)
        return std::nullopt;
    // Example: no row gives -1, a row gives its first column, and a failed statement gives
    // nullopt.
    return row->isEmpty() ? -1 : row->value(0).toInt();
}

std::optional<QString> TextOf(const std::optional<QSqlRecord>& row)
{
    if (!row)
        return std::nullopt;
    return row->isEmpty() ? QString() : row->value(0).toString();
}

// Runs the query from its first row and hands each row to visit until stop says the row
// ends the table (the end of the result counts as such a row) or visit returns false.
// false when the query cannot run.
template <typename Stop, typename Visit>
bool ForEachRow(QSqlQuery& query, Stop stop, Visit visit)
{
    if (!ExecutePrepared(query))
        return false;
    int rows = 0;
    while (query.next()) {
        // The stop row itself is neither visited nor counted. Stopping there leaves no error, so
        // the table counts as complete.
        if (stop(query) || !visit(query))
            break;
        // No device table has that many rows; a file that claims them is refused.
        if (++rows > kMaxRowsPerTable) {
            query.finish();
            return false;
        }
    }
    // A statement cut short (by the loading deadline) fails the table.
    const bool complete = !query.lastError().isValid();
    query.finish();
    return complete;
}

// The rows of one table up to the end row, read in one pass of the query. false when the
// query cannot run (records then holds what was read).
template <typename Record, typename Stop, typename Read>
bool ReadRows(QSqlQuery& query, Stop stop, std::vector<Record>& records, Read read)
{
    // Each row gets a default record added at the end, which read then fills in.
    records.clear();
    return ForEachRow(query, stop, [&](const QSqlQuery& row) {
        read(row, records.emplace_back());
        return true;
    });
}

// Name of column k (from 1) of an alpha-Ru table: "Delta", then "001", "002", ...
QString AruColumnName(int column)
{
    // Example: 0 gives "Delta", 1 gives "001", 12 gives "012".
    return column == 0 ? QStringLiteral("Delta") : QStringLiteral("%1").arg(column, 3, 10, QLatin1Char('0'));
}

// NotOpened leaves the record holding only its name and lets the load go on; WrongColumnName fails
// the whole load.
enum class AruLoad { Loaded, NotOpened, WrongColumnName };

AruLoad LoadAruTable(const QSqlDatabase& database, AruTableRecord& record)
{
    const QString& name = record.TableName;
    // Empty when the database holds no stored table of that name, a view included.
    const QString table = QuotedStoredTable(database, name);
    if (table.isEmpty()) {
        OSR_WARNING("alpha-Ru table '%s' not found", ToCp1252(name).c_str());
        return AruLoad::NotOpened;
    }
    // The prepared statement goes with the query, one more round trip.
    const CSqlCallBound bound(database.driver());
    QSqlQuery query(database);
    // This first execution only reads the column names; after finish, ReadRows executes the
    // prepared statement again for the rows.
    if (!PrepareStatement(query, QStringLiteral("SELECT * FROM %1 ORDER BY Delta").arg(table)) ||
        !ExecutePrepared(query)) {
        OSR_WARNING("alpha-Ru table '%s' cannot be opened: 0x%08X", ToCp1252(name).c_str(),
                    static_cast<unsigned>(FailureOf(query)));
        return AruLoad::NotOpened;
    }
    const QSqlRecord columns = query.record();
    if (columns.count() > kMaxAruColumns) {
        OSR_ERROR("alpha-Ru table '%s' has %d columns", ToCp1252(name).c_str(), columns.count());
        return AruLoad::WrongColumnName;
    }
    record.ColumnCount = columns.count();
    const SqlEngine engine = EngineOf(database);
    // Each column must sit at its place with the engine's spelling of its name: Delta, then 001,
    // 002 and so on. A gap or a different order refuses the load.
    for (int column = 0; column < record.ColumnCount; ++column) {
        if (columns.fieldName(column) != UnquotedSpelling(engine, AruColumnName(column))) {
            OSR_ERROR("alpha-Ru table '%s': column %d is named '%s'", ToCp1252(name).c_str(), column + 1,
                      ToCp1252(columns.fieldName(column)).c_str());
            return AruLoad::WrongColumnName;
        }
    }
    // The first result is released before ReadRows runs the statement again.
    query.finish();
    // A table ends at the first row whose Delta and "001" are both 0 or less.
    const bool hasRuColumn = record.ColumnCount > 1;
    const auto isEnd = [hasRuColumn](const QSqlQuery& row) {
        // A row with Delta 0 but a positive "001" is kept. Example: Delta 0 with "001" 0.5 stays,
        // while Delta 0 with "001" 0 ends the table.
        return !(ColumnDouble(row, 0) > 0.0 || (hasRuColumn && ColumnDouble(row, 1) > 0.0));
    };
    ReadRows(query, isEnd, record.Rows, [&record](const QSqlQuery& row, std::vector<double>& values) {
        values.resize(record.ColumnCount);
        for (int column = 0; column < record.ColumnCount; ++column)
            values[column] = ColumnDouble(row, column);
    });
    // Counts the rows actually read, which is not the stated size.
    record.RowCount = static_cast<int>(record.Rows.size());
    return AruLoad::Loaded;
}

} // namespace

CCoreDatabase::CCoreDatabase() = default;

CCoreDatabase::~CCoreDatabase()
{
    // Close runs on the connection thread, like every other use of the connection.
    Close();
}

QString CCoreDatabase::ProgramFolder()
{
    return StripBuildFolderSuffixes(GetExecutableFolder(),
                                    {QStringLiteral("debug"), QStringLiteral("release"), QStringLiteral("releas~1"),
                                     QStringLiteral("releasemindependency")});
}

QString CCoreDatabase::DataLinkPath()
{
    return DeviceDatabaseSettings::DataLinkPath(ProgramFolder());
}

QString CCoreDatabase::DatabasePassword()
{
    return DeviceDatabaseSettings::Password(DeviceDatabaseSettings::kDevicePasswordValue,
                                            DeviceDatabaseSettings::kDeliveredDevicePassword);
}

// Known provider codes get a fixed text; any other code is shown as 8 lowercase hex digits, for
// example E_FAIL as "80004005".
QString CCoreDatabase::OpenFailureText(HRESULT hr)
{
    switch (static_cast<std::uint32_t>(hr)) {
    case 0x80030002u:
        return QStringLiteral("Could not open the Database!\nConfiguration-File not found!");
    case 0x800300FBu:
        return QStringLiteral("Could not open the Database!\nOne of the DataTables has a wrong structure!");
    case 0x80040E10u:
        return QStringLiteral("Could not open the Database!\nTable-Structure is not up to date!");
    case 0x80040E14u:
        return QStringLiteral("Could not open the Database!\nError in SQL-Statement!");
    case 0x80040E37u:
        return QStringLiteral("Could not open the Database!\nA table seems to be missing!");
    default:
        return QStringLiteral("Could not open the Database!\nError: %1\nCheck the DB-Configuration file!")
            .arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0'));
    }
}

const QString& CCoreDatabase::DeviceQueryText()
{
    return kDeviceQuery;
}

const QString& CCoreDatabase::FamilyQueryText()
{
    return kFamilyQuery;
}

const QString& CCoreDatabase::CurveQueryText()
{
    return kCurveQuery;
}

const QString& CCoreDatabase::SqliteSettingsText()
{
    return kSortInMemory;
}

template <typename Work>
auto CCoreDatabase::InConnectionThread(Work work) const
{
    // Returns the result of work; the thread is read from an atomic, so any thread can ask.
    return CallInThread(m_connectionThread.load(), work);
}

HRESULT CCoreDatabase::Open()
{
    // The earlier connection and its mode are dropped first; Reopen then connects according to the
    // mode set here.
    return InConnectionThread([this] {
        Close();
        m_openedBy = OpenedBy::DataLinkOrder;
        return Reopen(RevisionRead::Read);
    });
}

HRESULT CCoreDatabase::Open(const QString& connectionString)
{
    return InConnectionThread([this, &connectionString] {
        Close();
        m_openedBy = OpenedBy::ConnectionString;
        m_openedConnectionString = connectionString;
        return Reopen(RevisionRead::Read);
    });
}

HRESULT CCoreDatabase::Reopen(RevisionRead revision)
{
    // The mode and connection string are kept, so a look-up or an update can reconnect the same
    // way.
    CloseConnection();
    switch (m_openedBy) {
    case OpenedBy::Nothing:
        return E_FAIL;
    case OpenedBy::DataLinkOrder: {
        // m_origin takes the data-link path before the open and the connection after it (Opened);
        // IsStillTheOneOpened later checks them through StillReaches.
        m_origin.BeforeOpen(DataLinkPath());
        const QString jetFile = ProgramFolder() + kJetFileName;
        return PrepareOpened(
            CDataLink::OpenReadOnlyWithJetFallback(DataLinkPath(), jetFile, DatabasePassword(), m_connection),
            revision);
    }
    case OpenedBy::ConnectionString: {
        // A connection string has no data-link file to check later, so the path is empty.
        m_origin.BeforeOpen({});
        DataLinkOptions options;
        options.readOnly = true;
        return PrepareOpened(CDataLink::Open(m_openedConnectionString, m_connection, options), revision);
    }
    }
    return E_FAIL;
}

HRESULT CCoreDatabase::PrepareOpened(HRESULT hr, RevisionRead revision)
{
    if (FAILED(hr)) {
        OSR_ERROR("device database cannot be opened: 0x%08X", static_cast<unsigned>(hr));
        return hr;
    }
    m_origin.Opened(m_connection);
    const QSqlDatabase database = m_connection.Database();
    if (EngineOf(database) == SqlEngine::SQLite) {
        // The device query sorts every device: in memory rather than through temporary files.
        QSqlQuery pragma(database);
        // The result is not checked; a failure leaves the engine's default storage for sorting.
        ExecuteBound(pragma, kSortInMemory);
    }
    // Views are refused before any query is prepared, so a database made of views fails the open
    // with DB_E_NOTABLE.
    hr = RefuseViews();
    if (SUCCEEDED(hr)) {
        // A look-up that opens a lost connection anew leaves the revision of the tables loaded.
        if (revision == RevisionRead::Read)
            ReadRevision();
        hr = ExecuteFixedQueries();
    }
    if (FAILED(hr)) {
        OSR_ERROR("device database queries failed: 0x%08X", static_cast<unsigned>(hr));
        // Any failure closes the connection, so IsOpen stays false until the next successful open.
        CloseConnection();
        return hr;
    }
    return S_OK;
}

void CCoreDatabase::Close()
{
    InConnectionThread([this] {
        CloseConnection();
        // With the mode at Nothing, Reopen returns E_FAIL and look-ups find nothing.
        m_openedBy = OpenedBy::Nothing;
        m_openedConnectionString.clear();
        m_origin.Forget();
    });
}

void CCoreDatabase::CloseConnection()
{
    // Queries go before the connection they run on, each freeing its prepared statement on a
    // server that may no longer answer.
    {
        // No connection held: nothing of Qt SQL is asked (this runs at the process's end too).
        const CSqlCallBound bound(m_connection.IsOpen() ? m_connection.Database().driver() : nullptr);
        m_deviceQuery.reset();
        m_tableListQuery.reset();
        m_familyQuery.reset();
        m_curveQuery.reset();
    }
    m_connection.Close();
    // The cache belongs to the old connection; the generation bump also stops look-ups already
    // under way from storing their answers.
    ClearLookupCache();
}

bool CCoreDatabase::IsOpen() const
{
    // The curve query is prepared last, so a partly prepared set counts as not open.
    return InConnectionThread([this] { return m_connection.IsOpen() && m_curveQuery != nullptr; });
}

bool CCoreDatabase::IsStillTheOneOpened() const
{
    return InConnectionThread([this] {
        // The data-link path is compared only when the data link opened the database.
        return IsOpen() &&
               m_origin.StillReaches(m_connection, m_openedBy == OpenedBy::DataLinkOrder ? DataLinkPath() : QString());
    });
}

QString CCoreDatabase::Revision() const
{
    // Written by loads on the connection thread and read from any thread, hence the lock.
    const std::lock_guard guard(m_revisionLock);
    return m_revision;
}

void CCoreDatabase::ReadRevision()
{
    const QString revision = DeviceDatabaseSettings::Revision(m_connection.Database());
    const std::lock_guard guard(m_revisionLock);
    m_revision = revision;
}

QString CCoreDatabase::Content() const
{
    const std::lock_guard guard(m_revisionLock);
    return m_content;
}

void CCoreDatabase::KeepContent(const QString& content)
{
    const std::lock_guard guard(m_revisionLock);
    m_content = content;
}

bool CCoreDatabase::BeginLoadSnapshot()
{
    // One snapshot makes the four loads read a single state of the database.
    if (BeginReadSnapshot(m_connection.Database()))
        return true;
    OSR_ERROR("device database: the load cannot start its transaction");
    return false;
}

void CCoreDatabase::EndLoadSnapshot()
{
    // Every query exists here: the load only begins when IsOpen holds, and IsOpen needs the last
    // query prepared.
    for (QSqlQuery* query : {m_deviceQuery.get(), m_tableListQuery.get(), m_familyQuery.get(), m_curveQuery.get()})
        query->finish();
    EndReadSnapshot(m_connection.Database());
}

HRESULT CCoreDatabase::RefuseViews() const
{
    const QSqlDatabase& database = m_connection.Database();
    for (const char* name : kFixedTables) {
        // Each fixed table must exist as a stored table.
        if (FindStoredTable(database, QString::fromLatin1(name)).isEmpty()) {
            OSR_ERROR("device table %s is missing or no table", name);
            return DB_E_NOTABLE;
        }
    }
    for (const char* name : kLookupTables) {
        const QString table = QString::fromLatin1(name);
        // A look-up table may be missing, but a name the schema holds must be a stored table.
        if (!FindSchemaTable(database, table).isEmpty() && FindStoredTable(database, table).isEmpty()) {
            OSR_ERROR("device table %s is no table", name);
            return DB_E_NOTABLE;
        }
    }
    return S_OK;
}

HRESULT CCoreDatabase::ExecuteFixedQueries()
{
    const std::pair<std::unique_ptr<QSqlQuery>*, const QString*> queries[] = {
        {&m_deviceQuery, &kDeviceQuery},
        {&m_tableListQuery, &kTableListQuery},
        {&m_familyQuery, &kFamilyQuery},
        {&m_curveQuery, &kCurveQuery},
    };
    // Prepared only: the engine checks the tables and columns now, and each load runs the
    // query once.
    for (const auto& [query, sql] : queries) {
        auto opened = std::make_unique<QSqlQuery>(m_connection.Database());
        if (!PrepareStatement(*opened, *sql))
            return FailureOf(*opened);
        *query = std::move(opened);
    }
    return S_OK;
}

HRESULT CCoreDatabase::UpdateDatabase()
{
    // Updates the tables and state shared by the program.
    return UpdateDatabase(GetCoreTables(), CCoreModuleState::Instance());
}

HRESULT CCoreDatabase::UpdateDatabase(CCoreTables& tables, CCoreModuleState& state)
{
    // The caller's own calculation would never end while its update waits.
    if (CCoreModuleState::CountsOwnCalculation())
        return E_ABORT;
    // The update then waits on the connection thread for its turn.
    return InConnectionThread([&] { return UpdateTables(tables, state); });
}

HRESULT CCoreDatabase::UpdateTables(CCoreTables& tables, CCoreModuleState& state)
{
    // Gives up with E_ABORT when calculations do not let the update begin within
    // s_calculationWaitMs.
    if (!state.BeginUpdate(std::chrono::milliseconds(s_calculationWaitMs)))
        return E_ABORT;
    // Compared afterwards by NoteSilentServer, to find out whether this update waited for a silent
    // server.
    const int passedBefore = CSqlCallBound::PassedOnThisThread();
    // The tables are cleared before loading, so an update that fails leaves them empty, or holding
    // only what was loaded before the failure.
    tables.Clear();
    ClearLookupCache();
    // An update program may have replaced the file, or the server restarted since.
    if (m_openedBy != OpenedBy::Nothing && !IsStillTheOneOpened()) {
        OSR_TRACE("device database is opened anew");
        // The result is not used; IsOpen below decides whether anything is loaded.
        Reopen(RevisionRead::Read);
    }
    bool complete = false;
    QString content;
    if (IsOpen()) {
        // The deadline covers the whole load; a statement it cuts short fails its table through
        // ForEachRow.
        const CSqlDeadline deadline(m_connection.Database(), s_loadDeadlineMs);
        if (BeginLoadSnapshot()) {
            ReadRevision();
            // Loads run in this order and the first failure skips the rest.
            complete = LoadDevices(tables) && LoadDeviceFamilies(tables) && LoadAruTables(tables) && LoadCurves(tables);
            if (complete)
                content = DeviceDatabaseSettings::Content(m_connection.Database());
            EndLoadSnapshot();
        }
        if (deadline.Passed())
            OSR_ERROR("device tables not loaded within %d ms", s_loadDeadlineMs);
        // Checked again after the load: a file replaced meanwhile makes the loaded rows doubtful.
        if (complete && !IsStillTheOneOpened()) {
            OSR_ERROR("device database replaced while its tables were loaded");
            complete = false;
        }
    }
    // Content is kept only for a complete load; otherwise it is emptied.
    KeepContent(complete ? content : QString());
    // Runs after every update, failed ones included.
    tables.Reindex();
    NoteSilentServer(passedBefore);
    // The state learns whether the load completed before the update ends.
    state.EndUpdate(complete);
    if (!complete) {
        OSR_ERROR("device tables not loaded completely");
        return CORE_E_DATABASE_INCOMPLETE;
    }
    return S_OK;
}

bool CCoreDatabase::LoadDevices(CCoreTables& tables)
{
    // A device row with an Id of 0 or less ends the devices.
    const auto isEnd = [](const QSqlQuery& row) { return ColumnInt(row, 0) <= 0; };
    // Room for every row at once: the records are large and many.
    tables.Devices.reserve(
        static_cast<std::size_t>(std::max(0, FirstInteger(m_connection.Database(), kDeviceCountQuery))));
    // std::max keeps a failed or negative count from turning into a huge size_t reservation.
    const bool read =
        ReadRows(*m_deviceQuery, isEnd, tables.Devices, [](const QSqlQuery& row, CoreDeviceRecord& device) {
            device.Id = ColumnInt(row, 0);
            device.Standard = ColumnBoolean(row, 1);
            device.Liquid = ColumnBoolean(row, 2);
            device.DeviceFamily = ColumnInt(row, 3);
            device.V_Number = ColumnText(row, 4, kVNumberWidth);
            device.ConeId = ColumnInt(row, 5);
            device.StandardVF = ColumnDouble(row, 6);
            device.FloatId = ColumnInt(row, 7);
            device.FloatMaterialId = ColumnInt(row, 8);
            device.FloatDiameter = ColumnDouble(row, 9);
            device.FloatMass = ColumnDouble(row, 10);
            device.FloatDensity = ColumnDouble(row, 11);
            device.TemperatureCorrectionTypeId = ColumnInt(row, 12);
            device.TemperatureCorrection = ColumnBoolean(row, 13);
            device.PressureDrop = ColumnDouble(row, 14);
            device.ARU_Table = ColumnText(row, 15, kAruTableNameWidth);
            device.D_Max_Max_Percent = ColumnDouble(row, 16);
            device.D_Max_Max = ColumnDouble(row, 17);
            device.D_Max_Min_Percent = ColumnDouble(row, 18);
            device.D_Max_Min = ColumnDouble(row, 19);
            device.D_Min_Percent = ColumnDouble(row, 20);
            device.D_Min = ColumnDouble(row, 21);
            device.Ru_Min = ColumnDouble(row, 22);
            device.Ru_Max = ColumnDouble(row, 23);
            device.Prefer = ColumnInt(row, 24);
        });
    return read;
}

bool CCoreDatabase::LoadDeviceFamilies(CCoreTables& tables)
{
    // A family number of 0 ends the families.
    const auto isEnd = [](const QSqlQuery& row) { return ColumnInt(row, 0) == 0; };
    return ReadRows(*m_familyQuery, isEnd, tables.DeviceFamilies, [](const QSqlQuery& row, DeviceFamilyRecord& family) {
        family.DeviceFamily = ColumnInt(row, 0);
        family.VNumberMask = ColumnText(row, 1, kVNumberMaskWidth);
        family.Output = ColumnText(row, 2, kFamilyOutputWidth);
        // The database holds degrees Celsius; a family without limits gets 0 + 273.0.
        family.T_MinMin = ColumnDouble(row, 3) + kCelsiusToKelvinOffset;
        family.T_MinMax = ColumnDouble(row, 4) + kCelsiusToKelvinOffset;
        family.T_MaxMin = ColumnDouble(row, 5) + kCelsiusToKelvinOffset;
        family.T_MaxMax = ColumnDouble(row, 6) + kCelsiusToKelvinOffset;
        family.P_MaxMin = ColumnDouble(row, 7);
        family.P_MaxMax = ColumnDouble(row, 8);
    });
}

bool CCoreDatabase::LoadAruTables(CCoreTables& tables)
{
    // An empty table name ends the list.
    const auto isEnd = [](const QSqlQuery& row) { return row.value(0).toString().isEmpty(); };
    // The names first: each table is read on the same connection afterwards.
    QStringList names;
    if (!ForEachRow(*m_tableListQuery, isEnd, [&names](const QSqlQuery& row) {
            names << ColumnText(row, 0, kAruTableNameWidth);
            return true;
        }))
        return false;
    // Each name gets a record; a table that cannot be opened keeps only its name and the load goes
    // on, while a table with wrong columns fails the whole load.
    tables.AruTables.resize(names.size());
    const QSqlDatabase database = m_connection.Database();
    for (qsizetype i = 0; i < names.size(); ++i) {
        AruTableRecord& record = tables.AruTables[i];
        record.TableName = names[i];
        if (LoadAruTable(database, record) == AruLoad::WrongColumnName)
            return false;
    }
    return true;
}

bool CCoreDatabase::LoadCurves(CCoreTables& tables)
{
    // A type of 0 or less ends the curves.
    const auto isEnd = [](const QSqlQuery& row) { return ColumnInt(row, 0) <= 0; };
    // Each change of the type from one row to the next starts a curve; the points follow
    // in row order.
    return ForEachRow(*m_curveQuery, isEnd, [&tables](const QSqlQuery& row) {
        const std::int32_t type = ColumnInt(row, 0);
        // Example: types 3, 3, 5 give two curves, the first with 2 points. The ORDER BY makes rows
        // of one type adjacent.
        if (tables.Curves.empty() || tables.Curves.back().TemperatureCorrectionTypeId != type)
            tables.Curves.emplace_back().TemperatureCorrectionTypeId = type;
        TemperatureCorrectionCurve& curve = tables.Curves.back();
        curve.Delta.push_back(ColumnDouble(row, 1));
        curve.CorrectionFactor.push_back(ColumnDouble(row, 2));
        ++curve.PointCount;
        return true;
    });
}

std::optional<QSqlRecord> CCoreDatabase::AskFirstRow(const QString& statement, const QVariantList& values,
                                                     Clock::time_point asked)
{
    // Without a database (tables given by a test, or after Close) nothing is found.
    if (m_openedBy == OpenedBy::Nothing)
        return QSqlRecord();
    // Asked before a server was found silent (queued behind the use that waited for it): the
    // client's answer would wait for it a second time.
    if (m_silentFoundAt && asked <= *m_silentFoundAt) {
        OSR_ERROR("device database: a look-up fails, the server did not answer a use before it");
        return std::nullopt;
    }
    const int passedBefore = CSqlCallBound::PassedOnThisThread();
    // Marks the server silent when this use waited on a bound call, so later queued look-ups fail
    // fast.
    const auto failed = [this, passedBefore](HRESULT failure) -> std::optional<QSqlRecord> {
        // A look-up table the database does not hold: nothing found. Any other failure (a lock
        // held by another session, a busy file, a statement cancelled) fails the look-up.
        if (failure == DB_E_NOTABLE)
            return QSqlRecord();
        OSR_ERROR("device database: a look-up failed: 0x%08X", static_cast<unsigned>(failure));
        NoteSilentServer(passedBefore);
        return std::nullopt;
    };
    HRESULT failure = S_OK;
    std::optional<QSqlRecord> row = ReadFirstRow(m_connection.Database(), statement, values, failure);
    if (row)
        return row;
    // The database answered with the failure, or this use has waited for a server once: no
    // second attempt. A lost connection is opened anew and asked again.
    if (failure == DB_E_NOTABLE || CSqlCallBound::PassedOnThisThread() != passedBefore || IsStillTheOneOpened())
        return failed(failure);
    OSR_TRACE("device database is opened anew for a look-up");
    // A reopen keeps the revision read at the last load, since the tables were not loaded again.
    if (FAILED(Reopen(RevisionRead::Kept)))
        return failed(E_FAIL);
    row = ReadFirstRow(m_connection.Database(), statement, values, failure);
    // Only one second attempt is made, on the new connection.
    return row ? row : failed(failure);
}

void CCoreDatabase::NoteSilentServer(int passedBefore)
{
    // A changed count means a bound call on this thread passed while waiting for the server.
    if (CSqlCallBound::PassedOnThisThread() != passedBefore)
        m_silentFoundAt = Clock::now();
}

std::optional<std::int32_t> CCoreDatabase::LookupFloatDbId(const QString& description)
{
    const Clock::time_point asked = Clock::now();
    // No cache here: each call asks the database.
    return InConnectionThread(
        [&] { return IntegerOf(AskFirstRow(IdByDescriptionQuery(kFloatTables), {description + '%'}, asked)); });
}

std::optional<std::int32_t> CCoreDatabase::LookupConeDbId(const QString& description)
{
    const Clock::time_point asked = Clock::now();
    return InConnectionThread(
        [&] { return IntegerOf(AskFirstRow(IdByDescriptionQuery(kConeTables), {description + '%'}, asked)); });
}

std::optional<std::int32_t> CCoreDatabase::LookupFloatMaterialDbId(const QString& description, QString& language)
{
    const QString sql = QStringLiteral(
        "SELECT OSR_FloatMaterial.OSR_ID, Mas_Language.Description FROM Mas_FloatMaterial, OSR_FloatMaterial, "
        "Mas_Language WHERE Mas_FloatMaterial.ID = OSR_FloatMaterial.FK_Description AND "
        "OSR_FloatMaterial.FK_Language = Mas_Language.ID AND Mas_FloatMaterial.Description LIKE ?");
    const Clock::time_point asked = Clock::now();
    const auto row = InConnectionThread([&] { return AskFirstRow(sql, {description + '%'}, asked); });
    if (!row)
        return std::nullopt;
    if (row->isEmpty())
        return -1;
    // Example: a caller's language "" and a found "English" give "english". A caller's "de" stays
    // "de" even when the row's language differs.
    const QString found = row->value(1).toString().toLower();
    if (found != language && language.size() < 2)
        language = found;
    return row->value(0).toInt();
}

void CCoreDatabase::ClearLookupCache()
{
    const std::lock_guard<std::mutex> guard(m_cacheLock);
    // Look-ups that read the old generation will not store their answers.
    ++m_cacheGeneration;
    m_integerCache.clear();
    m_textCache.clear();
}

template <typename Value, typename Lookup>
std::optional<Value> CCoreDatabase::Cached(QHash<CacheKey, Value>& cache, const CacheKey& key, Lookup lookup)
{
    const Clock::time_point asked = Clock::now();
    quint64 generation = 0;
    {
        const std::lock_guard<std::mutex> guard(m_cacheLock);
        const auto found = cache.constFind(key);
        // A cached answer returns without going to the connection thread.
        if (found != cache.cend())
            return *found;
        generation = m_cacheGeneration;
    }
    // The look-up runs outside the cache lock, on the connection thread.
    const std::optional<Value> value = InConnectionThread([&] { return lookup(asked); });
    // A hook, when one is set, runs between the look-up and the store.
    if (s_beforeLookupKept)
        s_beforeLookupKept();
    // Failures are never cached, but not-found answers (-1 or empty) are.
    if (!value)
        return value;
    // An update or a new connection since the read: the answer belongs to the state before.
    const std::lock_guard<std::mutex> guard(m_cacheLock);
    // Example: an update between the read and this point raises the generation, so the answer is
    // returned but not kept.
    if (generation == m_cacheGeneration)
        cache.insert(key, *value);
    return value;
}

std::optional<std::int32_t> CCoreDatabase::LookupDeviceTypeDbId(std::int32_t deviceDbId)
{
    // The first key field (1 to 5) keeps the look-ups that share a cache apart.
    return Cached(m_integerCache, {1, deviceDbId, {}}, [&](Clock::time_point asked) {
        return IntegerOf(AskFirstRow(kDeviceTypeQuery, {deviceDbId}, asked));
    });
}

std::optional<std::int32_t> CCoreDatabase::LookupConeSizeDbId(std::int32_t floatDbId)
{
    return Cached(m_integerCache, {2, floatDbId, {}},
                  [&](Clock::time_point asked) { return IntegerOf(AskFirstRow(kConeSizeQuery, {floatDbId}, asked)); });
}

std::optional<QString> CCoreDatabase::LookupFloatDescription(std::int32_t floatDbId, const QString& language)
{
    // The key and the bound value both use upper case, so "de" and "DE" share one cache entry.
    const QString upper = language.toUpper();
    return Cached(m_textCache, {3, floatDbId, upper}, [&](Clock::time_point asked) {
        return TextOf(AskFirstRow(DescriptionByIdQuery(kFloatTables), {floatDbId, upper}, asked));
    });
}

std::optional<QString> CCoreDatabase::LookupFloatMaterialDescription(std::int32_t floatMaterialDbId,
                                                                     const QString& language)
{
    const QString upper = language.toUpper();
    return Cached(m_textCache, {4, floatMaterialDbId, upper}, [&](Clock::time_point asked) {
        return TextOf(AskFirstRow(DescriptionByIdQuery(kFloatMaterialTables), {floatMaterialDbId, upper}, asked));
    });
}

std::optional<QString> CCoreDatabase::LookupConeDescription(std::int32_t coneDbId, const QString& language)
{
    const QString upper = language.toUpper();
    return Cached(m_textCache, {5, coneDbId, upper}, [&](Clock::time_point asked) {
        return TextOf(AskFirstRow(DescriptionByIdQuery(kConeTables), {coneDbId, upper}, asked));
    });
}

CCoreDatabase& GetCoreDatabase()
{
    // One database per process, built on the first call.
    static CCoreDatabase database;
    return database;
}
