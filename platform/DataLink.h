#pragma once
// Data link files (".udl") and the databases their connection strings name, opened through
// Qt SQL. Providers:
//   "SQLite" (also when no provider is given): "Data Source" is the database file;
//   "Microsoft.Jet.OLEDB.4.0": the file named by "Data Source" is opened as an SQLite
//     database under exactly that name (no other name is tried); the Jet password and
//     "Persist Security Info" are accepted and not used;
//   "PostgreSQL": "Data Source" host, "Port", "Initial Catalog" database, "User ID",
//     "Password", optional "Connect Timeout" in seconds (without a valid one the open gives
//     up after the default below, and never waits longer than the ceiling); each later call
//     on the connection is cut after as long (CSqlCallBound), and waits for a lock another
//     session holds half as long;
//   "MSDASQL" or "ODBC": "Extended Properties" (an ODBC connection string) or else
//     "Data Source" (a DSN), "User ID", "Password"; a "DRIVER" must be a name registered
//     with the system's driver manager (never a path), and "FILEDSN"/"SAVEFILE" are refused
//     (E_ACCESSDENIED).
// "Mode" decides read-only ("Read" without "Write"); callers can force read-only. A
// read-only SQLite open never creates a file. A data link or database file that is no regular
// file (a pipe, a device) is refused with E_ACCESSDENIED: reading it could wait for good; so
// is a data link file larger than 64 KiB. Relative file names count from the data link
// file's folder. Connection strings hold passwords: never log or show them.

#include <QSqlError>
#include <QString>

#include "DatabaseConnection.h"
#include "HResult.h"

// The provider named is unknown, or the Qt driver it needs is not installed.
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);

struct DataLinkOptions
{
    bool readOnly = false;          // read-only whatever "Mode" says
    bool createMissingFile = false; // SQLite, not read-only: a missing file becomes a new database
    QString baseFolder;             // where relative file names start (empty: the working folder)
};

// The database engines the providers stand for.
enum class DataLinkEngine { Unknown, Sqlite, PostgreSql, Odbc };

class CDataLink
{
public:
    // How long an open waits for a server whose link names no "Connect Timeout": below the
    // time a client of the core waits for its answer.
    static constexpr int kDefaultConnectTimeoutSeconds = 15;
    // The longest a link may ask for: a call to the core opens a connection after a probe of
    // the one before (CDatabaseOrigin), and both together stay below the client's wait.
    static constexpr int kMaxConnectTimeoutSeconds = 18;
    // Another default, for tests (0 or less: the one above).
    static void SetDefaultConnectTimeout(int seconds);
    // The seconds a "Connect Timeout" value stands for: the default when it is no number
    // above 0, at most the ceiling.
    static int ConnectTimeoutSeconds(const QString& value);

    // The engine of a "Provider" value (an empty one is SQLite).
    static DataLinkEngine EngineOfProvider(const QString& provider);

    // The connection string of a data link file: UTF-16 with byte-order mark as Windows
    // writes it, or 8-bit text (UTF-8, else Windows-1252). The "[oledb]" header, comment
    // lines (";") and blank lines are skipped; the first other line is the string.
    // STG_E_FILENOTFOUND when the file is missing, E_ACCESSDENIED when it cannot be read or is no
    // regular file, E_FAIL when it holds no string.
    static HRESULT ReadFile(const QString& path, QString* connectionString);
    // Writes a data link file the way Windows does (UTF-16LE with byte-order mark), readable
    // by its owner only since the string may hold a password.
    static bool WriteFile(const QString& path, const QString& connectionString);

    // Opens the database a data link file names.
    static HRESULT OpenFile(const QString& dataLinkPath, CDatabaseConnection& connection, DataLinkOptions options = {});
    // Opens the database a connection string names. connection is closed first; it holds
    // the open connection only on success.
    static HRESULT Open(const QString& connectionString, CDatabaseConnection& connection,
                        const DataLinkOptions& options = {});

    // The open order of the read-only databases: the data link file; when there is none the
    // Jet connection string to jetDatabasePath with "Mode=Read;"; then once more with
    // "Mode=Read|Share Deny Read|Share Deny Write;". Returns the last attempt's code.
    static HRESULT OpenReadOnlyWithJetFallback(const QString& dataLinkPath, const QString& jetDatabasePath,
                                               const QString& password, CDatabaseConnection& connection);
    // The two Jet connection strings of that order alone, for a database without a data link
    // file of its own.
    static HRESULT OpenJetReadOnly(const QString& jetDatabasePath, const QString& password,
                                   CDatabaseConnection& connection);
    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Mode=<mode>;Persist Security Info=False;
    // Jet OLEDB:Database Password=<password>;"
    static QString JetConnectionString(const QString& databasePath, const QString& mode, const QString& password);

    // The code an OLE DB provider reports for a Qt SQL error: a missing table
    // DB_E_NOTABLE, an unknown column DB_E_PARAMNOTOPTIONAL, a syntax error
    // DB_E_ERRORSINCOMMAND, a file that is no database STG_E_INVALIDHEADER, a failed
    // login DB_SEC_E_AUTH_FAILED, anything else E_FAIL.
    static HRESULT HResultFromSqlError(const QSqlError& error);
};
