/*
 * Tests CSelectionSettings against a Dunmere.cfg kept in a folder of each test's own: loading a
 * table of file contents, saving and reading back, and saves that cannot be written. The fixture
 * points the executable path into that folder, so Load() and Save() without a path use its
 * Dunmere.cfg, and TearDown drops the override again. CErrorLines hooks the global trace log at
 * error level so a test can check what a failed save logged.
 */
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "ProgramFolder.h"
#include "SelectionSettings.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

// The language a missing file leaves: "de" on a German desktop, else "en".
QString LocaleLanguage()
{
    return QLocale::system().language() == QLocale::German ? QStringLiteral("de") : QStringLiteral("en");
}

// The program runs from a folder of the test's own.
class SelectionSettingsTest : public testing::Test
{
protected:
    void SetUp() override { UseProgramFolder(m_folder.Path()); }
    // An empty path ends the override, so one test's folder does not reach into the next.
    void TearDown() override { OverrideExecutablePathForTesting(QString()); }
    // The override names the executable itself, dunmere inside the folder, and the settings code
    // finds its default file beside it.
    static void UseProgramFolder(const QString& folder) { OverrideExecutablePathForTesting(folder + "dunmere"); }

    CTestFolder m_folder;
    CSelectionSettings m_settings;
};

// Collects the lines the trace log writes at the error level and above.
class CErrorLines : public QObject
{
public:
    CErrorLines()
    {
        // The level is set before this object becomes the viewer, so only error lines and above
        // reach it.
        g_traceLog.SetLevel(LOGLEVEL_ERROR);
        g_traceLog.SetViewerWindow(this);
    }
    ~CErrorLines() override
    {
        // The viewer is detached before the level is turned off, so the log never holds a pointer
        // to a destroyed object.
        g_traceLog.SetViewerWindow(nullptr);
        g_traceLog.SetLevel(LOGLEVEL_OFF);
    }
    QString Text()
    {
        // Trace lines come as posted events; delivering the pending ones here puts every line
        // logged so far into the text.
        QCoreApplication::sendPostedEvents(this);
        return QString::fromLatin1(m_lines.join('\n'));
    }

protected:
    bool event(QEvent* e) override
    {
        // Any other event goes to QObject as usual.
        if (e->type() != CTraceLineEvent::EventType())
            return QObject::event(e);
        m_lines.append(static_cast<CTraceLineEvent*>(e)->Line());
        return true;
    }

private:
    QByteArrayList m_lines;
};

} // namespace

TEST_F(SelectionSettingsTest, LoadsTheDefaultFileOfTheProgramFolder)
{
    const QString locale = LocaleLanguage();
    // Where osrpath falls back to when a read file gives none or an empty one: ostrel in the
    // program folder.
    const QString folderOstrel = m_folder.File("ostrel");
    const struct
    {
        const char* label;
        const char* content; // nullptr: no file
        bool read;
        // Empty when the dnm element has no language attribute; the locale language when nothing
        // was read or there is no dnm element.
        QString language;
        QString osrpath;
    } cases[] = {
        {"no file", nullptr, false, locale, ""},
        {"both attributes", R"(<dunmere-settings><dnm language="en" osrpath="/opt/osr/ostrel"/></dunmere-settings>)",
         true, "en", "/opt/osr/ostrel"},
        {"no osrpath", R"(<dunmere-settings><dnm language="de"/></dunmere-settings>)", true, "de", folderOstrel},
        {"empty osrpath", R"(<dunmere-settings><dnm language="en" osrpath=""/></dunmere-settings>)", true, "en",
         folderOstrel},
        {"no language", R"(<dunmere-settings><dnm osrpath="/opt/osr/ostrel"/></dunmere-settings>)", true, "",
         "/opt/osr/ostrel"},
        {"no dnm element", "<dunmere-settings/>", true, locale, folderOstrel},
        {"Windows-1252 path",
         "<dunmere-settings><dnm language=\"de\" osrpath=\"/opt/Pr\xfc"
         "fung/ostrel\"/></dunmere-settings>",
         true, "de", QStringLiteral("/opt/Prüfung/ostrel")},
        {"broken XML", R"(<dunmere-settings><dnm language="de" osrpath="/x">)", false, locale, ""},
        {"another root", R"(<ostrel32-settings><dnm language="de" osrpath="/x"/></ostrel32-settings>)", false, locale,
         ""},
        {"empty file", "", false, locale, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The file is removed before each case, so an earlier case's content cannot stand in for
        // "no file".
        QFile::remove(m_folder.File("Dunmere.cfg"));
        if (c.content)
            m_folder.Write("Dunmere.cfg", c.content);
        // What an earlier load left must not survive.
        m_settings.language = "xx";
        m_settings.osrpath = "/left/over";
        // A failed load must still clear osrpath and reset language, as the "xx" and "/left/over"
        // values would otherwise show.
        EXPECT_EQ(m_settings.Load(), c.read);
        EXPECT_EQ(m_settings.language, c.language);
        EXPECT_EQ(m_settings.osrpath, c.osrpath);
    }
}

TEST_F(SelectionSettingsTest, SavesLanguageThenPathAndReadsThemBack)
{
    m_settings.language = "en";
    m_settings.osrpath = QStringLiteral("/opt/Prüfung & Co/ostrel");
    ASSERT_TRUE(m_settings.Save());
    const QByteArray written = m_folder.Read("Dunmere.cfg");
    // The root element is written as the reader expects it.
    EXPECT_TRUE(written.contains("<dunmere-settings>")) << written.constData();
    // Attributes come language first, then osrpath; ü is written as the single byte 0xFC and & is
    // escaped as &amp;.
    EXPECT_TRUE(written.contains("<dnm language=\"en\" osrpath=\"/opt/Pr\xfc"
                                 "fung &amp; Co/ostrel\" />"))
        << written.constData();

    CSelectionSettings read;
    ASSERT_TRUE(read.Load(m_folder.File("Dunmere.cfg")));
    EXPECT_EQ(read.language, "en");
    EXPECT_EQ(read.osrpath, m_settings.osrpath);

    // An explicit path is written where it says, the default file stays as it was.
    m_settings.language = "de";
    ASSERT_TRUE(m_settings.Save(m_folder.File("other.cfg")));
    EXPECT_TRUE(m_folder.Read("other.cfg").contains("language=\"de\""));
    // The default file is byte for byte what the first save wrote.
    EXPECT_EQ(m_folder.Read("Dunmere.cfg"), written);
}

// A settings file that could not be written is reported and logged, and what was there stays.
TEST_F(SelectionSettingsTest, FailedWriteIsReportedAndLogged)
{
    // The content that must still be there after the failed save.
    const QByteArray before = R"(<dunmere-settings><dnm language="de" osrpath="/opt/osr/ostrel"/></dunmere-settings>)";
    m_settings.language = "en";
    m_settings.osrpath = "/new/ostrel";

    {
        SCOPED_TRACE("a full disk");
        CSmallFileSystem disk;
        UseProgramFolder(disk.Path());
        QFile file(disk.File("Dunmere.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        file.close();
        // The disk is filled only after the old file is in place, so the save meets no room while
        // the old content exists.
        disk.Fill(0);
        CErrorLines log;
        EXPECT_FALSE(m_settings.Save());
        // The error line names the method and the file path in its local 8-bit encoding.
        EXPECT_TRUE(
            log.Text().contains("CSelectionSettings::Save FAILED " + QFile::encodeName(disk.File("Dunmere.cfg"))))
            << log.Text().toStdString();
        // A missing file reads as an empty array, which fails this check as well.
        EXPECT_EQ(ReadWholeFile(disk.File("Dunmere.cfg")).value_or(QByteArray()), before);
    }
    {
        SCOPED_TRACE("a folder in the file's place");
        UseProgramFolder(m_folder.Path());
        // A folder with an entry inside it takes the file's name, so no file can be written there.
        ASSERT_TRUE(QDir().mkpath(m_folder.File("Dunmere.cfg/inside")));
        CErrorLines log;
        EXPECT_FALSE(m_settings.Save());
        // The logged line carries the source file name followed by a bracket.
        EXPECT_TRUE(log.Text().contains("SelectionSettings.cpp[")) << log.Text().toStdString();
        EXPECT_TRUE(QFileInfo(m_folder.File("Dunmere.cfg/inside")).isDir());
    }
}
