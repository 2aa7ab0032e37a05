#include "CommonFilesStrings.h"

#include "BuiltinStrings.h"

void RegisterCommonFilesStrings()
{
    SetBuiltinStrings({
        {138, "Fehler"},
        {153, "Standard-Umrechnung"},
        {176, "Die Datei konnte nicht geladen werden, da das Dateiformat ungültig ist."},
        {238, "keine Datenbankverbindung"},
        {247, "Die Daten konnten nicht gespeichert werden."},
        {248, "Die Daten konnten nicht geladen werden."},
        // Serial numbers the production database would not store as typed.
        {60001, "Die Seriennummer ist leer."},
        {60002,
         "Die Seriennummer \"%1\" beginnt oder endet mit einem Leerzeichen, das die Datenbank nicht speichern kann."},
        {60003, "Die Seriennummer \"%1\" enthält Zeichen, die die Datenbank nicht speichern kann."},
        {60004, "Die Seriennummer \"%1\" ist länger als %2 Zeichen."},
        // A settings text with a character its file cannot hold.
        {60040, "\"%1\" kann nur Zeichen des Zeichensatzes Windows-1252 (Westeuropa) aufnehmen.\n"
                "Das Zeichen, das gerade eingegeben wurde, gehört nicht dazu."},
        // A unit list shows an order's unit that it does not offer otherwise.
        {60014, "Einheit dieses Auftrags, sonst nicht in der Liste"},
        // A medium value typed on a medium page that no medium can have.
        {60021, "Der Wert \"%1\" ist für einen Messstoff nicht möglich oder ergibt keinen endlichen "
                "standardisierten Wert. Bitte korrigieren Sie ihn."},
        // An order holds a number that no order file or production database row takes back.
        {60022, "Der Wert \"%1\" ist keine endliche Zahl (%2) und kann nicht gespeichert werden. Es wurde "
                "nichts gespeichert."},
        // An order's medium that no medium can be, wherever the order comes from or goes to.
        {60023, "Der Wert \"%1\" (%2) ist für einen Messstoff nicht möglich oder ergibt keinen endlichen "
                "standardisierten Wert. Mit diesem Auftrag wurde nichts geladen, gespeichert, berechnet oder "
                "gesendet."},
        // A production row holds a number that no order can.
        {60024, "Der Wert \"%1\" ist keine endliche Zahl (%2). Der Auftrag wurde nicht geladen."},
        // The production database lacks columns its user may not add.
        {60025, "Die Produktionsdatenbank hat die Spalten %1 nicht, und ihr Benutzer hat nicht das Recht, sie "
                "anzulegen. Die Fehler- und Warnungscodes und der Schwebekörper, mit dem eine Umrechnung "
                "berechnet wurde, werden dort nicht gespeichert."},
        // The order file a save dialog chose, with the extension added, exists.
        {61620, "Die Datei \"%1\" ist bereits vorhanden.\nWollen Sie sie ersetzen?"},
    });
}
