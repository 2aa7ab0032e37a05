/*
 * Tests of CHtmlCtrl, its links and CHtmlViewerDlg, the dialog that shows it. A fixture writes two
 * pages into a test folder, records each URL handed to the desktop through SetHtmlLinkHandler and
 * reads refusals from a trace file; each link of the first page is activated by a click and by Tab
 * and Enter, on a fresh control for each case. Further tests cover title and body set before the
 * blank page, the dialog showing a text or a URL, and FindFileIgnoringCase. Dialog tests act from
 * a zero-delay timer, since ShowHtml and ShowUrl return only when the dialog closes.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include "HtmlCtrl.h"
#include "HtmlLinkOpener.h"
#include "HtmlViewerDlg.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

class CRecordingHtmlCtrl : public CHtmlCtrl
{
public:
    // Every command passed to OnAppCmd, in order of arrival.
    QStringList commands;

protected:
    void OnAppCmd(const QString& command) override { commands << command; }
};

// Clicks the link whose text is given.
void ClickLinkText(CHtmlCtrl& control, const QString& text)
{
    const QTextCursor found = control.document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(control.document());
    // One character past the start puts the cursor inside the link, away from the text before it.
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = control.cursorRect(inside).center();
    QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Tabs from the top of the page to the link whose text is given, then presses Enter.
void TabToLinkAndPressEnter(CHtmlCtrl& control, const QString& text)
{
    control.setFocus();
    control.moveCursor(QTextCursor::Start);
    // Each Tab selects the next link; the 20-tab limit ends a search that never reaches the text,
    // and the assertion below then fails.
    for (int tabs = 0; tabs < 20 && control.textCursor().selectedText() != text; ++tabs)
        QTest::keyClick(&control, Qt::Key_Tab);
    ASSERT_EQ(control.textCursor().selectedText(), text);
    QTest::keyClick(&control, Qt::Key_Return);
}

// A page whose links lead everywhere a help or information page may point, beside the
// local page one of them opens; refused links are logged to a file of the test.
class HtmlCtrlLinks : public testing::Test
{
protected:
    void SetUp() override
    {
        m_root = QDir(m_folder.Path()).absolutePath();
        WriteFile("Links.htm",
                  "<html><body><p>Links</p>"
                  "<a href='app:word'>program</a> <a href='App:other'>capital</a> "
                  "<a href='https://example.org/info?x=1'>web</a> <a href='mailto:info@example.org'>mail</a> "
                  "<a href='javascript:alert(1)'>script</a> <a href='ftp://example.org/f'>transfer</a> "
                  "<a href='SECOND.htm#part'>local</a></body></html>");
        WriteFile("Second.htm", "<html><body><p>Second page</p><a name='part'>Part</a></body></html>");
        // URLs the control hands on are recorded in m_handed instead of being opened.
        SetHtmlLinkHandler([this](const QUrl& url) { m_handed << url.toString(); });
        g_traceLog.SetLevel(LOGLEVEL_WARNING);
        // The log is opened at warning level and read back by Log to find the refusal lines.
        ASSERT_TRUE(g_traceLog.Open(m_folder.File("trace.log").toUtf8().constData()));
    }
    void TearDown() override
    {
        // The handler and the log are global, so both are reset for the next test.
        SetHtmlLinkHandler({});
        g_traceLog.Close();
        g_traceLog.SetLevel(LOGLEVEL_OFF);
    }

    void WriteFile(const QString& name, const QByteArray& html) const
    {
        QFile out(m_root + "/" + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(html);
    }
    QString Page(const QString& name) const { return m_root + "/" + name; }
    QByteArray Log() const
    {
        QFile log(m_folder.File("trace.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    CTestFolder m_folder;
    QString m_root;
    QStringList m_handed;
};

enum class Activation { Click, Keys };

void Activate(Activation way, CHtmlCtrl& control, const QString& text)
{
    if (way == Activation::Click)
        ClickLinkText(control, text);
    else
        TabToLinkAndPressEnter(control, text);
}

} // namespace

TEST_F(HtmlCtrlLinks, EachLinkGoesWhereItBelongsWhetherClickedOrActivatedWithTheKeyboard)
{
    struct Case
    {
        const char* link;
        QStringList commands; // reached OnAppCmd
        QStringList handed;   // given to the desktop
        const char* logged;   // refused with this line; nullptr when nothing was refused
        const char* page;     // shown afterwards
    };
    // Only lower-case "app:" reaches OnAppCmd, with the scheme taken off; https and mailto are
    // handed to the desktop, other schemes are refused and logged, and only the local link leaves
    // Links.htm.
    const Case cases[] = {
        {"program", {"word"}, {}, nullptr, "Links.htm"},
        // Not the program's: it goes the way of any other address, and no one knows "app".
        {"capital", {}, {}, "refused: app:other", "Links.htm"},
        {"web", {}, {"https://example.org/info?x=1"}, nullptr, "Links.htm"},
        {"mail", {}, {"mailto:info@example.org"}, nullptr, "Links.htm"},
        {"script", {}, {}, "refused: javascript:alert(1)", "Links.htm"},
        {"transfer", {}, {}, "refused: ftp://example.org/f", "Links.htm"},
        {"local", {}, {}, nullptr, "Second.htm"},
    };
    for (const Activation way : {Activation::Click, Activation::Keys}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.link) + (way == Activation::Click ? " clicked" : " by keys"));
            m_handed.clear();
            CRecordingHtmlCtrl control;
            control.resize(600, 300);
            control.show();
            // The lower-case name still opens Links.htm, the name the control's source reports
            // afterwards.
            control.Navigate(Page("links.htm"));
            ASSERT_TRUE(control.toPlainText().contains("Links"));

            Activate(way, control, c.link);
            EXPECT_EQ(control.commands, c.commands);
            EXPECT_EQ(m_handed, c.handed);
            EXPECT_EQ(control.source().toLocalFile(), Page(c.page));
            if (c.logged) {
                EXPECT_TRUE(Log().contains(c.logged)) << Log().toStdString();
            }
        }
    }
    // Keyboard activation of "local" reaches the anchor "part" of Second.htm, though the link
    // writes its name in upper case.
    CRecordingHtmlCtrl control;
    control.Navigate(Page("links.htm"));
    TabToLinkAndPressEnter(control, "local");
    EXPECT_TRUE(control.toPlainText().contains("Second page"));
    EXPECT_EQ(control.source().fragment(), "part");
}

TEST(HtmlCtrl, TitleAndBodyWaitForTheBlankPage)
{
    CHtmlCtrl control;
    // Before LoadBlankPage both calls return false and nothing shows; the title and body are kept
    // and appear once the blank page is loaded.
    EXPECT_FALSE(control.SetTitle("Title"));
    EXPECT_FALSE(control.SetBody("<b>Body</b>"));
    EXPECT_FALSE(control.toPlainText().contains("Body"));
    control.LoadBlankPage();
    EXPECT_TRUE(control.toPlainText().contains("Body"));
    EXPECT_EQ(control.documentTitle(), "Title");
    EXPECT_EQ(control.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(HtmlViewerDlg, ShowHtmlShowsItsBodyAndClosesWithTheButton)
{
    CHtmlViewerDlg dialog;
    QString shown;
    // ShowHtml runs the dialog modally, so the checks and the click on IDOK run from the event
    // loop inside it.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.HtmlCtrl()->toPlainText();
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(dialog.HtmlCtrl()->objectName(), "1050");
        dialog.findChild<QPushButton*>("IDOK")->click();
    });
    EXPECT_EQ(dialog.ShowHtml("Hilfe", "<p>Seite <b>eins</b></p>"), QDialog::Accepted);
    EXPECT_EQ(dialog.Mode(), CHtmlViewerDlg::ModeText);
    EXPECT_TRUE(shown.contains("Seite eins"));
}

TEST(HtmlViewerDlg, HelpFilesAreFoundWhateverTheCaseOfTheirNames)
{
    CTestFolder folder;
    const QString root = QDir(folder.Path()).absolutePath();
    QDir(root).mkpath("Help");
    const QString file = root + "/Help/Dunmere_Help_de.htm";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<html><body><h1>Hilfe</h1><a name='ergebnisse'>Ergebnisse</a></body></html>");
    out.close();

    // Each part of the path is matched without regard to case, a "#" fragment is kept, and a path
    // that is not found comes back unchanged.
    EXPECT_EQ(FindFileIgnoringCase(root + "/help/dunmere_help_de.htm"), file);
    EXPECT_EQ(FindFileIgnoringCase(root + "/HELP/DUNMERE_HELP_DE.HTM#ergebnisse"), file + "#ergebnisse");
    EXPECT_EQ(FindFileIgnoringCase(root + "/Help/missing.htm"), root + "/Help/missing.htm");

    CHtmlViewerDlg dialog;
    QString shown;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.HtmlCtrl()->toPlainText();
        dialog.accept();
    });
    // The lower-case URL opens the file and keeps its fragment.
    dialog.ShowUrl(root + "/help/dunmere_help_de.htm#ergebnisse");
    EXPECT_TRUE(shown.contains("Hilfe"));
    EXPECT_EQ(dialog.HtmlCtrl()->source().fragment(), "ergebnisse");
}

TEST_F(HtmlCtrlLinks, EnterOnALinkOfTheViewerActivatesTheLinkAndLeavesTheViewerOpen)
{
    CHtmlViewerDlg dialog;
    bool openAfterKeys = false;
    QString shown;
    // Enter on "web" hands its URL on and Enter on "program" hands nothing, and neither closes the
    // dialog; only then does a click on "local" change the page.
    QTimer::singleShot(0, &dialog, [&] {
        CHtmlCtrl& browser = *dialog.HtmlCtrl();
        TabToLinkAndPressEnter(browser, "web");
        TabToLinkAndPressEnter(browser, "program");
        openAfterKeys = dialog.isVisible();
        ClickLinkText(browser, "local");
        shown = browser.toPlainText();
        dialog.findChild<QPushButton*>("IDOK")->click();
    });
    EXPECT_EQ(dialog.ShowUrl(Page("links.htm")), QDialog::Accepted);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(m_handed, QStringList{"https://example.org/info?x=1"});
    EXPECT_TRUE(shown.contains("Second page"));
}
