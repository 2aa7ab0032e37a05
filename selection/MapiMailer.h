#pragma once
// The selection program's mail session: hands a message to the desktop's mail program
// through a backend and keeps the last error code. The desktop backend has no session of
// its own, so logging on always succeeds; "available" means its hand-off command exists.
// No function shows a message; the caller chooses the texts.

#include <QString>
#include <cstdint>
#include <memory>

#include "MailDraft.h"

class QWidget;

// Result codes of the mail operations (0 is success).
enum MailResult : std::uint32_t {
    MAIL_SUCCESS = 0,
    MAIL_USER_ABORT = 1,
    MAIL_FAILURE = 2,
    MAIL_LOGIN_FAILURE = 3,
    MAIL_ATTACHMENT_NOT_FOUND = 11,
    MAIL_INVALID_RECIPIENTS = 25,
    MAIL_NOT_SUPPORTED = 26,
};

// Flags of the operations.
constexpr std::uint32_t MAIL_LOGON_UI = 0x1;
constexpr std::uint32_t MAIL_NEW_SESSION = 0x2;
constexpr std::uint32_t MAIL_DIALOG = 0x8;

// What carries the calls to a mail program.
class IMailBackend
{
public:
    virtual ~IMailBackend() = default;
    virtual bool IsAvailable() const = 0;
    // A new session number on success.
    virtual std::uint32_t Logon(const QString& profile, const QString& password, std::uint32_t flags,
                                std::uint64_t* session) = 0;
    virtual std::uint32_t Logoff(std::uint64_t session) = 0;
    virtual std::uint32_t ResolveName(std::uint64_t session, const QString& name, MailAddress* resolved) = 0;
    virtual std::uint32_t SendMail(std::uint64_t session, const CMailDraft& message, std::uint32_t flags) = 0;
};

class CMapiMailer
{
public:
    // Without a backend: the desktop's mail program (CDesktopMailBackend).
    explicit CMapiMailer(std::unique_ptr<IMailBackend> backend = nullptr);
    ~CMapiMailer();
    CMapiMailer(const CMapiMailer&) = delete;
    CMapiMailer& operator=(const CMapiMailer&) = delete;

    bool IsAvailable() const;
    bool IsLoggedOn() const { return m_session != 0; }
    bool Logon(const QString& profile, const QString& password, QWidget* parent);
    bool LogonShared();
    // False when there was no session.
    bool Logoff();
    bool ResolveName(const QString& name, MailAddress* resolved);
    // The recipients (To, then CC, then BCC) and the attachments, shown under their titles
    // when the message has any; with dialog the mail program's compose window shows it.
    bool Send(const CMailDraft& message, bool resolve, bool dialog, QWidget* parent);
    // Reading mail is not offered by the desktop's mail programs.
    bool FindNext(const QString& messageType, const QString& seed, std::uint32_t flags, bool dialog, QWidget* parent,
                  QString* messageId);
    bool ReadMail(const QString& messageId, CMailDraft* message, std::uint32_t flags, bool dialog, QWidget* parent);

    std::uint32_t LastError() const { return m_lastError; }
    IMailBackend* Backend() const { return m_backend.get(); }

private:
    std::unique_ptr<IMailBackend> m_backend;
    std::uint64_t m_session = 0;
    std::uint32_t m_lastError = MAIL_SUCCESS;
};
