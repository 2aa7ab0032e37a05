/*
 * Checks a module's printf-style text against the program's built-in text and fills whichever text
 * passes by plain substitution. ConversionLength recognises one conversion, and Walk splits a text
 * into plain runs and conversions. TextConversions and the filling are both built on Walk, so the
 * check and the fill read a text the same way.
 */
#include "ModuleText.h"

#include <cstring>

#include "ResourceStrings.h"

namespace {

// The length of the conversion that starts at text[at] (a "%"), 0 when none starts there.
qsizetype ConversionLength(const QString& text, qsizetype at)
{
    // Flags, width, precision and length modifiers are skipped in that order, and the conversion
    // character must follow. Example: "%-08.2lf" gives 8, while "%5" gives 0.
    qsizetype i = at + 1;
    const auto inSet = [&text, &i](const char* set) {
        return i < text.size() && text[i].unicode() < 128 && std::strchr(set, text[i].toLatin1()) != nullptr;
    };
    while (inSet("-+ #0'"))
        ++i;
    while (inSet("0123456789*"))
        ++i;
    if (inSet(".")) {
        ++i;
        while (inSet("0123456789*"))
            ++i;
    }
    while (inSet("hlLqjzt"))
        ++i;
    return inSet("diouxXeEfFgGaAcCsSpn") ? i + 1 - at : 0;
}

// Walks the text: plain runs go to plain, each conversion to conversion.
template <typename Plain, typename Conversion>
void Walk(const QString& text, Plain plain, Conversion conversion)
{
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('%')); at >= 0; at = text.indexOf(QLatin1Char('%'), from)) {
        // "%%" passes a single "%" on as plain text.
        if (at + 1 < text.size() && text[at + 1] == QLatin1Char('%')) {
            plain(QStringView(text).mid(from, at + 1 - from));
            from = at + 2;
            continue;
        }
        const qsizetype length = ConversionLength(text, at);
        if (length == 0) {
            // A "%" that starts no conversion stays as plain text, and the scan resumes after it.
            plain(QStringView(text).mid(from, at + 1 - from));
            from = at + 1;
            continue;
        }
        plain(QStringView(text).mid(from, at - from));
        // The conversion is handed on without its "%".
        conversion(QStringView(text).mid(at + 1, length - 1));
        from = at + length;
    }
    plain(QStringView(text).mid(from));
}

QString Filled(const QString& text, const QStringList& arguments)
{
    QString result;
    qsizetype next = 0;
    Walk(
        text, [&result](QStringView part) { result += part; },
        [&result, &arguments, &next](QStringView) {
            // Arguments beyond the conversions are never used, and a conversion with no argument
            // left becomes empty.
            if (next < arguments.size())
                result += arguments[next];
            ++next;
        });
    return result;
}

} // namespace

QStringList TextConversions(const QString& text)
{
    QStringList conversions;
    Walk(
        text, [](QStringView) {}, [&conversions](QStringView conversion) { conversions << conversion.toString(); });
    return conversions;
}

QString FillModuleText(const QString& text, const QString& builtin, const QStringList& arguments)
{
    // Texts match only when their conversions are equal in order and kind. Example: "%d von %s"
    // against "%s: %d" fails, so the built-in text is filled instead.
    return Filled(TextConversions(text) == TextConversions(builtin) ? text : builtin, arguments);
}

QString LoadResFilled(unsigned id, const QStringList& arguments)
{
    // When the built-in table lacks the id, the module text is compared with itself and is
    // therefore always used.
    const QString builtin = BuiltinStringTable().Contains(id) ? BuiltinStringTable().Get(id) : LoadResString(id);
    return FillModuleText(LoadResString(id), builtin, arguments);
}
