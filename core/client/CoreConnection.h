#pragma once
// A program's one core object for its whole run, as the calibration and the selection
// program keep it. Connect creates it (when the core is not registered, it registers the
// core from the program folder and tries once more), reads the core's version, loads the
// core's device tables and reads their version. Before each run FollowDatabase brings the
// core's tables to the device database the program reads and reads their version again, so
// that the revision of a run is the one of the tables it was calculated with. Disconnect lets
// the object go and removes a registration this program made.

#include <QString>
#include <memory>

#include "HResult.h"

class IOstrel32_CoreBase;
class IOstrel32_CoreCreator;

class CCoreConnection
{
public:
    explicit CCoreConnection(IOstrel32_CoreCreator& creator);
    ~CCoreConnection();
    CCoreConnection(const CCoreConnection&) = delete;
    CCoreConnection& operator=(const CCoreConnection&) = delete;

    // False when no object could be created even after the registration: the program
    // tells its user in its own words and goes on without a core.
    bool Connect(const QString& programFolder);
    void Disconnect();

    // nullptr before the connection and when it failed.
    IOstrel32_CoreBase* Core() const { return m_core.get(); }
    bool HasRegisteredCore() const { return m_registered; }
    // "0.0.0.0" until read, "?" when reading failed.
    const QString& CoreVersionText() const { return m_coreVersion; }
    // The revision of the core's device tables as last read.
    const QString& DbVersionText() const { return m_dbVersion; }

    // Before a run. programDatabaseReopened: the program's own device database was opened
    // anew, its file having been replaced; the core then reloads its tables (it asks the same
    // question of its connection and opens the installed file as well), and so it does at
    // every later call until a reload succeeds. Then the revision is read again. The reload's
    // failure (another client calculating or updating, a database the core cannot load) means
    // the core's tables are not those of the program's database: no run may go on.
    HRESULT FollowDatabase(bool programDatabaseReopened);

    // The four-part version of the core's answer "OSR(exe) 1.2.3.4; ".
    static QString TrimVersion(const QString& answer);

private:
    IOstrel32_CoreCreator& m_creator;
    std::unique_ptr<IOstrel32_CoreBase> m_core;
    QString m_programFolder;
    bool m_registered = false;
    bool m_reloadPending = false;
    QString m_coreVersion = QStringLiteral("0.0.0.0");
    QString m_dbVersion = QStringLiteral("0.0.0.0");
};
