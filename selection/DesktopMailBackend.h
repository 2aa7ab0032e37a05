#pragma once
// Mail through the desktop: the message goes to the user's mail program with its compose
// window shown, through "xdg-email" or the hand-off command the setting MailCommand of
// "Software\Dunmere\Dunmere" names. The message travels as the one argument of a started
// program, never through a shell: a mailto link in which every byte of subject, body and
// attachment path outside the unreserved characters is percent-encoded, so that neither
// xdg-email nor the script, desktop opener or mail program behind it (which decode
// backslashes, quotes, blanks, commas and "&" again) can read a recipient, an attachment or
// an option into it. Only plain "local@domain" recipients are handed over. The command's
// exit status tells whether the mail program took the message; a command still running after
// a few seconds is the mail program with its window open, and the program goes on meanwhile
// (input made while it waited is dropped). An attachment with a title
// is handed over as a copy of that name in a private folder of its own, written once and
// kept when the program ends: the mail program runs on its own and reads the file when its
// compose window sends, which may be long after. Those folders go at a later start once they
// are older than a day.

#include <QString>
#include <QStringList>

#include "MapiMailer.h"

class CDesktopMailBackend : public IMailBackend
{
public:
    static QString SettingsKey();
    static QString DefaultCommand() { return QStringLiteral("xdg-email"); }
    // Tests whose stand-ins end: a longer wait for the hand-off command, so that a busy
    // machine cannot make it look like a mail program that stays (0: the program's own).
    static void SetHandOffWaitForTesting(int waitMs);

    CDesktopMailBackend();
    ~CDesktopMailBackend() override;

    // The command: the setting, else xdg-email; its executable file, empty when there is none.
    QString Command() const;
    bool IsAvailable() const override;
    std::uint32_t Logon(const QString& profile, const QString& password, std::uint32_t flags,
                        std::uint64_t* session) override;
    std::uint32_t Logoff(std::uint64_t session) override;
    std::uint32_t ResolveName(std::uint64_t session, const QString& name, MailAddress* resolved) override;
    std::uint32_t SendMail(std::uint64_t session, const CMailDraft& message, std::uint32_t flags) override;

    // The mailto link of a message, with the attachments already in place; false
    // (MAIL_INVALID_RECIPIENTS) for a recipient that is not a plain address. The subject
    // loses its control characters (a line break becomes a blank: it would start a header);
    // the body keeps its line breaks (as CR LF) and tabs and loses the other control
    // characters.
    static bool MailtoLink(const CMailDraft& message, const QStringList& attachments, QString* link);

    // Removes the attachment folders in the temporary folder that are older than a day: only
    // real folders of this user named as the backend names them, without following links.
    static void RemoveOldAttachments();
};
