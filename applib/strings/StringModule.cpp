/*
 * Reads and writes string module files, which hold a magic line, a version line, then one
 * "id<TAB>text" line per string. Build checks the table text with ParseTable before putting the
 * two header lines in front of it. Load checks the magic line, parses the rest into a fresh table
 * and only then replaces the caller's table.
 */
#include "StringModule.h"

#include "AtomicFile.h"
#include "FileVersion.h"
#include "WinTypes.h"

namespace {

const QByteArray kMagicLine = QByteArrayLiteral("OSR-STRING-MODULE 1");

std::optional<QString> Unescape(const QByteArray& raw)
{
    const QString text = QString::fromUtf8(raw);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case '\\':
            result += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return result;
}

} // namespace

bool CStringModule::ParseTable(const QByteArray& text, CStringTable& table, QString* error)
{
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QByteArray line = lines[number];
        if (line.endsWith('\r'))
            line.chop(1);
        // Empty lines and lines starting with # are skipped.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        bool isNumber = false;
        // A line with no tab, or with the tab first, leaves isNumber false and fails.
        const unsigned id = tab > 0 ? line.left(tab).toUInt(&isNumber) : 0;
        const std::optional<QString> value = isNumber ? Unescape(line.mid(tab + 1)) : std::nullopt;
        if (!value) {
            if (error)
                *error = QStringLiteral("line %1: expected id, tab, text").arg(number + 1);
            return false;
        }
        // A repeated id keeps its last text.
        table.Set(id, *value);
    }
    return true;
}

QByteArray CStringModule::Build(const QByteArray& tableText, const QString& versionText, QString* error)
{
    CStringTable check;
    if (!ParseTable(tableText, check, error))
        return {};
    // Load skips exactly one line after the magic line before it reads the table.
    return kMagicLine + '\n' + FileVersionBlock(versionText) + '\n' + tableText;
}

int CStringModule::Load(const QString& path, CStringTable& table)
{
    const std::optional<QByteArray> content = ReadWholeFile(path);
    if (!content)
        return ERROR_FILE_NOT_FOUND;
    const qsizetype magicEnd = content->indexOf('\n');
    const qsizetype versionEnd = magicEnd < 0 ? -1 : content->indexOf('\n', magicEnd + 1);
    // Lines may end in CR LF, as an editor on Windows saves them.
    QByteArray magic = content->left(magicEnd);
    if (magic.endsWith('\r'))
        magic.chop(1);
    // A file without a second newline has no version line and is rejected, as is a wrong magic
    // line.
    if (versionEnd < 0 || magic != kMagicLine)
        return ERROR_BAD_FORMAT;
    CStringTable read;
    if (!ParseTable(content->mid(versionEnd + 1), read))
        return ERROR_BAD_FORMAT;
    // On any error the caller's table is left untouched.
    table = std::move(read);
    return 0;
}
