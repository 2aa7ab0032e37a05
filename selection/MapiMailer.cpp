/*
 * Wraps an IMailBackend in a session. Logon or LogonShared obtains a session number, which
 * ResolveName and Send then pass to the backend, and Logoff or the destructor closes it. Each
 * operation stores the backend's code for LastError. Send works on a copy of the draft.
 */
#include "MapiMailer.h"

#include "DesktopMailBackend.h"

// A null backend is replaced here, so m_backend is never null afterwards and no method checks it.
CMapiMailer::CMapiMailer(std::unique_ptr<IMailBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<CDesktopMailBackend>())
{
}

CMapiMailer::~CMapiMailer()
{
    Logoff();
}

bool CMapiMailer::IsAvailable() const
{
    return m_backend->IsAvailable();
}

bool CMapiMailer::Logon(const QString& profile, const QString& password, QWidget* parent)
{
    // An open session is closed first, so a failed logon leaves the mailer logged off.
    Logoff();
    std::uint32_t flags = MAIL_NEW_SESSION;
    if (profile.isEmpty() && parent)
        flags |= MAIL_LOGON_UI;
    std::uint64_t session = 0;
    std::uint32_t result = profile.isEmpty() ? m_backend->Logon({}, {}, flags, &session)
                                             : m_backend->Logon(profile, password, flags, &session);
    // A cancel by the user is returned as it is, without trying a shared session.
    if (result == MAIL_USER_ABORT) {
        m_lastError = result;
        return false;
    }
    // Any other failure: a shared session.
    if (result != MAIL_SUCCESS)
        result = m_backend->Logon({}, {}, 0, &session);
    m_lastError = result;
    if (result != MAIL_SUCCESS)
        return false;
    m_session = session;
    return true;
}

bool CMapiMailer::LogonShared()
{
    Logoff();
    std::uint64_t session = 0;
    m_lastError = m_backend->Logon({}, {}, 0, &session);
    if (m_lastError != MAIL_SUCCESS)
        return false;
    m_session = session;
    return true;
}

bool CMapiMailer::Logoff()
{
    // Without a session the backend is not called and m_lastError keeps its previous value.
    if (m_session == 0)
        return false;
    m_lastError = m_backend->Logoff(m_session);
    m_session = 0;
    return true;
}

bool CMapiMailer::ResolveName(const QString& name, MailAddress* resolved)
{
    m_lastError = m_backend->ResolveName(m_session, name, resolved);
    return m_lastError == MAIL_SUCCESS;
}

bool CMapiMailer::Send(const CMailDraft& message, bool resolve, bool dialog, QWidget*)
{
    CMailDraft sent = message;
    if (resolve) {
        for (std::vector<MailAddress>& list : sent.Recipients) {
            for (MailAddress& address : list) {
                MailAddress resolved;
                // The lookup uses Name, which AddRecipients fills with the address when no name
                // was given; an entry that fails to resolve stays as it was.
                if (m_backend->ResolveName(m_session, address.Name, &resolved) == MAIL_SUCCESS)
                    address = resolved;
            }
        }
    }
    std::uint32_t flags = 0;
    // Without a session, MAIL_LOGON_UI is passed so the backend may log on itself.
    if (m_session == 0)
        flags |= MAIL_LOGON_UI;
    if (dialog)
        flags |= MAIL_DIALOG;
    m_lastError = m_backend->SendMail(m_session, sent, flags);
    return m_lastError == MAIL_SUCCESS;
}

bool CMapiMailer::FindNext(const QString&, const QString&, std::uint32_t, bool, QWidget*, QString*)
{
    m_lastError = MAIL_NOT_SUPPORTED;
    return false;
}

bool CMapiMailer::ReadMail(const QString&, CMailDraft*, std::uint32_t, bool, QWidget*)
{
    m_lastError = MAIL_NOT_SUPPORTED;
    return false;
}
