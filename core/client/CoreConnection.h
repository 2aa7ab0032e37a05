#pragma once
// A program's one core object for its whole run, as the calibration and the selection
// program keep it. Connect creates it (when the core is not registered, it registers the
// core from the program folder and tries once more), reads the core's version, loads the
// core's device tables and reads their version. Before each run FollowDatabase brings the
// core's tables to the state of the device database the program reads, known by its revision
// and by what its tables hold, so that a run's figures and revision are of that one state.
// Disconnect lets the object go and removes a registration this program made.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "HResult.h"

class IOstrel32_CoreBase;
class IOstrel32_CoreCreator;

// One state of the device database as a program read it: the revision it states, and a
// fingerprint of what the tables the core loads hold (DeviceDatabaseSettings::Content; empty
// where it could not be read: then the revision alone names the state). A database changed
// without a new revision keeps the one and changes the other.
struct DatabaseStateName
{
    QString Revision;
    QString Content;
};

class CCoreConnection
{
public:
    explicit CCoreConnection(IOstrel32_CoreCreator& creator);
    ~CCoreConnection();
    CCoreConnection(const CCoreConnection&) = delete;
    CCoreConnection& operator=(const CCoreConnection&) = delete;

    // False when no object could be created even after the registration: the program
    // tells its user in its own words and goes on without a core. A core that runs and
    // refuses the object is not registered again (that would stop it for every client);
    // RefusalReason then holds its reason.
    bool Connect(const QString& programFolder);
    const QString& RefusalReason() const { return m_refusalReason; }
    // The program's text of a failed Connect, with the core's reason after it when it refused.
    QString FailureText(const QString& programText) const;
    void Disconnect();

    // nullptr before the connection and when it failed.
    IOstrel32_CoreBase* Core() const { return m_core.get(); }
    bool HasRegisteredCore() const { return m_registered; }
    // "0.0.0.0" until read, "?" when reading failed.
    const QString& CoreVersionText() const { return m_coreVersion; }
    // The revision of the core's device tables as last read.
    const QString& DbVersionText() const { return m_dbVersion; }

    // Before a run. programState brings the program's own device database to the one installed
    // now, reads what the run takes of it and answers the state it read with that (none when it
    // could not read). The core names the state of the tables it holds, whichever client had
    // it load them: their revision and the fingerprint it read while it loaded them (none after
    // a load that failed), and whether it holds any. When that is not the state the program read, the core reloads them (it
    // opens the database named now as well) and is asked again. Two updates within one run can
    // leave the two on different states: then the program reads again, a few times at most.
    // Fails when the core refuses the reload (another client calculating or updating, a
    // database it cannot load), when the program could not read, or when the two stay on
    // different states: no run may go on.
    HRESULT FollowDatabase(const std::function<std::optional<DatabaseStateName>()>& programState);
    // After a run's calculations: whether the core still names the state the last FollowDatabase
    // found it holding (asked again: another client may have had it reload meanwhile). A run
    // whose core no longer does was calculated, in part or whole, with other tables.
    bool StillHoldsTheStateFollowed();
    // Runs each time FollowDatabase has found the core holding the program's state, before it
    // answers (tests put another client's reload there).
    static void SetAfterFollowForTesting(std::function<void()> hook);

    // The four-part version of the core's answer "OSR(exe) 1.2.3.4; ".
    static QString TrimVersion(const QString& answer);

private:
    IOstrel32_CoreCreator& m_creator;
    std::unique_ptr<IOstrel32_CoreBase> m_core;
    QString m_programFolder;
    bool m_registered = false;
    QString m_refusalReason;
    // Reads the revision of the core's tables into m_dbVersion; false when that failed.
    bool ReadDbVersion();
    // Whether the core says its tables were loaded from the state the program read: of its
    // revision and, where the program has one, of its fingerprint.
    bool CoreHasLoaded(const DatabaseStateName& state);
    // Whether the core has its device tables loaded.
    bool HasTables() const;

    // The state the last FollowDatabase found the core holding; none before one went through.
    std::optional<DatabaseStateName> m_followed;

    QString m_coreVersion = QStringLiteral("0.0.0.0");
    QString m_dbVersion = QStringLiteral("0.0.0.0");
};
