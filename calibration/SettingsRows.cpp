/*
 * Converts between the settings grids' rows of cell texts and the user unit and external program
 * lists. The From functions write one row per entry. The To functions empty the list and add one
 * entry per row, reading cells through Cell so that a short row yields empty texts. Unit kinds
 * travel as their resource texts and are matched by position in KindTexts, so a kind reads back
 * only while those texts are the ones the rows were filled with.
 */
#include "SettingsRows.h"

#include <climits>

#include "CalibrationStringIds.h"
#include "ExternalProgramList.h"
#include "FixedText.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "ResourceStrings.h"
#include "UserUnits.h"

namespace {

// Kinds run from 1 to 6, and their texts are the resources IDS_FIRST_KIND to IDS_FIRST_KIND + 5.
constexpr int kKindCount = 6;
// The width of a unit name without its terminator.
constexpr int kUnitNameLength = sizeof(UserUnitEntry::UnitName) - 1;

QString Cell(const QStringList& row, int column)
{
    // A row shorter than the column gives an empty text instead of an out-of-range index.
    return column < row.size() ? row[column] : QString();
}

int ReadInteger(const QString& text)
{
    return LeadingInt(text.toStdString());
}

} // namespace

QStringList CSettingsRows::KindTexts()
{
    QStringList texts;
    for (int kind = 0; kind < kKindCount; ++kind)
        texts.append(LoadResString(IDS_FIRST_KIND + kind));
    return texts;
}

QList<QStringList> CSettingsRows::FromUserUnits(const CUserUnits& units)
{
    const QStringList kinds = KindTexts();
    QList<QStringList> rows;
    for (int index = 0; index < units.GetCount(); ++index) {
        const UserUnitEntry entry = units.GetAt(index);
        const int kind = static_cast<int>(entry.Kind);
        // A kind outside 1 to 6 shows as an empty kind cell, because kinds[kind - 1] would be out
        // of range.
        rows.append({GetFixedText(entry.UnitName), kind >= 1 && kind <= kKindCount ? kinds[kind - 1] : QString(),
                     FormatDouble(entry.ConversionFactor), FormatDouble(entry.ConversionOffset),
                     QString::number(entry.ConversionFlags)});
    }
    return rows;
}

void CSettingsRows::ToUserUnits(const QList<QStringList>& rows, CUserUnits& units)
{
    const QStringList kinds = KindTexts();
    units.RemoveAll();
    for (const QStringList& row : rows) {
        // indexOf gives -1 for an unknown text, so kind becomes 0 and the row is skipped; a text
        // found at position 2 gives kind 3.
        const int kind = static_cast<int>(kinds.indexOf(Cell(row, UNIT_KIND))) + 1;
        if (kind < 1)
            continue;
        units.AddUnit(CutToWidth(Cell(row, UNIT_NAME), kUnitNameLength), QuantityKind(kind),
                      ReadFieldNumber(Cell(row, UNIT_FACTOR)), ReadFieldNumber(Cell(row, UNIT_OFFSET)),
                      ReadInteger(Cell(row, UNIT_FLAGS)));
    }
}

QList<QStringList> CSettingsRows::FromExternalPrograms(const CExternalProgramList& programs)
{
    QList<QStringList> rows;
    for (int index = 0; index < programs.GetCount(); ++index) {
        const ExternalProgram entry = programs.GetAt(index);
        rows.append({GetFixedText(entry.Name), GetFixedText(entry.Command), GetFixedText(entry.Path),
                     QString::number(entry.Flags)});
    }
    return rows;
}

void CSettingsRows::ToExternalPrograms(const QList<QStringList>& rows, CExternalProgramList& programs)
{
    programs.RemoveAll();
    for (const QStringList& row : rows)
        programs.Add(Cell(row, PROGRAM_NAME), Cell(row, PROGRAM_COMMAND), Cell(row, PROGRAM_PATH),
                     ReadInteger(Cell(row, PROGRAM_FLAGS)));
}

int CSettingsRows::UnitTextLength(int column)
{
    // Only the name is free text; kind, factor, offset and flags report 0.
    return column == UNIT_NAME ? kUnitNameLength : 0;
}

int CSettingsRows::ProgramTextLength(int column)
{
    switch (column) {
    case PROGRAM_NAME:
        // Each field is a char array with a terminator, so a 32-byte field keeps 31 characters.
        return int(sizeof(ExternalProgram::Name)) - 1;
    case PROGRAM_COMMAND:
        return int(sizeof(ExternalProgram::Command)) - 1;
    case PROGRAM_PATH:
        return int(sizeof(ExternalProgram::Path)) - 1;
    default:
        return 0;
    }
}

QString CSettingsRows::StoredUnitName(const QString& typed)
{
    // As CUserUnits::NormaliseName makes it, before it cuts the name to its field.
    qsizetype start = 0;
    // Leading asterisks, spaces and tabs are stripped, so a typed "**Liter" or "* Liter" both
    // become "* Liter" and the prefix is never doubled.
    while (start < typed.size() && (typed[start] == '*' || typed[start] == ' ' || typed[start] == '\t'))
        ++start;
    return QStringLiteral("* ") + typed.mid(start);
}

QString CSettingsRows::NumberText(const QString& shown, double stored)
{
    // While the cell still shows FormatDouble of the stored value, the stored value goes back in
    // round-trip form. Any other text is the user's and is returned as typed.
    return shown == FormatDouble(stored) ? QString::fromStdString(FormatRoundTrip(stored)) : shown;
}
