#include "MailtoLink.h"

#include <QRegularExpression>

namespace {

// Every byte outside the unreserved characters of a link as %XX: what is left holds no
// backslash, quote, blank, comma, "&", "=" or "?" for a script to read again.
QString Encoded(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString Decoded(QStringView text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Line breaks (CR LF, CR or LF) as the given text; tabs kept; other control characters out.
QString WithoutControlCharacters(const QString& text, const QString& lineBreak, const QString& tab)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsLineBreak(c)) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            cleaned += lineBreak;
        } else if (c == QLatin1Char('\t')) {
            cleaned += tab;
        } else if (c.category() != QChar::Other_Control) {
            cleaned += c;
        }
    }
    return cleaned;
}

} // namespace

bool IsPlainMailAddress(const QString& address)
{
    // Anchored as a whole: "$" alone would let a final line break through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._+][A-Za-z0-9._+-]*@[A-Za-z0-9.-]+")));
    return plain.match(address).hasMatch();
}

bool BuildMailtoLink(const MailtoFields& fields, QString* link)
{
    link->clear();
    // The first To address is the link's own; every further recipient is a field of its kind.
    QString first;
    QStringList parts;
    const std::pair<const char*, const QStringList*> kinds[] = {
        {"to", &fields.to}, {"cc", &fields.cc}, {"bcc", &fields.bcc}};
    for (const auto& [name, addresses] : kinds) {
        for (const QString& address : *addresses) {
            if (address.isEmpty())
                continue;
            if (!IsPlainMailAddress(address))
                return false;
            // A plain address has nothing but "@" to encode; the link keeps it readable.
            const QString encoded = Encoded(address).replace(QStringLiteral("%40"), QStringLiteral("@"));
            if (addresses == &fields.to && first.isEmpty())
                first = encoded;
            else
                parts << QString::fromLatin1(name) + QLatin1Char('=') + encoded;
        }
    }
    const QString subject = WithoutControlCharacters(fields.subject, QStringLiteral(" "), QStringLiteral(" "));
    if (!subject.isEmpty())
        parts << QStringLiteral("subject=") + Encoded(subject);
    const QString body = WithoutControlCharacters(fields.body, QStringLiteral("\r\n"), QStringLiteral("\t"));
    if (!body.isEmpty())
        parts << QStringLiteral("body=") + Encoded(body);
    for (const QString& attachment : fields.attachments)
        parts << QStringLiteral("attach=") + Encoded(attachment);
    *link = QStringLiteral("mailto:") + first;
    if (!parts.isEmpty())
        *link += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    return true;
}

std::optional<QString> PlainMailLink(const QString& link)
{
    const QString text = link.trimmed();
    if (!text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) || text.contains(QLatin1Char('#')))
        return std::nullopt;
    const QStringView rest = QStringView(text).mid(7);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    MailtoFields fields;
    for (QStringView address : rest.left(question).split(QLatin1Char(','))) {
        fields.to << Decoded(address);
        if (!IsPlainMailAddress(fields.to.back()))
            return std::nullopt;
    }
    bool subject = false;
    bool body = false;
    if (question >= 0) {
        for (QStringView field : rest.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype equals = field.indexOf(QLatin1Char('='));
            const QString name = field.left(equals).toString().toLower();
            const QString value = equals < 0 ? QString() : Decoded(field.mid(equals + 1));
            bool& seen = name == QLatin1String("subject") ? subject : body;
            if ((name != QLatin1String("subject") && name != QLatin1String("body")) || seen)
                return std::nullopt;
            seen = true;
            (name == QLatin1String("subject") ? fields.subject : fields.body) = value;
        }
    }
    QString plain;
    if (!BuildMailtoLink(fields, &plain))
        return std::nullopt;
    return plain;
}
