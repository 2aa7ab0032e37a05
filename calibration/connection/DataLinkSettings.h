#pragma once
// The connection of a data link file in the fields the connection dialog edits: the engine,
// where the database is, and the login. Keys the fields do not cover stay as they were read;
// keys of the fields that do not belong to the chosen engine are dropped, so no password of
// an earlier server stays behind. The password is never logged.

#include <QString>

#include "ConnectionString.h"
#include "DataLink.h"
#include "HResult.h"

class CDataLinkSettings
{
public:
    // Unknown: a provider this program cannot open; it is kept with "Data Source" and the login.
    DataLinkEngine Engine = DataLinkEngine::Sqlite;
    // SQLite: the database file; a relative name counts from the data link file's folder.
    QString File;
    // PostgreSQL: server, port (empty: the server's default) and database.
    QString Host;
    QString Port;
    QString Database;
    // ODBC: the data source name, or the ODBC connection string when the file gave one.
    QString DataSource;
    // The login of the server engines.
    QString User;
    QString Password;

    // A new connection: a SQLite file named after the connection, beside the data link file.
    static CDataLinkSettings Defaults(const QString& dataLinkPath);

    // Reads a data link file: S_OK; the defaults and S_FALSE for a missing or empty file;
    // what could be read and the failure code when it cannot be read or holds no valid string.
    HRESULT Load(const QString& dataLinkPath);
    // Writes the file, readable and writable by its owner only; false when that failed.
    bool Save(const QString& dataLinkPath) const;

    // false when the text is no valid connection string; the pairs before the fault are taken.
    bool FromConnectionString(const QString& text);
    QString ToConnectionString() const;

    // 0 when the fields name a connection; else the text id of what is missing or wrong.
    unsigned Check() const;

    // The provider written: the one read while the engine stays, else the engine's own.
    QString Provider() const;

    // The SQLite file as a path, and a chosen path as the name to keep (relative when it
    // lies in the data link file's folder).
    QString AbsoluteFile(const QString& dataLinkPath) const;
    static QString FileNameFor(const QString& chosenPath, const QString& dataLinkPath);

private:
    CConnectionString m_read;
    DataLinkEngine m_readEngine = DataLinkEngine::Sqlite;
    // The ODBC source came from "Extended Properties" and goes back there.
    bool m_odbcFromExtendedProperties = false;
};
