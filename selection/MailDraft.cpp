/*
 * Parses recipient text into the draft's three recipient lists, indexed by RecipientKind, and
 * returns every field of a draft to empty.
 */
#include "MailDraft.h"

#include <QRegularExpression>

bool CMailDraft::AddRecipients(const QString& text, int kind)
{
    // A kind outside To to Bcc would index past the three lists, so nothing is added.
    if (kind < To || kind > Bcc)
        return true;
    static const QRegularExpression cuts(QStringLiteral("[,;]"));
    // Example: "Ann <a@x>; b@y" gives {Name Ann, Address a@x} and then {b@y, b@y}, because an
    // entry without a name takes its address as its name.
    for (const QString& entry : text.split(cuts, Qt::SkipEmptyParts)) {
        MailAddress address;
        const qsizetype open = entry.indexOf(QLatin1Char('<'));
        if (open < 0) {
            address.Address = entry;
        } else {
            address.Name = entry.left(open);
            const qsizetype close = entry.indexOf(QLatin1Char('>'), open + 1);
            if (close > open)
                address.Address = entry.mid(open + 1, close - open - 1);
        }
        address.Name = address.Name.trimmed();
        address.Address = address.Address.trimmed();
        if (address.Name.isEmpty())
            address.Name = address.Address;
        Recipients[kind].push_back(address);
    }
    return true;
}

void CMailDraft::Reset()
{
    for (std::vector<MailAddress>& list : Recipients)
        list.clear();
    Subject.clear();
    Body.clear();
    AttachmentPaths.clear();
    AttachmentTitles.clear();
    Originator = {};
    DateReceived.clear();
    MessageType.clear();
    Flags = 0;
}
