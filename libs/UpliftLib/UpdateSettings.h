#pragma once
// The settings record of the update component: where updates come from, which packages
// this installation takes, the schedule text and the moment the next update is due.

#include <QDateTime>
#include <QString>

#include "SystemTime.h"

enum UpdateProtocol : int {
    UPDATE_PROTOCOL_NONE = 0,
    UPDATE_PROTOCOL_HTTP = 1,
    UPDATE_PROTOCOL_FTP = 2,
    UPDATE_PROTOCOL_FILE = 3
};

// The FTP login of the settings, kept in a file of its own beside them.
constexpr const char* kUpdateLoginFileName = "UpliftLogin.xml";

struct UpdateSettings
{
    int protocol = UPDATE_PROTOCOL_NONE;
    QString baseDir;
    QString userName;
    QString password;
    // The base location the login was made for: a login goes to no other. Empty: this
    // record's own baseDir. Kept in the login file beside the settings, never in them.
    QString loginSource;
    SYSTEMTIME nextUpdate;
    QString schedule;
    QString packages;
    // A PEM file of the certificate authorities that an HTTPS or FTPS source's certificate
    // may chain to, for a source with a certificate of a private authority; a relative name
    // lies in the program folder. Empty: the system's store. Certificates are always checked.
    // Stored as the attribute "cafile" of "Uplift.xml", written only when set.
    QString caFile;
    // The publisher's minisign public key that the update list must be signed with
    // ("<list>.minisig" beside it); a relative name lies in the program folder. Stored as the
    // attribute "publickey" of "Uplift.xml", written only when set. Without it, files that are
    // code (CUplift::IsCodeFile) come only from an HTTPS source or a folder; with it, over
    // plain HTTP or FTP only with their digest.
    QString publicKey;

    UpdateSettings();
};

// 2100-12-31 00:00:00: the next time of every schedule that gives none.
SYSTEMTIME NeverUpdateTime();

// "NONE", "HTTP", "FTP", "FILE"; any other number is stored as "NONE".
QString UpdateProtocolWord(int protocol);
// Exact, case-sensitive; any other word gives 0.
int UpdateProtocolFromWord(const QString& word);

// "%04d-%02d-%02d %02d:%02d:%02d"; only a text of exactly 19 characters reads back, any
// other gives never.
QString FormatUpdateTime(const SYSTEMTIME& time);
SYSTEMTIME ParseUpdateTime(const QString& text);

// Lower-cased, trailing white space removed; empty or "*" becomes "all".
QString NormalisePackages(const QString& packages);

// The next update time of a schedule text, counted on the wall clock from now (a local
// date and time without a zone, so a daylight-saving change never moves the hour).
SYSTEMTIME ComputeNextUpdateAt(const QString& schedule, const QDateTime& now);

// Due when updates are switched on and the next update time lies strictly before now.
bool IsUpdateDue(const UpdateSettings& settings, const QDateTime& now);
