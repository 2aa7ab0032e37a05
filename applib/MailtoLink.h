#pragma once
// The program's one rule for mail links. A link goes to a mail hand-off ("xdg-email", the
// desktop's opener) as one argument, and the scripts and mail programs behind it decode
// backslashes, quotes, blanks, commas and "&" again: so every byte of a field outside the
// unreserved characters is percent-encoded here, and only plain "local@domain" recipients
// are handed over.

#include <QString>
#include <QStringList>
#include <optional>

struct MailtoFields
{
    QStringList to; // the first is the link's own address
    QStringList cc;
    QStringList bcc;
    // Loses its control characters (a line break becomes a blank: it would start a header).
    QString subject;
    // Keeps its line breaks (as CR LF) and tabs and loses the other control characters.
    QString body;
    QStringList attachments;
};

// Whether an address is a plain "local@domain": ASCII letters, digits, ".", "_", "+" and "-"
// before one "@", not starting with "-", and a host name of letters, digits, "-" and "." after
// it. Nothing else passes: a mail hand-off may read anything more (escapes, quotes, commas,
// "%", "?", "&", "=", "mailto:") as options, further recipients or parts of a mailto link.
bool IsPlainMailAddress(const QString& address);

// The mailto link of the fields; false for a recipient that is not a plain address.
bool BuildMailtoLink(const MailtoFields& fields, QString* link);

// A mail link that came with a text (a help or family page, a plug-in's text) as the rule lets
// it go: plain recipients and at most one subject and one body, encoded again here. Nothing
// for a link with anything more (another field such as an attachment, a copy or a header,
// a fragment) or without a recipient.
std::optional<QString> PlainMailLink(const QString& link);
