// Module texts fill their places in order and never act as formats; a text with other
// places than the program's own gives way to the program's text.

#include <gtest/gtest.h>

#include "ModuleText.h"
#include "ResourceStrings.h"

TEST(ModuleText, ConversionsAreReadAsPrintfWritesThem)
{
    const struct
    {
        const char* text;
        QStringList conversions;
    } cases[] = {
        {"von %d", {"d"}},
        {"Wert=%.2f  Strom=%.2f mA", {".2f", ".2f"}},
        {"100 %% of %s", {"s"}},
        {"%-5ld|%05.1lf|%n", {"-5ld", "05.1lf", "n"}},
        {"%*d", {"*d"}},
        // Not conversions: a place of QString::arg, a lone "%" and a "%" at the end.
        {"Datei \"%1\" 50 % voll %", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextConversions(QString::fromUtf8(c.text)), c.conversions);
    }
}

TEST(ModuleText, CraftedTextsGiveWayToTheProgramsText)
{
    const QString builtin = QStringLiteral("Es werden %d Skalen gelöscht.");
    const struct
    {
        const char* module;
        const char* shown;
    } cases[] = {
        {"%d scales go.", "3 scales go."},
        {"100 %% of %d scales go.", "100 % of 3 scales go."},
        {"%d of %d %s%s%s%s%s%s%s%s", "Es werden 3 Skalen gelöscht."}, // too many
        {"Scales go.", "Es werden 3 Skalen gelöscht."},                // too few
        {"%s scales go.", "Es werden 3 Skalen gelöscht."},             // another kind
        {"%n%d scales go.", "Es werden 3 Skalen gelöscht."},           // writes memory
        {"%*d scales go.", "Es werden 3 Skalen gelöscht."},            // takes another argument
        {"%5d scales go.", "Es werden 3 Skalen gelöscht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(FillModuleText(QString::fromUtf8(c.module), builtin, {QStringLiteral("3")}),
                  QString::fromUtf8(c.shown));
    }
    // An argument is put in as it stands, even when it looks like a place.
    EXPECT_EQ(FillModuleText(QStringLiteral("%s and %s"), QStringLiteral("%s, %s"), {"%d", "%n"}), "%d and %n");
}

TEST(ModuleText, StringIdsAreFilledAgainstTheBuiltInText)
{
    BuiltinStringTable().Set(4301, QStringLiteral("von %d"));
    BuiltinStringTable().Set(4302, QStringLiteral("zwischen %d und %d"));
    EXPECT_EQ(LoadResFilled(4301, {"3"}), "von 3");

    CStringTable module;
    module.Set(4301, QStringLiteral("of %d %s%s%s%s%s%s%s%s%s%s"));
    SetCurrentResourceModule(&module);
    EXPECT_EQ(LoadResFilled(4301, {"3"}), "von 3");
    // The module lacks the text: the program's own, not "?".
    EXPECT_EQ(LoadResFilled(4302, {"1", "200"}), "zwischen 1 und 200");
    module.Set(4301, QStringLiteral("of %d"));
    EXPECT_EQ(LoadResFilled(4301, {"3"}), "of 3");
    SetCurrentResourceModule(nullptr);
}
