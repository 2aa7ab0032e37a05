/*
 * Turns the calculation core's numeric error codes and warning bits into fixed German or English
 * texts taken from two constant tables of text pairs. An error code indexes its table directly.
 * Warning bits are tested from bit 0 upward, one table entry per bit, and the texts of the set
 * bits are joined line by line. Both functions choose the language through TextIn.
 */
#include "CoreTexts.h"

#include <QStringList>
#include <iterator>

namespace {

// Both members point to string literals with static lifetime, so the tables need no cleanup.
struct TextPair
{
    const char* german; // UTF-8
    const char* english;
};

// Indexed by the error code. The misspellings of 11 and 18 are the texts users know.
constexpr TextPair kErrorTexts[] = {
    {"Kein Fehler", "No error"},
    {"Datenbank nicht initialisiert", "Database not initialized"},
    {"Datenbank-Update wird gerade ausgeführt", "Database-Update in progress"},
    {"Ungültige Geräte-ID während der Berechnung", "Invalid Device-ID during calculation"},
    {"Fehler in Alpha-Ru-Tabelle", "Error in Alpha-Ru-Table"},
    {"Ru-Min zu klein", "Ru-Min too small"},
    {"Ru-Max zu groß", "Ru-Max too big"},
    {"Ru-Min ausserhalb der ARU-Tabellen-Grenze", "Ru-Min out of ARU-table range"},
    {"Ru-Max ausserhalb der ARU-Tabellen-Grenze", "Ru-Max out of ARU-table range"},
    {"Ru ausserhalb der ARU-Tabellen-Grenze", "Ru out of ARU-table range"},
    {"Delta-Min ausserhalb der ARU-Tabellen-Grenze", "Delta-Min out of ARU-table range"},
    {"Delta-Max ausserhalb der ARU-abellen-Grenze", "Delta-Max out of ARU-table range"},
    {"Delta ausserhalb der ARU-Tabellen-Grenze", "Delta out of ARU-table range"},
    {"Keine Alpha-Ru-Daten", "No Alpha-Ru-Data"},
    {"Alpha-Min ausserhalb der ARU-Tabellen-Grenze", "Alpha-Min out of ARU-table range"},
    {"Alpha-Max ausserhalb der ARU-Tabellen-Grenze", "Alpha-Max out of ARU-table range"},
    {"Falscher Temperaturkorrektur Index", "Wrong temperaturecorrection index"},
    {"Delta-Min ausserhalb der TC-Tabellen-Grenze", "Delta-Min out of TC-table range"},
    {"Delta-Max ausserhalb der TC-abellen-Grenze", "Delta-Max out of TC-table range"},
    {"Dichte zu hoch", "Density too high"},
};

// Bit k (value 1 << k).
constexpr TextPair kWarningTexts[] = {
    {"Temperatur zu niedrig", "Temperature too low"},
    {"Temperatur möglicherweise zu niedrig", "Temperature possibly too low"},
    {"Temperatur möglicherweise zu hoch", "Temperature possibly too high"},
    {"Temperatur zu hoch", "Temperature too high"},
    {"Druck zu niedrig", "Pressure too low"},
    {"Druck zu niedrig (Bitte fragen Sie ihren Ansprechpartner bei DORWIG, ob es für dieses Geräte geeignete "
     "Maßnahmen gibt, die den Einsatz ermöglichen)",
     "Pressure too low (Please check with your local DORWIG sales representative, if an application of the "
     "device is possible by taking adequate actions)"},
    {"Druck möglicherweise zu hoch", "Pressure possibly too high"},
    {"Druck zu hoch", "Pressure too high"},
};

// The comparison is exact and case-sensitive: "de" gives German, while "DE" or "de-DE" give
// English.
QString TextIn(const TextPair& pair, const QString& languageCode)
{
    return QString::fromUtf8(languageCode == QLatin1String("de") ? pair.german : pair.english);
}

} // namespace

QString GetCoreErrorText(int errorCode, const QString& languageCode)
{
    // The bound comes from the table's size (20 entries), so -1 or 20 return an empty string
    // instead of reading past the array.
    if (errorCode < 0 || errorCode >= static_cast<int>(std::size(kErrorTexts)))
        return QString();
    return TextIn(kErrorTexts[errorCode], languageCode);
}

QString GetCoreWarningTexts(int warningBits, const QString& languageCode)
{
    QStringList texts;
    // Only as many bits as the table has entries (8) are tested; any bit from 8 upward is ignored.
    for (int bit = 0; bit < static_cast<int>(std::size(kWarningTexts)); ++bit) {
        // With warningBits = 0x09, bits 0 and 3 are set, which gives "Temperature too
        // low\nTemperature too high".
        if (warningBits & (1 << bit))
            texts.append(TextIn(kWarningTexts[bit], languageCode));
    }
    // Yields an empty string when no bit matched and never adds a trailing newline.
    return texts.join(QLatin1Char('\n'));
}
