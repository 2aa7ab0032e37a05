#pragma once
// The German and English texts of the calculation core's per-row error codes (0 to 19)
// and warning bits (1 to 128). They are built in, so they do not change with the
// language module.

#include <QString>

// German for exactly "de", else English; an empty text for a code outside 0 to 19.
QString GetCoreErrorText(int errorCode, const QString& languageCode);
// The texts of the set bits from 1 up to 128, one per line ("\n" between them); German
// for exactly "de", else English; higher bits are ignored; empty when no bit is set.
QString GetCoreWarningTexts(int warningBits, const QString& languageCode);
