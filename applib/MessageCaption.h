#pragma once
// The title of a message box: the program's name, ": " and the kind of message, as in
// "OSTREL: Fehler". Every box of the programs takes its title from here.

#include <QString>

QString MessageCaption(const QString& program, const QString& kind);
// The same from the current string module: the program's title id (its IDS_PRODUCT) and
// the id of the kind ("Fehler", "Warnung", ...).
QString MessageCaption(unsigned programId, unsigned kindId);
