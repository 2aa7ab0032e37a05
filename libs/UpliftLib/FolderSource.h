#pragma once
// A folder of the file system as an update source. The folder is opened once for a run, and
// each file is opened from the folder's descriptor one name at a time without following a
// link: the file that is read is the one its name leads to inside the folder, whatever another
// writer of the folder swaps in. It also tells whether a user other than root and the user
// running the update may change an opened file, or choose through a link on the configured
// path which folder it comes from, which then proves nothing about its origin.

#include <QString>

class CFolderSource
{
public:
    explicit CFolderSource(QString folder);
    ~CFolderSource();
    CFolderSource(const CFolderSource&) = delete;
    CFolderSource& operator=(const CFolderSource&) = delete;

    enum class Failure {
        None,
        Outside,    // the name is absolute or leads up
        Link,       // the name passes through a link
        HardLink,   // a file with further names, in a folder others may change or write (sticky too)
        NotRegular, // a folder, a FIFO, a device or a socket
        Unreadable, // errno in error
    };
    struct File
    {
        int fd = -1; // open for reading, blocking; the caller closes it
        Failure failure = Failure::None;
        int error = 0;
        // Why a user other than root and the running user may change the file, or nothing.
        QString exposure;
    };

    // Opens the file that the name (parts separated by "/" or "\") gives inside the folder.
    File Open(const QString& name);
    // The path the name stands for inside the folder the configured path leads to, for messages.
    QString PathOf(const QString& name);

private:
    // Opens the folder once for the run; false when it cannot be opened (errno says why).
    bool OpenFolder();

    QString m_folder;
    int m_fd = -1;
    // Why a user other than root and the running user may choose where the configured path
    // leads, through a link on it, or nothing.
    QString m_pathExposure;
};
