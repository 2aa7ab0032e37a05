#pragma once
// The read-only connection to the device database (device types, cones, floats,
// indicators, electric output signals and their texts) with two look-ups of its own: the
// language text of an entry and whether an output signal accepts a unit. One object per
// program, g_osrDb; plug-ins receive a pointer to it. It opens as every installed database
// does (InstalledDatabase.h), with the file "OSR32DB.mdb", and follows the file installed now
// when asked before a run.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

#include "HResult.h"
#include "InstalledDatabase.h"

// A device's standard data: its float's diameter, mass and density and its alpha-Ru table,
// which the core calculates with for an order that uses the standard data.
struct StandardDeviceData
{
    QString AlphaRuTable;
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    double FloatDensity = 0.0;
};

// The currents of an electric output signal at no flow and at full scale, in mA.
struct OutputCurrents
{
    double Min = 0.0;
    double Max = 0.0;
};

// What a run reads of the device database beside the core's tables, from one state of it: the
// revision that names that state, what the tables the core loads hold
// (DeviceDatabaseSettings::Content, when asked), the standard data of the run's device and the
// currents of its output signal (none where the database has no such row).
struct DeviceDatabaseState
{
    QString Revision = QStringLiteral("?");
    QString Content;
    std::optional<StandardDeviceData> Standard;
    std::optional<OutputCurrents> Currents;
};

class CDeviceDatabase
{
public:
    CDeviceDatabase() = default;
    virtual ~CDeviceDatabase();
    CDeviceDatabase(const CDeviceDatabase&) = delete;
    CDeviceDatabase& operator=(const CDeviceDatabase&) = delete;

    // Negative on failure (closed again).
    HRESULT Open();
    void Close();
    bool IsOpen() const { return m_database.IsOpen(); }
    // The connection every device-database statement runs on (invalid while closed).
    QSqlDatabase GetSession() const { return m_database.Session(); }
    // Opened anew when the file at its name is no longer the one opened; true then.
    bool FollowInstalledFile() { return m_database.FollowInstalledFile(); }
    // Reached through the data link file on a server; closed until the next use (one that
    // has waited for that server already).
    bool ReachesAServerThroughTheDataLink() const { return m_database.ReachesAServerThroughTheDataLink(); }
    void LetGo() { m_database.LetGo(); }
    bool FoundSilentInThisUse() const { return m_database.FoundSilentInThisUse(); }

    // The text of record id of table (an "OSR_..." table) in languageTable (its "Mas_..."
    // table) for a language code ("de" or "DE"). Empty when the record has no text; "?" when
    // the statement fails or a table is not in the database (logged).
    QString GetTranslation(const QString& table, const QString& languageTable, int id,
                           const QString& languageCode) const;
    // Whether the electric output signal accepts the unit id of a quantity kind (1 to 6).
    // False for an unknown kind or output signal or a failed statement; with showErrors a
    // message box tells the user.
    bool IsUnitAllowed(int outputSignalId, int kind, int unitId, bool showErrors) const;
    // The same answer for a check that must not take a failed read for a refusal: none when
    // the statements could not be read.
    std::optional<bool> UnitAllowed(int outputSignalId, int kind, int unitId) const;

    // One read of a reader that follows the database before each read, asked once more on a
    // connection opened anew when the one it had was lost (CInstalledDatabase::Read).
    bool Read(const std::function<bool(const QSqlDatabase&)>& read) const { return m_database.Read(read); }

    // The device data with their float's data, one row per device; callers add conditions,
    // each as " AND (...)" with bound values.
    static const QString& DeviceDataCommandText();
    // The alpha-Ru table column alone of the same rows, in the same order.
    static const QString& AlphaRuTableCommandText();
    // The standard data of the device row deviceDataId; false when there is none or the
    // statement fails (logged).
    bool GetStandardData(int deviceDataId, StandardDeviceData* data) const;
    // The currents of the output signal; false when there is none or the statement fails
    // (logged).
    bool GetOutputCurrents(int outputSignalId, OutputCurrents* currents) const;
    // The newest revision (DeviceDatabaseSettings::Revision); "?" while closed.
    QString Revision() const;
    // The revision, with withContent what the core's tables hold, the device's standard data and
    // the signal's currents (none asked for a device or an output signal of 0 or below) in one
    // transaction, so that they are of one state even on a server changed meanwhile; read again
    // once on a connection opened anew when the one it had was lost (Read). False when the
    // database is closed, the transaction cannot start or a statement fails.
    bool ReadState(int deviceDataId, int outputSignalId, DeviceDatabaseState* state, bool withContent = false) const;

    // The executable's folder without a trailing "debug" or "release" folder; ends in "/".
    static QString ProgramFolder();
    // The data link file both databases try first.
    static QString DataLinkPath();

private:
    // The answer of IsUnitAllowed: S_OK, S_FALSE for an unknown kind or output signal (no), or
    // the failure code of a read that failed.
    HRESULT ReadUnitAllowed(int outputSignalId, int kind, int unitId, bool* allowed) const;

    // A read reopens the connection that no longer reaches the database named now.
    mutable CInstalledDatabase m_database;
};

extern CDeviceDatabase g_osrDb;
