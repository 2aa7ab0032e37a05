#include "DesktopMailBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "MailtoLink.h"
#include "Process.h"
#include "Registry.h"
#include "TraceLog.h"

// The program's own per-user key.
QString CDesktopMailBackend::SettingsKey()
{
    return QStringLiteral("Software\\Dunmere\\Dunmere");
}

CDesktopMailBackend::CDesktopMailBackend() = default;
CDesktopMailBackend::~CDesktopMailBackend() = default;

QString CDesktopMailBackend::Command() const
{
    const QString command = CRegistry::ReadSetting(RegistryRoot::CurrentUser, SettingsKey(),
                                                   QStringLiteral("MailCommand"), DefaultCommand());
    if (QFileInfo(command).isAbsolute()) {
        const QFileInfo file(command);
        return file.isFile() && file.isExecutable() ? command : QString();
    }
    return QStandardPaths::findExecutable(command);
}

bool CDesktopMailBackend::IsAvailable() const
{
    return !Command().isEmpty();
}

std::uint32_t CDesktopMailBackend::Logon(const QString&, const QString&, std::uint32_t, std::uint64_t* session)
{
    // The mail program keeps its own accounts: there is nothing to log on to.
    *session = 1;
    return MAIL_SUCCESS;
}

std::uint32_t CDesktopMailBackend::Logoff(std::uint64_t)
{
    return MAIL_SUCCESS;
}

std::uint32_t CDesktopMailBackend::ResolveName(std::uint64_t, const QString&, MailAddress*)
{
    return MAIL_NOT_SUPPORTED;
}

bool CDesktopMailBackend::MailtoLink(const CMailDraft& message, const QStringList& attachments, QString* link)
{
    MailtoFields fields;
    QStringList* const lists[] = {&fields.to, &fields.cc, &fields.bcc};
    for (int kind = CMailDraft::To; kind <= CMailDraft::Bcc; ++kind)
        for (const MailAddress& address : message.Recipients[kind])
            *lists[kind] << address.Address;
    fields.subject = message.Subject;
    fields.body = message.Body;
    fields.attachments = attachments;
    return BuildMailtoLink(fields, link);
}

std::uint32_t CDesktopMailBackend::SendMail(std::uint64_t, const CMailDraft& message, std::uint32_t flags)
{
    // Only the mail program's own window can send: it is always shown.
    if (!(flags & MAIL_DIALOG))
        return MAIL_NOT_SUPPORTED;
    const QString command = Command();
    if (command.isEmpty())
        return MAIL_FAILURE;
    QStringList attachments;
    for (qsizetype index = 0; index < message.AttachmentPaths.size(); ++index) {
        const QString& path = message.AttachmentPaths[index];
        if (!QFileInfo(path).isFile())
            return MAIL_ATTACHMENT_NOT_FOUND;
        const QString title = message.AttachmentTitles.value(index);
        if (title.isEmpty() || message.AttachmentTitles.isEmpty()) {
            attachments << QFileInfo(path).canonicalFilePath();
            continue;
        }
        // The mail program names an attachment after its file.
        if (!m_attachments || !m_attachments->isValid())
            m_attachments = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dunmere-mail-XXXXXX"));
        const QString folder = m_attachments->path() + QLatin1Char('/') + QString::number(index);
        const QString copy = folder + QLatin1Char('/') + QFileInfo(title).fileName();
        QDir().mkpath(folder);
        QFile::remove(copy);
        if (!m_attachments->isValid() || !QFile::copy(path, copy))
            return MAIL_ATTACHMENT_NOT_FOUND;
        attachments << QFileInfo(copy).canonicalFilePath();
    }
    QString link;
    if (!MailtoLink(message, attachments, &link)) {
        OSR_ERROR("mail refused: a recipient is not a plain address local@domain");
        return MAIL_INVALID_RECIPIENTS;
    }
    // Like the mail program's own send window, the hand-off is waited for: only its exit
    // status tells whether a mail program took the message.
    const ProcessOutcome outcome = RunProcessWhilePainting(command, {link});
    if (!outcome.started) {
        OSR_ERROR("mail hand-off %s could not be started", qUtf8Printable(command));
        return MAIL_FAILURE;
    }
    if (outcome.exitCode != 0) {
        OSR_ERROR("mail hand-off %s failed: %s %d", qUtf8Printable(command),
                  outcome.exitCode < 0 ? "ended by signal" : "exit status", outcome.exitCode);
        return MAIL_FAILURE;
    }
    return MAIL_SUCCESS;
}
