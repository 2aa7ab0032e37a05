#include "DesktopMailBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

#include "MailtoLink.h"
#include "Process.h"
#include "Registry.h"
#include "TraceLog.h"

namespace {

// An attachment's folder: the prefix and six letters or digits that QTemporaryDir puts in
// place of the X.
const QString kAttachmentFolderPrefix = QStringLiteral("dunmere-mail-");

// How long the hand-off command is waited for: an opener that hands the message to a running
// mail program, or fails to find one, has ended by then even on a busy machine.
constexpr int kHandOffWaitMs = 5000;
int g_handOffWaitMs = kHandOffWaitMs;

} // namespace

// The program's own per-user key.
QString CDesktopMailBackend::SettingsKey()
{
    return QStringLiteral("Software\\Dunmere\\Dunmere");
}

void CDesktopMailBackend::SetHandOffWaitForTesting(int waitMs)
{
    g_handOffWaitMs = waitMs > 0 ? waitMs : kHandOffWaitMs;
}

CDesktopMailBackend::CDesktopMailBackend()
{
    RemoveOldAttachments();
}

CDesktopMailBackend::~CDesktopMailBackend() = default;

void CDesktopMailBackend::RemoveOldAttachments()
{
    static const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(kAttachmentFolderPrefix) +
                                         QStringLiteral("[A-Za-z0-9]{6}$"));
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-1);
    const QFileInfoList entries =
        QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Another user's folder, or a link to one, is not ours to remove.
        if (!name.match(entry.fileName()).hasMatch() || entry.isSymLink() || entry.ownerId() != geteuid() ||
            entry.lastModified() >= limit)
            continue;
        // Removes links inside as links, never what they point to.
        if (!QDir(entry.filePath()).removeRecursively())
            OSR_WARNING("old mail attachment folder %s not removed", qUtf8Printable(entry.filePath()));
    }
}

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
    QString link;
    if (!MailtoLink(message, {}, &link)) {
        OSR_ERROR("mail refused: a recipient is not a plain address local@domain");
        return MAIL_INVALID_RECIPIENTS;
    }
    QStringList attachments;
    QStringList folders;
    const auto removeFolders = [&folders] {
        for (const QString& folder : folders)
            QDir(folder).removeRecursively();
    };
    for (qsizetype index = 0; index < message.AttachmentPaths.size(); ++index) {
        const QString& path = message.AttachmentPaths[index];
        const QString title = message.AttachmentTitles.value(index);
        if (!QFileInfo(path).isFile()) {
            removeFolders();
            return MAIL_ATTACHMENT_NOT_FOUND;
        }
        if (title.isEmpty()) {
            attachments << QFileInfo(path).canonicalFilePath();
            continue;
        }
        // The mail program names an attachment after its file. Each copy has a folder of its
        // own that no later mail touches: an earlier compose window may still be open.
        QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + kAttachmentFolderPrefix + QStringLiteral("XXXXXX"));
        folder.setAutoRemove(false);
        if (!folder.isValid()) {
            removeFolders();
            return MAIL_ATTACHMENT_NOT_FOUND;
        }
        folders << folder.path();
        const QString copy = folder.filePath(QFileInfo(title).fileName());
        if (!QFile::copy(path, copy)) {
            removeFolders();
            return MAIL_ATTACHMENT_NOT_FOUND;
        }
        QFile::setPermissions(copy, QFile::ReadOwner);
        attachments << QFileInfo(copy).canonicalFilePath();
    }
    MailtoLink(message, attachments, &link); // its recipients passed above
    // A hand-off that ends tells by its exit status whether a mail program took the message.
    // One still running after a short while is the mail program itself, or an opener that
    // waits for it: its window has the message, and the program goes on meanwhile.
    const ProcessOutcome outcome = HandOverToProgram(command, {link}, g_handOffWaitMs, [command](int exitCode) {
        OSR_ERROR("mail hand-off %s failed after its window had shown: %s %d", qUtf8Printable(command),
                  exitCode < 0 ? "ended by signal" : "exit status", exitCode);
    });
    if (!outcome.started) {
        removeFolders();
        OSR_ERROR("mail hand-off %s could not be started", qUtf8Printable(command));
        return MAIL_FAILURE;
    }
    if (outcome.finished && outcome.exitCode != 0) {
        OSR_ERROR("mail hand-off %s failed: %s %d", qUtf8Printable(command),
                  outcome.exitCode < 0 ? "ended by signal" : "exit status", outcome.exitCode);
        return MAIL_FAILURE;
    }
    return MAIL_SUCCESS;
}
