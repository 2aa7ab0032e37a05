#pragma once
// Where the read-only device and substance databases are found, and their passwords: the
// core's machine-wide installation key, shared by the core and every program that reads
// these databases. And what says which state of the device database a reader has: its
// newest revision and what its tables hold.

#include <QSqlDatabase>
#include <QString>

namespace DeviceDatabaseSettings {

// HKEY_LOCAL_MACHINE key of the core's installation ("Path" names the core's folder).
QString CoreKey();
// "OSR32DB.udl" in the core's folder when "Path" is set, else in the given program folder.
QString DataLinkPath(const QString& programFolder);
// A database password: the machine-wide setting of that name under the core's key, or the
// delivered database's password. Never log or show it.
QString Password(const QString& valueName, const QString& deliveredPassword);

// The device database's password setting and its delivered value.
inline const QString kDevicePasswordValue = QStringLiteral("DatabasePassword");
inline const QString kDeliveredDevicePassword = QStringLiteral("mtx46%galbreno");

// The newest revision of a device database, read on the connection (within the transaction
// that reads its tables, where one runs): at most 15 characters, "?" when the statement fails
// or finds none. The core and the programs read it alike, so equal texts name one state.
QString Revision(const QSqlDatabase& database);

// What the tables the core calculates with hold, as a digest of every row and column it loads
// (floats and their temperature-correction flags, the materials' correction types, devices
// with their V-number and alpha-Ru table names, families and their limits, correction curves,
// the list of alpha-Ru tables and each table's rows), read on the connection within the
// transaction that reads the tables, where one runs. Empty when a statement fails. The core
// computes it while it loads and the programs before a run alike: equal texts name one content,
// also where a change kept the revision.
QString Content(const QSqlDatabase& database);

} // namespace DeviceDatabaseSettings
