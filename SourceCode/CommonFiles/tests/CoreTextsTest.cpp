/*
 * Checks the core's error and warning texts. Each error code from 0 to 19 maps to one fixed German
 * and one fixed English text, and codes outside that range give an empty text. A warning value is
 * a bit set whose texts are joined by newlines in bit order. Only the exact language code "de"
 * selects German; any other code, including an empty one, gives English.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "CoreTexts.h"

TEST(CoreTextsTest, EveryErrorCodeHasItsTextInBothLanguages)
{
    // The row index is the error code; column 0 holds German and column 1 English.
    const char* const kTexts[20][2] = {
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
    for (int code = 0; code < 20; ++code) {
        EXPECT_EQ(GetCoreErrorText(code, QStringLiteral("de")), QString::fromUtf8(kTexts[code][0])) << code;
        EXPECT_EQ(GetCoreErrorText(code, QStringLiteral("en")), QString::fromUtf8(kTexts[code][1])) << code;
        // Only the German error texts are held to 47 characters.
        EXPECT_LE(GetCoreErrorText(code, QStringLiteral("de")).size(), 47) << code;
    }
}

TEST(CoreTextsTest, OnlyExactlyDeIsGerman)
{
    // Case matters: "DE" and "De" fall back to English, as does an empty language.
    EXPECT_EQ(GetCoreErrorText(0, QStringLiteral("DE")), "No error");
    EXPECT_EQ(GetCoreErrorText(0, QString()), "No error");
    EXPECT_EQ(GetCoreWarningTexts(1, QStringLiteral("De")), "Temperature too low");
}

TEST(CoreTextsTest, CodesOutsideTheTableGiveAnEmptyText)
{
    // Both sides of the range are probed: -1 below it, 20 just past the last code, and a far
    // value.
    for (int code : {-1, 20, 1000}) {
        EXPECT_TRUE(GetCoreErrorText(code, QStringLiteral("de")).isEmpty()) << code;
    }
}

TEST(CoreTextsTest, EachWarningBitHasItsText)
{
    // Row i is the text of bit i, that is, of the value 1 << i.
    const char* const kTexts[8][2] = {
        {"Temperatur zu niedrig", "Temperature too low"},
        {"Temperatur möglicherweise zu niedrig", "Temperature possibly too low"},
        {"Temperatur möglicherweise zu hoch", "Temperature possibly too high"},
        {"Temperatur zu hoch", "Temperature too high"},
        {"Druck zu niedrig", "Pressure too low"},
        {"Druck zu niedrig (Bitte fragen Sie ihren Ansprechpartner bei DORWIG, ob es für dieses Geräte geeignete "
         "Maßnahmen gibt, die den Einsatz ermöglichen)",
         "Pressure too low (Please check with your local DORWIG sales representative, if an application of the device "
         "is possible by taking adequate actions)"},
        {"Druck möglicherweise zu hoch", "Pressure possibly too high"},
        {"Druck zu hoch", "Pressure too high"},
    };
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(GetCoreWarningTexts(1 << bit, QStringLiteral("de")), QString::fromUtf8(kTexts[bit][0])) << bit;
        EXPECT_EQ(GetCoreWarningTexts(1 << bit, QStringLiteral("en")), QString::fromUtf8(kTexts[bit][1])) << bit;
        // The length bound is checked on the English warning texts only.
        EXPECT_LE(GetCoreWarningTexts(1 << bit, QStringLiteral("en")).size(), 149) << bit;
    }
}

TEST(CoreTextsTest, WarningBitsAreJoinedInBitOrder)
{
    // 16 | 1 sets bits 0 and 4, so their two texts come in bit order, separated by one newline and
    // with none at the end.
    EXPECT_EQ(GetCoreWarningTexts(16 | 1, QStringLiteral("de")),
              QString::fromUtf8("Temperatur zu niedrig\nDruck zu niedrig"));
    EXPECT_EQ(GetCoreWarningTexts(0, QStringLiteral("de")), QString());
    // Bits above 7 have no text and are skipped: 256 alone gives an empty text, and 256 | 128
    // gives only bit 7's text.
    EXPECT_EQ(GetCoreWarningTexts(256, QStringLiteral("en")), QString());
    EXPECT_EQ(GetCoreWarningTexts(256 | 128, QStringLiteral("en")), "Pressure too high");

    // 255 sets all eight bits, so each split must yield exactly eight lines, from bit 0 first to
    // bit 7 last.
    const QStringList german = GetCoreWarningTexts(255, QStringLiteral("de")).split('\n');
    const QStringList english = GetCoreWarningTexts(255, QStringLiteral("en")).split('\n');
    ASSERT_EQ(german.size(), 8);
    ASSERT_EQ(english.size(), 8);
    EXPECT_EQ(german[0], GetCoreWarningTexts(1, QStringLiteral("de")));
    EXPECT_EQ(english[7], GetCoreWarningTexts(128, QStringLiteral("en")));
}
