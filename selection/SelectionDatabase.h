#pragma once
// The selection program's own read-only database "Dunmere.mdb" in the program folder: the
// device families the user chooses from (masks, pictures, names and information pages in
// German and English) and the language-dependent message texts. One object per program,
// g_dnmDb; its family rowset stays open from Open to Close. Nothing is ever written. The update
// program may replace the file by a rename while the program runs: it is followed as every
// installed database is (InstalledDatabase.h), asked by each reader before it reads.
//
// The application object's operations LookupMessage and GetFloatMaterialName are the member
// CSelectionDatabase::LookupMessage (called on g_dnmDb) and the free function
// GetFloatMaterialName (called with g_osrDb); the application object hands its calls on.
//
// Every value goes into a statement as a bound parameter: a family key, a message key, a
// language code or a material key never becomes part of the SQL text.

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <string>

#include "HResult.h"
#include "InstalledDatabase.h"
#include "WinTypes.h"

class CDeviceDatabase;

// The family command: its rowset and the record bound to the current row.
class CDeviceFamiliesAccessor
{
public:
    // Text columns keep at most their buffer size less the terminating zero.
    static constexpr int kNameWidth = 50;
    static constexpr int kDescriptionWidth = 65535;

    // The bound record, in column order.
    std::int32_t Id = 0;
    QString VNumberMask; // masks separated by ";" or "/"
    QByteArray Picture;  // a Windows bitmap, possibly behind another header
    VARIANT_BOOL EL_output = VARIANT_FALSE;
    QString en_name;
    QString en_desc; // path of the English information page ("%DNM_DATA%/...")
    QString de_name;
    QString de_desc;

    CDeviceFamiliesAccessor();
    ~CDeviceFamiliesAccessor();
    CDeviceFamiliesAccessor(const CDeviceFamiliesAccessor&) = delete;
    CDeviceFamiliesAccessor& operator=(const CDeviceFamiliesAccessor&) = delete;

    // The eight columns "FROM DeviceFamilies", without a condition.
    static QString CommandText();

    // Runs the command on a session: every family, or the family with that key (the key
    // bound to "WHERE Id=?"). The record holds no row until MoveFirst.
    HRESULT Open(const QSqlDatabase& session);
    HRESULT OpenFamily(const QSqlDatabase& session, int familyId);
    void Close();
    bool IsOpen() const;

    // S_OK with the record filled, DB_S_ENDOFROWSET (record cleared) after the last row, or
    // the failure. MoveFirst starts the rowset again, so every reader sees it from its start.
    HRESULT MoveFirst();
    HRESULT MoveNext();

    // The name and the information page of the program language: German for "de", English
    // for every other language.
    const QString& Name(const QString& language) const;
    const QString& Description(const QString& language) const;

private:
    HRESULT Run(const QSqlDatabase& session, const QString& statement, const QVariantList& values);
    HRESULT Fetch();
    void ClearRecord();

    std::unique_ptr<QSqlQuery> m_rowset;
    // What MoveFirst runs again.
    QSqlDatabase m_session;
    QString m_statement;
    QVariantList m_values;
    bool m_atStart = false;
};

class CSelectionDatabase
{
public:
    CSelectionDatabase() = default;
    virtual ~CSelectionDatabase();
    CSelectionDatabase(const CSelectionDatabase&) = delete;
    CSelectionDatabase& operator=(const CSelectionDatabase&) = delete;

    // Opens the database an OLE DB-style connection string names, read-only; with an empty
    // text (as the program passes) "Dunmere.mdb" of the program folder, first plainly, then
    // with the share-deny mode. Then the family rowset is opened. Negative on failure
    // (everything closed again).
    HRESULT Open(const QString& initialisationText);
    // Safe on a closed object.
    void Close();
    bool IsOpen() const { return m_database.IsOpen(); }
    // Opened anew, the family rowset with it, when the name no longer leads to the file
    // opened; true then.
    bool FollowInstalledFile();

    // The connection the selection database's statements run on (invalid while closed).
    QSqlDatabase GetSession() const { return m_database.Session(); }
    // The family rowset opened with the connection.
    CDeviceFamiliesAccessor& Families() { return m_families; }

    // The message of a key in a language ("de" or "en"), with the sequences backslash n, r
    // and t turned into line feed, carriage return and tab; string 57420 when the key has
    // no text in that language (another language's text is never taken) or the statement
    // fails.
    QString LookupMessage(const QString& key, const QString& language) const;

    // The password of the database files that ship with the program: a machine-wide setting
    // with the delivered value as its default. Never log or show it.
    static QString Password();
    static QString DatabasePath();

private:
    // Its two tables checked, the family rowset opened on the connection.
    HRESULT OpenFamilies();

    CInstalledDatabase m_database;
    CDeviceFamiliesAccessor m_families;
};

extern CSelectionDatabase g_dnmDb;

// The name of a float material of the device database in a language ("de" or "en"); "?"
// when there is none or the statement fails.
QString GetFloatMaterialName(const CDeviceDatabase& deviceDatabase, int materialKey, const QString& language);

// The statement of a log line with the values bound to it, in their order.
std::string BoundStatementText(const QString& statement, const QVariantList& values);

// A stored message with its escapes (a backslash and n, r or t) made line breaks and tabs, in
// one pass, at most 64 K characters.
QString UnescapeMessage(const QString& stored);
