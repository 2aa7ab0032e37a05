#pragma once
// What a connection was opened on, kept to tell later whether it still reaches the database
// named now: the one rule of every reader that follows a database an update installs or a
// server that restarts. Still the one opened means: the connection is open, the data link file
// it came through (if any) holds the same text, an SQLite file at its path is the very file
// the connection holds (device and inode), and a server's session still answers. A reader
// told no opens the database anew the way it opened it, once per use; a failed open fails
// that use and the next one tries again.

#include <QString>
#include <optional>
#include <sys/types.h>

#include "DatabaseConnection.h"
#include "HResult.h"

class CDatabaseOrigin
{
public:
    // Before an open through the data link file at the path (empty: none): its text now.
    void BeforeOpen(const QString& dataLinkPath);
    // After a successful open: the file an SQLite connection holds.
    void Opened(const CDatabaseConnection& connection);
    void Forget();
    // Whether the last open went through a data link file that could be read to a server (not
    // to an SQLite file).
    bool ThroughDataLinkToAServer() const { return SUCCEEDED(m_dataLink.read) && !m_file; }

    // Whether the connection still reaches the database named now; dataLinkPath is the data
    // link file that names it now (empty when it was not opened through one).
    bool StillReaches(const CDatabaseConnection& connection, const QString& dataLinkPath) const;
    // The same, telling a connection lost or a database named otherwise (open anew) from a
    // server whose session did not answer within the link's time (Silent): that use has
    // waited for it once, and a new connection would wait again. StillReaches probes a server
    // for a shorter time, which leaves an open after it its own time within a client's wait.
    enum class Reach { Reaches, Lost, Silent };
    Reach Check(const CDatabaseConnection& connection, const QString& dataLinkPath) const;

private:
    Reach Probe(const CDatabaseConnection& connection, const QString& dataLinkPath, int boundMilliseconds) const;

    // What the data link file says now: how the read went and the connection string.
    struct DataLinkState
    {
        HRESULT read = STG_E_FILENOTFOUND;
        QString text;
        bool operator==(const DataLinkState&) const = default;
    };
    static DataLinkState DataLinkStateOf(const QString& dataLinkPath);

    // Device and inode of a database file.
    struct FileIdentity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> FileIdentityOf(const QString& path);
    // The file at the path when a descriptor of this process holds that very file; none else.
    static std::optional<FileIdentity> HeldFileIdentity(const QString& path);

    DataLinkState m_dataLink;
    // The file an SQLite connection opened; none for a server.
    std::optional<FileIdentity> m_file;
};
