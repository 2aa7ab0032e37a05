#include <gtest/gtest.h>

#include <QSet>

#include "CoreTexts.h"

TEST(CoreTextsTest, EveryErrorCodeHasItsTextInBothLanguages)
{
    QSet<QString> german, english;
    for (int code = 0; code <= 19; ++code) {
        german.insert(GetCoreErrorText(code, QStringLiteral("de")));
        english.insert(GetCoreErrorText(code, QStringLiteral("en")));
    }
    EXPECT_EQ(german.size(), 20);
    EXPECT_EQ(english.size(), 20);
    EXPECT_FALSE(german.contains(QString()));

    const struct
    {
        int code;
        const char* german;
        const char* english;
    } cases[] = {
        {0, "Kein Fehler", "No error"},
        {2, "Datenbank-Update wird gerade ausgeführt", "Database-Update in progress"},
        {3, "Ungültige Geräte-ID während der Berechnung", "Invalid Device-ID during calculation"},
        {6, "Ru-Max zu groß", "Ru-Max too big"},
        {11, "Delta-Max ausserhalb der ARU-abellen-Grenze", "Delta-Max out of ARU-table range"},
        {16, "Falscher Temperaturkorrektur Index", "Wrong temperaturecorrection index"},
        {18, "Delta-Max ausserhalb der TC-abellen-Grenze", "Delta-Max out of TC-table range"},
        {19, "Dichte zu hoch", "Density too high"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetCoreErrorText(c.code, QStringLiteral("de")), QString::fromUtf8(c.german)) << c.code;
        EXPECT_EQ(GetCoreErrorText(c.code, QStringLiteral("en")), QString::fromUtf8(c.english)) << c.code;
    }
}

TEST(CoreTextsTest, OnlyExactlyDeIsGerman)
{
    EXPECT_EQ(GetCoreErrorText(0, QStringLiteral("DE")), "No error");
    EXPECT_EQ(GetCoreErrorText(0, QString()), "No error");
    EXPECT_EQ(GetCoreWarningTexts(1, QStringLiteral("De")), "Temperature too low");
}

TEST(CoreTextsTest, CodesOutsideTheTableGiveAnEmptyText)
{
    for (int code : {-1, 20, 1000}) {
        EXPECT_TRUE(GetCoreErrorText(code, QStringLiteral("de")).isEmpty()) << code;
    }
}

TEST(CoreTextsTest, WarningBitsAreJoinedInBitOrder)
{
    EXPECT_EQ(GetCoreWarningTexts(16 | 1, QStringLiteral("de")), QString::fromUtf8("Temperatur zu niedrig\nDruck zu niedrig"));
    EXPECT_EQ(GetCoreWarningTexts(0, QStringLiteral("de")), QString());
    EXPECT_EQ(GetCoreWarningTexts(256, QStringLiteral("en")), QString());
    EXPECT_EQ(GetCoreWarningTexts(256 | 128, QStringLiteral("en")), "Pressure too high");

    const QStringList german = GetCoreWarningTexts(255, QStringLiteral("de")).split('\n');
    const QStringList english = GetCoreWarningTexts(255, QStringLiteral("en")).split('\n');
    ASSERT_EQ(german.size(), 8);
    ASSERT_EQ(english.size(), 8);
    EXPECT_EQ(german[1], QString::fromUtf8("Temperatur möglicherweise zu niedrig"));
    EXPECT_EQ(german[5], QString::fromUtf8("Druck zu niedrig (Bitte fragen Sie ihren Ansprechpartner bei DORWIG, ob es für "
                                           "dieses Geräte geeignete Maßnahmen gibt, die den Einsatz ermöglichen)"));
    EXPECT_EQ(english[5], "Pressure too low (Please check with your local DORWIG sales representative, if an application "
                          "of the device is possible by taking adequate actions)");
    EXPECT_EQ(english[6], "Pressure possibly too high");
    for (const QString& text : german)
        EXPECT_LE(text.size(), 149);
}
