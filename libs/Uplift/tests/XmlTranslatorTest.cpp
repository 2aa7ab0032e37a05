/*
 * Tests the translator that reads texts per language from an XML document, and the dialog it
 * relabels. Loaded builds a translator from the built-in texts with English as the default and a
 * chosen language, and LabelText reads a control's text whether it is a label or a push button.
 * The first test covers falling back to the default language, a broken or absent document, escapes
 * in texts and nested menus. The second checks that a dialog shows one language throughout and
 * that translating no window or an unknown dialog changes nothing.
 */
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "UpliftApp.h"
#include "UpliftDlg.h"
#include "XmlTranslator.h"

namespace {

// EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; a
// failed step marks the test failed yet still returns the translator.
CXmlTranslator Loaded(const char* language)
{
    CXmlTranslator translator;
    EXPECT_TRUE(translator.LoadFromResource(CUpliftApp::kTextsResourceId));
    EXPECT_TRUE(translator.SetDefaultLanguage(QStringLiteral("en")));
    translator.SetLanguage(QString::fromLatin1(language));
    return translator;
}

QString LabelText(const CUpliftDlg& dialog, int id)
{
    QWidget* control = dialog.GetControl(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    // Any control that is not a QLabel is read as a QPushButton.
    return qobject_cast<QPushButton*>(control)->text();
}

} // namespace

TEST(XmlTranslatorTest, StringsFallBackToTheDefaultLanguage)
{
    CXmlTranslator translator = Loaded("de");
    EXPECT_EQ(translator.GetString(114), QStringLiteral("%s %d von %d KB"));
    // An id with a string in neither language yields "?".
    EXPECT_EQ(translator.GetString(999), QStringLiteral("?"));
    // Choosing a language the texts lack returns false, and lookups then give the default
    // language's text, as the next line shows.
    EXPECT_FALSE(translator.SetLanguage(QStringLiteral("fr")));
    EXPECT_EQ(translator.GetString(114), QStringLiteral("%s %d of %d KB"));
    EXPECT_EQ(translator.GetString(103), QStringLiteral("Error creating logfile.\nTerminating application!"));

    CXmlTranslator broken;
    // An unclosed document fails to load; no language can then be chosen and a lookup gives "?".
    EXPECT_FALSE(broken.LoadFromBuffer("<translator><en>"));
    EXPECT_FALSE(broken.SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(broken.GetString(101), QStringLiteral("?"));
    EXPECT_FALSE(broken.LoadFromResource(4711));

    CXmlTranslator own;
    // String 1 holds a backslash-t escape, German defines only string 2, as "?", and menu 7 holds
    // item 8 and submenu 9, which holds item 10.
    ASSERT_TRUE(own.LoadFromBuffer(
        "<translator><en><stringtable><string id=\"1\" text=\"a\\tb\"/><string id=\"2\" text=\"two\"/>"
        "</stringtable><menu id=\"7\" text=\"File\"><item id=\"8\" text=\"Open\"/>"
        "<submenu id=\"9\" text=\"More\"><item id=\"10\" text=\"Deep\"/></submenu></menu></en>"
        "<de><stringtable><string id=\"2\" text=\"?\"/></stringtable></de></translator>"));
    own.SetDefaultLanguage(QStringLiteral("en"));
    own.SetLanguage(QStringLiteral("de"));
    // String 1 exists only in English, so the German lookup falls back to it, with the escape
    // turned into a real tab.
    EXPECT_EQ(own.GetString(1), QStringLiteral("a\tb"));
    EXPECT_EQ(own.GetString(2), QStringLiteral("two")); // "?" falls back too
    own.SetLanguage(QStringLiteral("en"));
    const auto& menu = own.CurrentTable().menus[7];
    ASSERT_EQ(menu.items.size(), 2u);
    // Items keep the document's order, so index 1 is submenu 9; the second member of each pair
    // holds the entry.
    EXPECT_EQ(menu.items[1].second.items[0].second.text, QStringLiteral("Deep"));
}

TEST(XmlTranslatorTest, DialogsAreRelabelled)
{
    const CXmlTranslator german = Loaded("de");
    CUpliftDlg dialog(german, QStringLiteral("de"));
    EXPECT_EQ(LabelText(dialog, CUpliftDlg::IDC_START_LABEL), QStringLiteral("Update starten"));
    EXPECT_EQ(LabelText(dialog, CUpliftDlg::IDC_EXIT_LABEL), QStringLiteral("Programm beenden"));
    EXPECT_EQ(LabelText(dialog, CUpliftDlg::IDC_CURRENT_FILE_LABEL), QStringLiteral("Aktuelle Datei:"));
    EXPECT_EQ(LabelText(dialog, CUpliftDlg::IDC_SETTINGS_LABEL), QStringLiteral("Update Einstellungen"));
    // The title stays "Uplift" in German too.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Uplift"));

    const CXmlTranslator english = Loaded("en");
    CUpliftDlg englishDialog(english, QStringLiteral("en"));
    EXPECT_EQ(LabelText(englishDialog, CUpliftDlg::IDC_START_LABEL), QStringLiteral("Start update"));
    // One language in the whole window.
    EXPECT_EQ(LabelText(englishDialog, CUpliftDlg::IDC_SETTINGS_LABEL), QStringLiteral("Update settings"));
    EXPECT_EQ(LabelText(englishDialog, CUpliftDlg::IDC_CURRENT_FILE_LABEL), QStringLiteral("Current file:"));

    // Nothing happens without a window or for an unknown dialog.
    english.TranslateDialog(102, nullptr);
    english.TranslateDialog(555, &englishDialog);
    EXPECT_EQ(englishDialog.windowTitle(), QStringLiteral("Uplift"));
}
