/*
 * Registers the German texts of the database and unit-combo string ids in the built-in table.
 * SetBuiltinStrings leaves any id the table already holds, so a text set before this call wins,
 * including id 138, which CommonFilesStrings registers as well.
 */
#include "DatabaseStrings.h"

#include "BuiltinStrings.h"

void RegisterDatabaseStrings()
{
    SetBuiltinStrings({
        {133, "flüssig"},
        {134, "gasförmig"},
        {135, "flüssig (Standard)"},
        {136, "gasförmig (Standard)"},
        {137, "Die Messstoff-Datenbank konnte nicht geöffnet werden.\nDas Programm wird beendet."},
        {138, "Fehler"},
        {139, "über"},
        {140, "abs."},
        {141, "normal"},
        {142, "betrieb"},
        {143, "Massedurchfluss"},
        {144, "Volumendurchfluss"},
        {145, "normal"},
        {146, "betrieb"},
        {147, "Die Programm-Datenbank konnte nicht geöffnet werden.\nDas Programm wird beendet."},
        {148, "Die Tabelle \"%s\" konnte nicht geöffnet werden."},
        {222, "Die Einheit konnte in der Datenbank nicht gefunden werden."},
        {225, "OSTREL"},
    });
}
