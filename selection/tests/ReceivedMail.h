#pragma once
// A mail as a mail program receives it from the desktop's hand-off: a mailto link, or the
// "-compose" argument xdg-email builds for a Thunderbird-style program. Every field is kept,
// so that a test sees a recipient, an attachment or a field it did not send.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// Texts in test messages as they read, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

struct ReceivedMail
{
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    QStringList Subjects; // as often as the field came
    QStringList Bodies;   // line breaks as LF
    QStringList Attachments;
    QStringList Others; // any other field, or what could not be read
};

inline QString DecodedMailField(const QString& value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toLatin1()));
}

inline void AddMailField(ReceivedMail& mail, const QString& key, const QString& value, bool encodedPaths)
{
    const auto addresses = [&](QStringList& list) {
        for (const QString& address : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list << DecodedMailField(address);
    };
    if (key == QLatin1String("to"))
        addresses(mail.To);
    else if (key == QLatin1String("cc"))
        addresses(mail.Cc);
    else if (key == QLatin1String("bcc"))
        addresses(mail.Bcc);
    else if (key == QLatin1String("subject"))
        mail.Subjects << DecodedMailField(value);
    else if (key == QLatin1String("body"))
        mail.Bodies << DecodedMailField(value).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (key == QLatin1String("attach") || key == QLatin1String("attachment"))
        for (const QString& path : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            mail.Attachments << (encodedPaths ? DecodedMailField(path) : path);
    else
        mail.Others << key + QLatin1Char('=') + value;
}

// "mailto:to1,to2?field=value&field=value", values percent-encoded.
inline ReceivedMail MailFromLink(const QString& link)
{
    ReceivedMail mail;
    if (!link.startsWith(QLatin1String("mailto:"))) {
        mail.Others << link;
        return mail;
    }
    const QString rest = link.mid(7);
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    AddMailField(mail, QStringLiteral("to"), rest.left(query), true);
    if (query < 0)
        return mail;
    for (const QString& field : rest.mid(query + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        if (equals < 0)
            mail.Others << field;
        else
            AddMailField(mail, field.left(equals).toLower(), field.mid(equals + 1), true);
    }
    return mail;
}

// "to='a,b,',subject=...,body=...,attachment='path'": a value in single quotes runs to the
// next quote, any other to the next comma; subject and body percent-encoded.
inline ReceivedMail MailFromComposeArgument(const QString& argument)
{
    ReceivedMail mail;
    qsizetype at = 0;
    while (at < argument.size()) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='), at);
        if (equals < 0) {
            mail.Others << argument.mid(at);
            break;
        }
        const QString key = argument.mid(at, equals - at);
        qsizetype end;
        QString value;
        if (equals + 1 < argument.size() && argument[equals + 1] == QLatin1Char('\'')) {
            end = argument.indexOf(QLatin1Char('\''), equals + 2);
            if (end < 0) {
                mail.Others << argument.mid(at);
                break;
            }
            value = argument.mid(equals + 2, end - equals - 2);
            ++end;
        } else {
            end = argument.indexOf(QLatin1Char(','), equals + 1);
            if (end < 0)
                end = argument.size();
            value = argument.mid(equals + 1, end - equals - 1);
        }
        AddMailField(mail, key, value, false);
        if (end < argument.size() && argument[end] != QLatin1Char(','))
            mail.Others << argument.mid(end);
        at = end + 1;
    }
    return mail;
}
