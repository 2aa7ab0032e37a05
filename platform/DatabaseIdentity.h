#pragma once
// Which database a long-kept read-only connection reached when it was opened, to tell later
// whether the name it was opened by still leads there. An update program installs a new
// database file by a rename beside running programs, an administrator points the data link
// elsewhere, a server restarts: a connection opened before still reads what it had. The core
// and the programs beside it ask this one question before they read, and open the database
// again when the answer is no.

#include <QString>
#include <optional>
#include <sys/types.h>

class CDatabaseConnection;

class CDatabaseIdentity
{
public:
    // Before the open: the data link file the open order reads first; empty for a database
    // opened by a connection string of its own.
    void BeforeOpen(const QString& dataLinkPath);
    // After a successful open: the file an SQLite connection holds.
    void Opened(const CDatabaseConnection& connection);
    void Clear();

    // Whether the open connection still reaches the database its name leads to now: the data
    // link file (dataLinkPath as it is now; empty: none asked) holds the same connection
    // string as at the open, or is still missing; the file at the connection's path is the
    // file opened (device and inode); a server's session still answers. False when closed.
    bool IsStillTheOneOpened(const CDatabaseConnection& connection, const QString& dataLinkPath) const;

private:
    struct FileIdentity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> FileIdentityOf(const QString& path);
    // The file at the path when a descriptor of this process holds that very file; none else.
    static std::optional<FileIdentity> HeldFileIdentity(const QString& path);
    // The connection string of the data link file now; empty when there is none.
    static QString DataLinkText(const QString& dataLinkPath);

    QString m_dataLinkText;
    std::optional<FileIdentity> m_file;
};
