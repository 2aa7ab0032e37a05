/*
 * Tests the HTML control and the viewer dialog. They check that app links go to OnAppCmd without
 * navigating, and that a title and body given before LoadBlankPage wait and appear once it runs.
 * They also check that ShowHtml shows its text in a maximized dialog closed by its OK button, and
 * that help paths are found whatever their letter case, fragment included. Modal dialogs are
 * driven by a zero-delay timer that fires inside the dialog's own event loop.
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
#include "HtmlViewerDlg.h"
#include "TestSupport.h"

namespace {

// Records each program command instead of acting on it, so the test can compare what arrived.
class CRecordingHtmlCtrl : public CHtmlCtrl
{
public:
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
    // One character past the start puts the cursor inside the link, so the centre of its rectangle
    // lies over the link text.
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = control.cursorRect(inside).center();
    QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

TEST(HtmlCtrl, AppLinksGoToTheProgramAndNeverNavigate)
{
    CRecordingHtmlCtrl control;
    control.resize(500, 300);
    control.show();
    control.LoadBlankPage();
    // The second link's scheme is written "App:"; the test expects only the lower-case prefix to
    // count as a program command.
    ASSERT_TRUE(control.SetBody("<a href='app:word'>program</a> <a href='App:other'>capital</a>"));
    ClickLinkText(control, "program");
    EXPECT_EQ(control.commands, QStringList{"word"});
    // An empty source shows no navigation took place.
    EXPECT_TRUE(control.source().isEmpty());
    EXPECT_TRUE(control.IsContentMode());

    ClickLinkText(control, "capital");
    EXPECT_EQ(control.commands, QStringList{"word"});
    EXPECT_FALSE(control.source().isEmpty()) << "navigated like any other address";
}

TEST(HtmlCtrl, TitleAndBodyWaitForTheBlankPage)
{
    CHtmlCtrl control;
    // Both calls are refused before the blank page exists, yet the body shows once it loads.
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
    // The timer fires only once the dialog's loop runs; the lambda reads the text, checks the
    // state and clicks OK so the call returns Accepted.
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

    EXPECT_EQ(FindFileIgnoringCase(root + "/help/dunmere_help_de.htm"), file);
    // The fragment is kept and put back after the found path.
    EXPECT_EQ(FindFileIgnoringCase(root + "/HELP/DUNMERE_HELP_DE.HTM#ergebnisse"), file + "#ergebnisse");
    // A file that cannot be found comes back as given.
    EXPECT_EQ(FindFileIgnoringCase(root + "/Help/missing.htm"), root + "/Help/missing.htm");

    CHtmlViewerDlg dialog;
    QString shown;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.HtmlCtrl()->toPlainText();
        dialog.accept();
    });
    dialog.ShowUrl(root + "/help/dunmere_help_de.htm#ergebnisse");
    EXPECT_TRUE(shown.contains("Hilfe"));
    EXPECT_EQ(dialog.HtmlCtrl()->source().fragment(), "ergebnisse");
}
