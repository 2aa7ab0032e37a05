#pragma once
// The settings page's two grids as rows of cell texts, filled from and read back into the
// user units and the external programs.

#include <QList>
#include <QStringList>

class CExternalProgramList;
class CUserUnits;

class CSettingsRows
{
public:
    enum UserUnitColumn { UNIT_NAME, UNIT_KIND, UNIT_FACTOR, UNIT_OFFSET, UNIT_FLAGS, UNIT_COLUMNS };
    enum ProgramColumn { PROGRAM_NAME, PROGRAM_COMMAND, PROGRAM_PATH, PROGRAM_FLAGS, PROGRAM_COLUMNS };

    // The texts of the quantity kinds 1 to 6 in the current language.
    static QStringList KindTexts();

    // Name, kind text, factor and offset as the screen shows numbers, flags.
    static QList<QStringList> FromUserUnits(const CUserUnits& units);
    // Empties the units and adds a unit per row: the name cut to its field, the kind found by
    // its text (a row with another text is dropped), numbers typed with "," or "."; the units
    // themselves refuse empty names and a factor and offset both 0.
    static void ToUserUnits(const QList<QStringList>& rows, CUserUnits& units);

    static QList<QStringList> FromExternalPrograms(const CExternalProgramList& programs);
    // Empties the list and adds a program per row (texts cut to their fields); the list
    // refuses a row without name or command.
    static void ToExternalPrograms(const QList<QStringList>& rows, CExternalProgramList& programs);

    // The characters a text column's field keeps; 0 for a number or a choice.
    static int UnitTextLength(int column);
    static int ProgramTextLength(int column);
    // A unit name as the file keeps it (with its prefix), not yet cut to its field.
    static QString StoredUnitName(const QString& typed);

    // The text a number cell hands back: while it still shows its stored value, that value
    // exactly, so a visit of the page does not round the stored numbers to what is shown.
    static QString NumberText(const QString& shown, double stored);
};
