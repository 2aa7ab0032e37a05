#pragma once
// One mail message: recipients, subject, body and attached files, as the selection program
// hands it to the desktop's mail program (CMapiMailer).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct MailAddress
{
    QString Address;
    QString Name;
};

class CMailDraft
{
public:
    enum RecipientKind { To = 0, Cc = 1, Bcc = 2 };

    // Splits the text into addresses and appends them to the list of that kind: pieces
    // between "," and ";", each an address alone or a name followed by "<address>".
    // Always true; another kind adds nothing.
    bool AddRecipients(const QString& text, int kind);
    // Every list and text emptied, the flags 0.
    void Reset();

    std::vector<MailAddress> Recipients[3]; // by RecipientKind
    QString Subject;
    QString Body;
    QStringList AttachmentPaths;
    // The names the attachments are shown with, by index; used only when not empty.
    QStringList AttachmentTitles;
    // Of a read message.
    MailAddress Originator;
    QString DateReceived;
    QString MessageType;
    std::uint32_t Flags = 0;
};
