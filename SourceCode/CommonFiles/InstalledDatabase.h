#pragma once
// A read-only database of the installation that a program keeps open for its whole run and
// that follows the file installed now. Open order: the data link file "OSR32DB.udl" (in the
// folder of the machine-wide registry value "Path" of the core's key when set, else in the
// program folder), else the database file of the program folder read-only, then once more
// with the share-deny mode. A database no data link names (the selection program's own) tries
// a connection string of the caller's first, if any, then its file. A missing file is an open
// failure, never a new empty database.
//
// An update program installs a new database file by a rename while the programs run, and a
// server restarts. Before each use (a run, a dialog's calculation, a page's lists) a reader
// asks FollowInstalledFile, and every read of the readers goes through Read: the connection
// is opened anew when the name no longer leads to the database opened or its session is lost.
// A server that does not answer is waited for once a use, within the link's time: a use that
// reads and follows several times (a run, a dialog's calculation) holds a Use while it lasts.

#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "DatabaseConnection.h"
#include "DatabaseOrigin.h"
#include "HResult.h"

class CInstalledDatabase
{
public:
    // The database file of the program folder; its password is a setting of the machine
    // (passwordValueName under the core's key) with the delivered database's password as
    // default, and only ever goes into the connection string. Negative on failure (logged,
    // closed again).
    HRESULT Open(const QString& fileName, const QString& passwordValueName, const QString& defaultPassword);
    // The same for a database the data link file does not name: connectionString (read-only)
    // when it is given and opens, else the file.
    HRESULT OpenWithoutDataLink(const QString& connectionString, const QString& fileName,
                                const QString& passwordValueName, const QString& defaultPassword);
    // Closed, and no longer followed.
    void Close();
    bool IsOpen() const { return m_connection.IsOpen(); }
    // Invalid while closed.
    QSqlDatabase Session() const { return m_connection.Database(); }

    // One use of the databases, on the thread that makes it: a database found silent while it
    // lives is neither read nor opened anew before it ends, whichever read or follow comes next.
    // Uses nest; the outermost counts. Without one, each follow begins a use.
    class Use
    {
    public:
        Use();
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
    };

    // Whether it was opened through the data link file to a server (not the file beside the
    // program).
    bool ReachesAServerThroughTheDataLink() const;
    // The connection closed while it stays followed: the next use opens it anew.
    void LetGo();
    // Closed since its server was found silent in the Use that lasts now.
    bool FoundSilentInThisUse() const;
    // Whether the connection still reaches the database the data link or the file name leads
    // to now.
    bool IsStillTheOneOpened() const;
    // Once opened by Open, and until Close: when the name now leads to another database (a
    // file replaced, moved or deleted, another data link, a lost server session), the
    // database is opened anew; true then, also when that open failed (closed until the next
    // call tries again). beforeClosing lets go of what still runs on the connection.
    bool FollowInstalledFile(const std::function<void()>& beforeClosing = {});
    // One read of a reader that follows the database before each read: the database named
    // now, then read on its session (false: the read failed). A read that fails on a
    // connection that no longer reaches the database (a server restarted meanwhile) is asked
    // once more on a connection opened anew. A server that let a bound pass (silent) is not
    // waited for again by the reads of the same use: they fail at once until the next follow.
    // reopened, when given, is set when the database was opened anew on the way.
    bool Read(const std::function<bool(const QSqlDatabase&)>& read, bool* reopened = nullptr);

private:
    HRESULT OpenAsNamedNow();
    // The data link file that names the database now; empty for one no data link names.
    QString DataLinkPathNow() const;

    QString m_fileName;
    QString m_passwordValueName;
    QString m_defaultPassword;
    bool m_throughDataLink = true;
    QString m_connectionString;
    bool m_followed = false;
    // Closed after its server let a bound pass: reads fail at once until the next follow.
    bool m_silent = false;
    // The Use it was found silent in (0: none); a follow within that use leaves it closed.
    unsigned m_silentInUse = 0;
    void FoundSilent();
    CDatabaseConnection m_connection;
    CDatabaseOrigin m_origin;
};

// The program's device database (g_osrDb) and substance database (g_substanceDb) follow the
// files installed now. Whether the core's tables are of the same state is asked of the
// revisions and of what the tables hold (CCoreConnection::FollowDatabase): a server changed in
// place is never opened anew.
void FollowInstalledDatabases();
