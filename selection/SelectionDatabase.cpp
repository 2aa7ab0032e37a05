/*
 * Reads the selection database through two types. CDeviceFamiliesAccessor runs the family
 * statement with bound values and keeps statement, session and values so MoveFirst can run it
 * again. It copies each fetched row into its public record. CSelectionDatabase owns the
 * installed-database connection and one such accessor; it checks both tables before opening the
 * rowset and always closes the rowset before the connection. LookupMessage and
 * GetFloatMaterialName run one bound query each and fall back to a resource text or "?". A post
 * routine closes the global g_dnmDb when the application object goes away.
 */
#include "SelectionDatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>
#include <algorithm>

#include "DataLink.h"
#include "DeviceDatabase.h"
#include "DeviceDatabaseSettings.h"
#include "ResourceStrings.h"
#include "SelectionStringIds.h"
#include "SqlHelpers.h"
#include "TextCodec.h"
#include "TraceLog.h"

CSelectionDatabase g_dnmDb;

namespace {

// Far beyond any message text and any family picture.
constexpr qsizetype kMaxMessageLength = 64 * 1024;
// 16 MiB, that is 16,777,216 bytes; a larger picture is dropped, and the family then shows the
// blank picture.
constexpr qsizetype kMaxPictureBytes = 16 * 1024 * 1024;

// DatabasePath joins this name to the program folder as plain text, adding no separator.
const QString kDatabaseFileName = QStringLiteral("Dunmere.mdb");
const QString kPasswordValue = QStringLiteral("SelectionDatabasePassword");
const QString kDeliveredPassword = QStringLiteral("pmd%torvanel");

// The tabs and spaces are only SQL whitespace. OpenFamily appends " WHERE Id=?", so the text must
// end at the table name.
const QString kFamiliesCommand = QStringLiteral(
    " \tSELECT \t\tId, \t\tVNumberMask, \t\tPicture, \t\tEL_output, \t\ten_name, \t\ten_desc, \t\tde_name, "
    "\t\tde_desc \t\tFROM DeviceFamilies");

// The two placeholders take the key, then the language, in that order.
const QString kMessageQuery = QStringLiteral(
    "SELECT [Messages].[Message] FROM [Messages] WHERE (([Messages].[Key]=?) AND ([Messages].[Language]=?))");

// "WHERE 1" lets every condition begin with AND. The placeholders take the upper-cased language,
// then the material key.
const QString kFloatMaterialQuery = QStringLiteral(
    "SELECT Mas_FloatMaterial.Description, OSR_FloatMaterial.OSR_ID \tFROM Mas_FloatMaterial, Mas_Language, "
    "OSR_FloatMaterial \tWHERE 1 \tAND Mas_FloatMaterial.ID=OSR_FloatMaterial.FK_Description \tAND "
    "Mas_Language.ID=OSR_FloatMaterial.FK_Language \tAND Mas_Language.Description=? \tAND "
    "[OSR_FloatMaterial].[OSR_ID]=?");

// Qt's connection list is gone by the time globals are destroyed: the program's global
// connection is closed while the application object goes away, whoever forgot to close it.
void CloseGlobalConnection()
{
    g_dnmDb.Close();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The family command

CDeviceFamiliesAccessor::CDeviceFamiliesAccessor() = default;

CDeviceFamiliesAccessor::~CDeviceFamiliesAccessor() = default;

QString CDeviceFamiliesAccessor::CommandText()
{
    return kFamiliesCommand;
}

HRESULT CDeviceFamiliesAccessor::Open(const QSqlDatabase& session)
{
    // Every family, with no values bound.
    return Run(session, CommandText(), {});
}

HRESULT CDeviceFamiliesAccessor::OpenFamily(const QSqlDatabase& session, int familyId)
{
    // For familyId 7, the statement ends in "FROM DeviceFamilies WHERE Id=?" with 7 bound.
    return Run(session, CommandText() + QStringLiteral(" WHERE Id=?"), {familyId});
}

HRESULT CDeviceFamiliesAccessor::Run(const QSqlDatabase& session, const QString& statement, const QVariantList& values)
{
    // Closing first means a failed run leaves the accessor closed with a cleared record, not
    // holding the previous rowset.
    Close();
    auto rowset = std::make_unique<QSqlQuery>(session);
    if (!ExecuteBound(*rowset, statement, values))
        return FailureOf(*rowset);
    // The statement, session and values are kept only after success. m_atStart marks a fresh
    // rowset that is still before its first row.
    m_session = session;
    m_statement = statement;
    m_values = values;
    m_rowset = std::move(rowset);
    m_atStart = true;
    return S_OK;
}

void CDeviceFamiliesAccessor::Close()
{
    m_rowset.reset();
    // Assigning a default QSqlDatabase drops the accessor's handle on the connection.
    m_session = QSqlDatabase();
    m_statement.clear();
    m_values.clear();
    ClearRecord();
}

bool CDeviceFamiliesAccessor::IsOpen() const
{
    return m_rowset != nullptr;
}

HRESULT CDeviceFamiliesAccessor::MoveFirst()
{
    // E_UNEXPECTED whenever the accessor was never opened or has been closed.
    if (!m_rowset)
        return E_UNEXPECTED;
    // Run then MoveFirst fetches directly; MoveFirst after any fetch runs the statement again.
    // Example: Open, MoveFirst, MoveNext, MoveFirst executes the query twice.
    if (!m_atStart) {
        // Forward-only rowsets cannot scroll back: the command runs again.
        auto rowset = std::make_unique<QSqlQuery>(m_session);
        if (!ExecuteBound(*rowset, m_statement, m_values)) {
            // On a failed re-run the old rowset stays in place, but the record is cleared.
            ClearRecord();
            return FailureOf(*rowset);
        }
        m_rowset = std::move(rowset);
    }
    m_atStart = false;
    return Fetch();
}

HRESULT CDeviceFamiliesAccessor::MoveNext()
{
    if (!m_rowset)
        return E_UNEXPECTED;
    // A later MoveFirst will run the statement again.
    m_atStart = false;
    return Fetch();
}

HRESULT CDeviceFamiliesAccessor::Fetch()
{
    QSqlQuery& row = *m_rowset;
    // next() is false both at the end and on an error, so lastError tells them apart.
    // DB_S_ENDOFROWSET is a success code, which is why loops compare with S_OK.
    if (!row.next()) {
        ClearRecord();
        return row.lastError().isValid() ? FailureOf(row) : DB_S_ENDOFROWSET;
    }
    // The column indexes follow the SELECT list order in kFamiliesCommand.
    Id = ColumnInt(row, 0);
    VNumberMask = ColumnText(row, 1, kNameWidth);
    Picture = row.value(2).toByteArray();
    // No family picture comes near that size; a larger one is not kept.
    if (Picture.size() > kMaxPictureBytes)
        Picture.clear();
    EL_output = static_cast<VARIANT_BOOL>(ColumnBoolean(row, 3));
    en_name = ColumnText(row, 4, kNameWidth);
    en_desc = ColumnText(row, 5, kDescriptionWidth);
    de_name = ColumnText(row, 6, kNameWidth);
    de_desc = ColumnText(row, 7, kDescriptionWidth);
    return S_OK;
}

void CDeviceFamiliesAccessor::ClearRecord()
{
    Id = 0;
    VNumberMask.clear();
    Picture.clear();
    EL_output = VARIANT_FALSE;
    en_name.clear();
    en_desc.clear();
    de_name.clear();
    de_desc.clear();
}

const QString& CDeviceFamiliesAccessor::Name(const QString& language) const
{
    // Only an exact "de" gives German; "DE" or "de-AT" gets the English text.
    return language == QLatin1String("de") ? de_name : en_name;
}

const QString& CDeviceFamiliesAccessor::Description(const QString& language) const
{
    return language == QLatin1String("de") ? de_desc : en_desc;
}

// ---------------------------------------------------------------------------------------
// The connection

CSelectionDatabase::~CSelectionDatabase()
{
    Close();
}

QString CSelectionDatabase::Password()
{
    return DeviceDatabaseSettings::Password(kPasswordValue, kDeliveredPassword);
}

QString CSelectionDatabase::DatabasePath()
{
    // Built from the program folder and the file name only; the database itself does not have to
    // be open.
    return CDeviceDatabase::ProgramFolder() + kDatabaseFileName;
}

HRESULT CSelectionDatabase::Open(const QString& initialisationText)
{
    // Reopening drops the old rowset and connection first.
    Close();
    HRESULT hr =
        m_database.OpenWithoutDataLink(initialisationText, kDatabaseFileName, kPasswordValue, kDeliveredPassword);
    // The rowset is opened only on a connection that opened. Any failure closes both, so IsOpen is
    // false afterwards.
    if (SUCCEEDED(hr))
        hr = OpenFamilies();
    if (FAILED(hr)) {
        OSR_ERROR("CSelectionDatabase::Open failed 0x%08X", static_cast<unsigned>(hr));
        Close();
        return hr;
    }
    if (this == &g_dnmDb) {
        // The static is initialised once, so the post routine is registered only on the first
        // successful open, however often g_dnmDb reopens.
        static const bool closedAtExit = (qAddPostRoutine(CloseGlobalConnection), true);
        (void)closedAtExit;
    }
    return hr;
}

HRESULT CSelectionDatabase::OpenFamilies()
{
    // Views in a crafted file could compute rows or pictures without end.
    HRESULT hr = S_OK;
    // Both tables are checked, and each missing one is logged, before giving up.
    for (const QString& table : {QStringLiteral("DeviceFamilies"), QStringLiteral("Messages")}) {
        if (FindStoredTable(GetSession(), table).isEmpty()) {
            OSR_ERROR("g_dnmDb table %s is missing or no table", ToCp1252(table).c_str());
            hr = DB_E_NOTABLE;
        }
    }
    if (FAILED(hr))
        return hr;
    // The rowset is opened but not moved; the first reader's MoveFirst fetches the first row.
    hr = m_families.Open(GetSession());
    if (FAILED(hr))
        OSR_ERROR("g_dnmDb OpenSql=%s result=0x%08X", ToCp1252(CDeviceFamiliesAccessor::CommandText()).c_str(),
                  static_cast<unsigned>(hr));
    return hr;
}

bool CSelectionDatabase::FollowInstalledFile()
{
    // The rowset goes before its connection does.
    if (!m_database.FollowInstalledFile([this] { m_families.Close(); }))
        return false;
    // A new file without its tables leaves the rowset closed: the family list says so, and the
    // next file installed is opened again.
    if (m_database.IsOpen())
        OpenFamilies();
    return true;
}

void CSelectionDatabase::Close()
{
    // The rowset goes before its connection does.
    m_families.Close();
    m_database.Close();
}

QString CSelectionDatabase::LookupMessage(const QString& key, const QString& language) const
{
    // Loaded up front so both failure paths return the same text.
    const QString noText = LoadResString(IDS_NO_STATUS_TEXT);
    const QVariantList values = {key, language};
    QSqlQuery query(GetSession());
    if (!ExecuteBound(query, kMessageQuery, values)) {
        OSR_ERROR("g_dnmDb OpenSql=%s result=0x%08X", BoundStatementText(kMessageQuery, values).c_str(),
                  static_cast<unsigned>(FailureOf(query)));
        return noText;
    }
    if (!query.next()) {
        OSR_ERROR("g_dnmDb query is empty %s", BoundStatementText(kMessageQuery, values).c_str());
        return noText;
    }
    // The value is truncated to the cap before unescaping, and finish() releases the result set
    // early.
    const QString stored = query.value(0).toString().left(kMaxMessageLength);
    query.finish();
    return UnescapeMessage(stored);
}

QString UnescapeMessage(const QString& stored)
{
    // One pass: an escape that an earlier replacement produced is not read again.
    QString message;
    message.reserve(std::min(stored.size(), kMaxMessageLength));
    for (qsizetype i = 0; i < stored.size() && message.size() < kMaxMessageLength; ++i) {
        const QChar c = stored[i];
        // Example: stored a, backslash, n, b becomes a, line feed, b. A backslash before any other
        // character, or a final backslash, is copied unchanged. Two backslashes then n give one
        // backslash, then a line feed.
        if (c == '\\' && i + 1 < stored.size()) {
            const QChar escaped = stored[i + 1];
            if (escaped == 'n' || escaped == 'r' || escaped == 't') {
                message += escaped == 'n' ? QChar('\n') : escaped == 'r' ? QChar('\r') : QChar('\t');
                ++i;
                continue;
            }
        }
        message += c;
    }
    return message;
}

QString GetFloatMaterialName(const CDeviceDatabase& deviceDatabase, int materialKey, const QString& language)
{
    // The device database spells its language codes in capitals.
    const QVariantList values = {language.toUpper(), materialKey};
    // "?" survives when the query fails or finds no row.
    QString name = QStringLiteral("?");
    deviceDatabase.Read([&](const QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!ExecuteBound(query, kFloatMaterialQuery, values)) {
            OSR_ERROR("g_osrDb OpenSql=%s result=0x%08X", BoundStatementText(kFloatMaterialQuery, values).c_str(),
                      static_cast<unsigned>(FailureOf(query)));
            // False only when the statement fails; an empty result still returns true after
            // logging.
            return false;
        }
        if (query.next())
            name = query.value(0).toString();
        else
            OSR_ERROR("g_osrDb is empty %s", BoundStatementText(kFloatMaterialQuery, values).c_str());
        return true;
    });
    return name;
}

std::string BoundStatementText(const QString& statement, const QVariantList& values)
{
    // Example: values "AB" and 3 append " ['AB', '3']" to the statement.
    QStringList shown;
    for (const QVariant& value : values)
        shown.append(QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    return ToCp1252(statement + QStringLiteral(" [") + shown.join(QStringLiteral(", ")) + QLatin1Char(']'));
}
