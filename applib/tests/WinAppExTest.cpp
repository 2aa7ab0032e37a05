#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "FileVersion.h"
#include "NumberFormatting.h"
#include "ProgramFolder.h"
#include "QtTranslations.h"
#include "StringModule.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "WinAppEx.h"

namespace {

// Every test leaves the process as it found it: German on screen, built-in strings, the
// real executable.
class WinAppExTest : public testing::Test
{
protected:
    void TearDown() override
    {
        OverrideExecutablePathForTesting(QString());
        SetCurrentResourceModule(nullptr);
        SetDisplayLanguage(QStringLiteral("de"));
        CQtTranslations::Install(QStringLiteral("en"));
    }
};

// A program folder of its own: a stand-in executable "prog" of version 1.0.0.0.
struct ProgramFolderFixture
{
    CTestFolder folder;
    ProgramFolderFixture()
    {
        folder.Write("prog", "ELF..." + FileVersionBlock("1.0.0.0") + "...");
        OverrideExecutablePathForTesting(folder.File("prog"));
    }
};

} // namespace

TEST_F(WinAppExTest, LanguageNamesMapToGermanOrEnglish)
{
    const std::pair<const char*, const char*> cases[] = {
        {"German ", "de"}, {"DE", "de"}, {"german", "de"}, {" de", "de"},
        {"Deutsch", "en"}, {"fr", "en"}, {"", "en"},       {"English", "en"},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(CWinAppBase::LanguageCodeFor(name), code) << name;
}

TEST_F(WinAppExTest, NoNameTakesTheUsersLanguageAnEmptyOneEnglish)
{
    // A user whose desktop speaks German.
    struct CGermanUserApp : CWinAppEx
    {
        QString UserLanguageName() const override { return QStringLiteral("German"); }
    } app;
    app.SetBuiltinLanguage("de");
    app.SetModuleName("noSuchProgram");
    EXPECT_EQ(app.SetLanguage(), 0);
    EXPECT_EQ(app.GetLanguage(), "de");
    EXPECT_EQ(app.SetLanguage(QStringLiteral("")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(app.GetLanguage(), "en");
    EXPECT_EQ(app.SetLanguage(QString()), 0);
    EXPECT_EQ(app.GetLanguage(), "de");
}

TEST_F(WinAppExTest, CommandLineSplitsAtBlanksAndQuotes)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"\"C:\\My Orders\\a.xml\"", {"C:\\My Orders\\a.xml"}},
        {"a b", {"a", "b"}},
        // Only one separator is consumed: the second blank starts the next argument.
        {"a  b", {"a", " b"}},
        {"  a  ", {"a"}},
        {"\"x y\" z", {"x y", "z"}},
        {"\"open", {"open"}},
        {"", {}},
    };
    for (const auto& [line, arguments] : cases)
        EXPECT_EQ(CWinAppBase::SplitCommandLine(line), arguments) << line;
}

TEST_F(WinAppExTest, ProgramFolderDropsBuildFoldersAndKeepsCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/Prog/Release/ostrel", "/Prog/"},
        {"/Prog/Debug/ostrel", "/Prog/"},
        {"/Prog/ostrel", "/Prog/"},
        {"/Prog/release/debug/ostrel", "/Prog/"},
        {"/Prog/MyRelease/ostrel", "/Prog/MyRelease/"},
    };
    for (const auto& [path, folder] : cases) {
        OverrideExecutablePathForTesting(path);
        CWinAppBase app;
        EXPECT_EQ(app.GetProgramFolder(), folder) << path;
        app.SetModuleName();
        EXPECT_EQ(app.GetModuleName(), "ostrel");
    }
}

TEST_F(WinAppExTest, SwitchesBetweenBuiltInGermanAndTheEnglishModule)
{
    // The module next to the test binary was built by CMake from tests/data.
    CWinAppEx app;
    app.SetBuiltinLanguage("de");
    app.SetModuleName();
    ASSERT_EQ(app.GetModuleName(), "applib_tests");
    EXPECT_EQ(app.GetFileVersion(app.LanguageModulePath("en")), "1.0.0.0");

    EXPECT_EQ(app.SetLanguage("English"), 0);
    EXPECT_EQ(app.GetLanguage(), "en");
    EXPECT_EQ(DisplayLanguage(), "en");
    EXPECT_EQ(LoadResString(9001), "Error");
    EXPECT_EQ(LoadResString(9002), "Line one\nline two");
    // Only the program has it: the English module is current.
    EXPECT_EQ(LoadResString(9003), "?");
    EXPECT_EQ(FormatDouble(1.5), "1.5");

    EXPECT_EQ(app.SetLanguage("german"), 0);
    EXPECT_EQ(app.GetLanguage(), "de");
    EXPECT_EQ(LoadResString(9001), "Fehler");
    EXPECT_EQ(LoadResString(9002), "Zeile eins\nZeile zwei");
    EXPECT_EQ(LoadResString(9003), "Nur im Programm");
    EXPECT_EQ(LoadResString(9004), QStringLiteral("Ger\u00e4t"));
    EXPECT_EQ(FormatDouble(1.5), "1,5");
}

TEST_F(WinAppExTest, MissingModuleGives2AndKeepsTheNewLanguage)
{
    CWinAppEx app;
    app.SetBuiltinLanguage("de");
    app.SetModuleName("noSuchProgram");
    EXPECT_EQ(app.SetLanguage("de"), 0);
    EXPECT_EQ(app.SetLanguage("en"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(app.GetLanguage(), "en");
    EXPECT_EQ(DisplayLanguage(), "en");
    EXPECT_EQ(LoadResString(9001), "Fehler");

    // Without a built-in language German needs a module too (the plug-in's case).
    CWinAppEx plugin;
    plugin.SetModuleName("noSuchProgram");
    EXPECT_EQ(plugin.SetLanguage("de"), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinAppExTest, ModuleOfAnotherVersionGives11AndADamagedOne2)
{
    ProgramFolderFixture program;
    CWinAppEx app;
    app.SetBuiltinLanguage("de");
    app.SetModuleName();
    ASSERT_EQ(app.GetProgramFolder(), program.folder.Path());
    const QByteArray table = "9001\tError\n";

    program.folder.Write("prog_en.lng", CStringModule::Build(table, "0.9.0.0"));
    EXPECT_EQ(app.SetLanguage("en"), ERROR_BAD_FORMAT);
    EXPECT_EQ(LoadResString(9001), "Fehler");

    // Not a string module: it cannot be loaded, which the program reports as for a missing one.
    program.folder.Write("prog_en.lng", "MZ\x90 not a string module");
    EXPECT_EQ(app.SetLanguage("en"), ERROR_FILE_NOT_FOUND);
    program.folder.Write("prog_en.lng", CStringModule::Build(table, "1.0.0.0").replace("\tError", " Error"));
    EXPECT_EQ(app.SetLanguage("en"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadResString(9001), "Fehler");

    program.folder.Write("prog_en.lng", CStringModule::Build(table, "1.0.0.0"));
    EXPECT_EQ(app.SetLanguage("en"), 0);
    EXPECT_EQ(LoadResString(9001), "Error");
    // A module saved with Windows line ends is the same module.
    program.folder.Write("prog_en.lng", CStringModule::Build(table, "1.0.0.0").replace("\n", "\r\n"));
    EXPECT_EQ(app.SetLanguage("de"), 0);
    EXPECT_EQ(app.SetLanguage("en"), 0);
    EXPECT_EQ(LoadResString(9001), "Error");

    // Cleanup makes the program's own strings current again.
    app.Cleanup();
    EXPECT_EQ(LoadResString(9001), "Fehler");
}

TEST_F(WinAppExTest, FileVersionOfAFile)
{
    CTestFolder folder;
    folder.Write("lib.so", "xx" + FileVersionBlock("0.2.1.7") + "yy");
    folder.Write("plain", "no version here");
    CWinAppEx app;
    EXPECT_EQ(app.GetFileVersion(folder.File("lib.so")), "0.2.1.7");
    EXPECT_EQ(app.GetFileVersion(folder.File("plain")), "0.0.0.0");
    EXPECT_EQ(app.GetFileVersion(), "1.0.0.0");
}

TEST_F(WinAppExTest, StartUpTakesTheProgramsArguments)
{
    CWinAppEx app;
    app.m_arguments = QStringList{"stale"};
    EXPECT_EQ(app.InitInstanceEx(), TRUE);
    EXPECT_EQ(app.GetModuleName(), "applib_tests");
    EXPECT_EQ(app.m_arguments, QCoreApplication::arguments().mid(1));
    EXPECT_TRUE(app.GetLanguage() == "de" || app.GetLanguage() == "en");
}

TEST(StringModule, TableTextErrorsNameTheLine)
{
    CStringTable table;
    QString error;
    EXPECT_TRUE(CStringModule::ParseTable("# comment\n\n1\ta\\tb\\\\c\r\n2\t\n", table, &error));
    EXPECT_EQ(table.Get(1), "a\tb\\c");
    EXPECT_EQ(table.Get(2), "");
    for (const char* bad : {"1 text\n", "x\ttext\n", "\ttext\n", "1\tend\\\n", "1\tbad \\q escape\n"}) {
        EXPECT_FALSE(CStringModule::ParseTable(QByteArray("1\tfine\n") + bad, table, &error)) << bad;
        EXPECT_EQ(error, "line 2: expected id, tab, text");
    }
    EXPECT_TRUE(CStringModule::Build("x\n", "1.0.0.0").isEmpty());
}

TEST_F(WinAppExTest, QtsOwnDialogsSpeakTheProgramsLanguage)
{
    CWinAppEx app;
    app.SetBuiltinLanguage("de");
    app.SetModuleName("noSuchProgram");
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    const auto buttonTexts = [&app] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("OSTREL"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/qt-question-box-") + app.GetLanguage() +
                        QStringLiteral(".png"));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        return box.button(QMessageBox::Yes)->text() + '|' + box.button(QMessageBox::No)->text() + '|' +
               buttons.button(QDialogButtonBox::Cancel)->text();
    };
    ASSERT_EQ(app.SetLanguage(QStringLiteral("de")), 0);
    EXPECT_EQ(CQtTranslations::Installed(), "de");
    EXPECT_EQ(buttonTexts(), "&Ja|&Nein|Abbrechen");
    // Back to English: the German translation is gone again.
    app.SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(CQtTranslations::Installed(), "en");
    EXPECT_EQ(buttonTexts(), "&Yes|&No|Cancel");
}

// While a program runs, the wheel turns only the list the user works in: one that has the
// focus, also in a combo box made after the start; over another list the turn changes
// nothing and takes no focus, so typing goes on where it was. Without the program the list
// turns as Qt makes it.
TEST_F(WinAppExTest, AWheelTurnsOnlyTheListThatHasTheFocus)
{
    const auto window = [](QLineEdit*& name, QComboBox*& state) {
        auto widget = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(widget.get());
        name = new QLineEdit(widget.get());
        state = new QComboBox(widget.get());
        state->addItems({QStringLiteral("flüssig"), QStringLiteral("gasförmig")});
        layout->addWidget(name);
        layout->addWidget(state);
        widget->show();
        QApplication::setActiveWindow(widget.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget.get()));
        return widget;
    };
    QLineEdit* name = nullptr;
    QComboBox* state = nullptr;
    {
        auto app = std::make_unique<CWinAppEx>();
        const auto shown = window(name, state);
        // Qt gives a wheel-focus widget the focus before the wheel reaches it.
        EXPECT_NE(state->focusPolicy(), Qt::WheelFocus);
        EXPECT_TRUE(state->focusPolicy() & Qt::ClickFocus);
        name->setFocus();
        QTest::keyClicks(name, "Luft");
        EXPECT_FALSE(TurnWheel(state, -1)) << "passed on to what lies beneath";
        EXPECT_EQ(state->currentIndex(), 0);
        EXPECT_TRUE(name->hasFocus());
        QTest::keyClicks(name, "!");
        EXPECT_EQ(name->text(), "Luft!");

        state->setFocus();
        EXPECT_TRUE(TurnWheel(state, -1));
        EXPECT_EQ(state->currentIndex(), 1);
    }
    const auto shown = window(name, state);
    name->setFocus();
    TurnWheel(state, -1);
    EXPECT_EQ(state->currentIndex(), 1) << "the guard went with the program";
}
