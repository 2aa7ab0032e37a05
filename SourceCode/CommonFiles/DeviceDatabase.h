#pragma once
// The read-only connection to the device database (device types, cones, floats,
// indicators, electric output signals and their texts) with two look-ups of its own: the
// language text of an entry and whether an output signal accepts a unit. One object per
// program, g_osrDb; plug-ins receive a pointer to it.
//
// Open order: the data link file "OSR32DB.udl" (in the folder of the machine-wide
// registry value "Path" of the core's key when set, else in the program folder), else
// the file "OSR32DB.mdb" of the program folder read-only, then once more with the
// share-deny mode. A missing file is an open failure, never a new empty database.

#include <QSqlDatabase>
#include <QString>

#include "DatabaseConnection.h"
#include "HResult.h"

// A device's standard data: its float's diameter, mass and density and its alpha-Ru table,
// which the core calculates with for an order that uses the standard data.
struct StandardDeviceData
{
    QString AlphaRuTable;
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    double FloatDensity = 0.0;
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
    bool IsOpen() const { return m_connection.IsOpen(); }
    // The connection every device-database statement runs on (invalid while closed).
    QSqlDatabase GetSession() const { return m_connection.Database(); }

    // The text of record id of table (an "OSR_..." table) in languageTable (its "Mas_..."
    // table) for a language code ("de" or "DE"). Empty when the record has no text; "?" when
    // the statement fails or a table is not in the database (logged).
    QString GetTranslation(const QString& table, const QString& languageTable, int id,
                           const QString& languageCode) const;
    // Whether the electric output signal accepts the unit id of a quantity kind (1 to 6).
    // False for an unknown kind or output signal or a failed statement; with showErrors a
    // message box tells the user.
    bool IsUnitAllowed(int outputSignalId, int kind, int unitId, bool showErrors) const;

    // The device data with their float's data, one row per device; callers add conditions,
    // each as " AND (...)" with bound values.
    static const QString& DeviceDataCommandText();
    // The alpha-Ru table column alone of the same rows, in the same order.
    static const QString& AlphaRuTableCommandText();
    // The standard data of the device row deviceDataId; false when there is none or the
    // statement fails (logged).
    bool GetStandardData(int deviceDataId, StandardDeviceData* data) const;

    // The executable's folder without a trailing "debug" or "release" folder; ends in "/".
    static QString ProgramFolder();
    // The data link file both databases try first.
    static QString DataLinkPath();
    // The open order above for a database file of the program folder. The password is a
    // setting of the machine (the value of that name under the core's key) with the
    // delivered database's password as default; it only ever goes into the connection
    // string. A failure is logged and leaves the connection closed.
    static HRESULT OpenReadOnly(const QString& databaseFileName, const QString& passwordValueName,
                                const QString& defaultPassword, CDatabaseConnection& connection);

private:
    CDatabaseConnection m_connection;
};

extern CDeviceDatabase g_osrDb;
