/*
 * Tests CHtmlLabel's link handling and the link opener: which link a click opens, which targets
 * are refused, the hand cursor, the legend labels' painting, and how local files, web links and
 * mail links leave the program. Tests either swap the link handler for one that records URLs or
 * swap the desktop opener for a shell script that writes its arguments to a file.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "HtmlCtrl.h"
#include "HtmlLabel.h"
#include "HtmlLinkOpener.h"
#include "HtmlViewerDlg.h"
#include "MailtoLink.h"
#include "Process.h"

namespace {

class HtmlLabelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every opened link is recorded here instead of leaving the program. The four links cover
        // a web page, two refused schemes and a mail address.
        SetHtmlLinkHandler([this](const QUrl& url) { m_opened << url.toString(); });
        m_label.SetText("<a href='http://a.example/'>first</a> <a href='javascript:alert(1)'>script</a> "
                        "<a href='exec:rm'>exec</a> <a href='mailto:info@example.com'>mail</a>");
        m_label.resize(400, 40);
        m_label.grab(); // paints, which lays out the links
    }
    // An empty handler puts the default back, so later tests reach the real opener or their own
    // override.
    void TearDown() override { SetHtmlLinkHandler({}); }

    // The middle of the link drawn with this target.
    QPoint LinkCentre(const QString& target) const
    {
        // The first link with this target and a non-empty region wins; the centre of its bounding
        // box is a point inside the drawn word.
        const CHtmlTextRenderer& renderer = m_label.Renderer();
        for (int i = 0; i < renderer.LinkCount(); ++i) {
            const HtmlLink link = renderer.GetLink(i);
            if (link.target == target && !link.region.isEmpty())
                return link.region.boundingRect().center();
        }
        // A missing link fails the test, but a default point is still returned so the test can go
        // on.
        ADD_FAILURE() << "no link to " << target.toStdString();
        return {};
    }

    // Press and release take separate points, so a test can move between them.
    void Click(QPoint press, QPoint release)
    {
        QTest::mousePress(&m_label, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseRelease(&m_label, Qt::LeftButton, Qt::NoModifier, release);
    }

    CHtmlLabel m_label;
    QStringList m_opened;
};

} // namespace

TEST_F(HtmlLabelTest, OpensALinkPressedAndReleasedOverIt)
{
    // A link opens only when press and release fall on the same link. Releasing on another link,
    // then on an empty corner, opens nothing. Releasing two pixels to the right, still on "first",
    // opens it once, and the mail click adds the second entry.
    Click(LinkCentre("http://a.example/"), LinkCentre("mailto:info@example.com"));
    EXPECT_TRUE(m_opened.isEmpty());
    Click(LinkCentre("http://a.example/"), QPoint(399, 39));
    EXPECT_TRUE(m_opened.isEmpty());
    Click(LinkCentre("http://a.example/"), LinkCentre("http://a.example/") + QPoint(2, 0));
    EXPECT_EQ(m_opened, QStringList{"http://a.example/"});
    Click(LinkCentre("mailto:info@example.com"), LinkCentre("mailto:info@example.com"));
    EXPECT_EQ(m_opened.size(), 2);
}

TEST_F(HtmlLabelTest, TargetsOtherThanWebMailAndFilesAreRefused)
{
    // Clicking the javascript: and exec: links reaches no handler. The lists below fix which
    // targets pass IsOpenableHtmlLinkTarget. A file URL fails this check, yet OpenHtmlLinkTarget
    // still shows local files in the program's viewer, as LocalFilesOpenInTheProgramsViewer shows.
    Click(LinkCentre("javascript:alert(1)"), LinkCentre("javascript:alert(1)"));
    Click(LinkCentre("exec:rm"), LinkCentre("exec:rm"));
    EXPECT_TRUE(m_opened.isEmpty());
    for (const char* target : {"http://x.example/", "https://x.example/a?b=1", "mailto:a@b.example"})
        EXPECT_TRUE(IsOpenableHtmlLinkTarget(target)) << target;
    for (const char* target :
         {"javascript:alert(1)", "exec:rm", "help.htm", "", "ftp://x.example/", "vbscript:x", "file:///tmp/help.htm"})
        EXPECT_FALSE(IsOpenableHtmlLinkTarget(target)) << target;
}

TEST_F(HtmlLabelTest, HandCursorOnlyOverLinks)
{
    const auto move = [this](QPoint at) {
        // A move with no buttons pressed, sent straight to the label with the matching global
        // position.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), m_label.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&m_label, &event);
    };
    move(LinkCentre("http://a.example/"));
    EXPECT_GE(m_label.HoverLink(), 0);
    EXPECT_EQ(m_label.cursor().shape(), Qt::PointingHandCursor);
    move(QPoint(399, 39));
    EXPECT_EQ(m_label.HoverLink(), -1);
    EXPECT_EQ(m_label.cursor().shape(), Qt::ArrowCursor);
}

TEST(HtmlLabel, PictureOfTheLegendLabels)
{
    // Three fixed-size labels in a row, one per legend entry, each with its own background colour.
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    const struct
    {
        COLORREF color;
        const char* text;
    } legend[] = {
        {RGB(190, 255, 190), "Einsatz möglich"},
        {RGB(255, 255, 190), "Einsatz nach Prüfung möglich"},
        {RGB(255, 190, 190), "Einsatz nicht möglich"},
    };
    for (const auto& entry : legend) {
        auto* label = new CHtmlLabel(&row);
        label->SetBackgroundColor(entry.color);
        // The text is wrapped in a 9pt Arial font tag, with a space before the words.
        label->SetText(QStringLiteral("<font size='9pt' face='Arial'> ") + QString::fromUtf8(entry.text) + "</font>");
        label->setFixedSize(190, 18);
        // A set background colour makes the label opaque, and the pixel check below depends on
        // that.
        EXPECT_FALSE(label->IsTransparent());
        layout->addWidget(label);
    }
    row.resize(620, 30);
    const QImage picture = row.grab().toImage();
    // Each label is filled with its class colour.
    EXPECT_EQ(picture.pixelColor(layout->itemAt(0)->geometry().topLeft() + QPoint(1, 1)), QColor(190, 255, 190));
    // The picture is saved under OSR_ARTIFACT_DIR, created if missing, so a person can look at it.
    QDir().mkpath(OSR_ARTIFACT_DIR);
    EXPECT_TRUE(picture.save(QStringLiteral(OSR_ARTIFACT_DIR "/html-legend-labels.png")));
}

// A local file never goes to the desktop's opener (which would launch a ".desktop" file); it
// opens in the program's own viewer, which shows it as a page.
TEST(HtmlLabel, LocalFilesOpenInTheProgramsViewer)
{
    QStringList opened;
    SetHtmlLinkHandler([&opened](const QUrl& url) { opened << url.toString(); });
    QTemporaryDir folder;
    const QString launcher = folder.path() + "/run.desktop";
    QFile file(launcher);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=touch /tmp/launched\n");
    file.close();
    // The viewer is modal: look for it until it is up, then close it.
    QString shown;
    QTimer watch;
    // OpenHtmlLinkTarget blocks in the viewer's modal loop, and this timer fires inside that loop
    // every 10 ms. It finds the visible viewer, records the file its HtmlCtrl shows, and rejects
    // the viewer so the call can return.
    QObject::connect(&watch, &QTimer::timeout, [&shown, &watch] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* viewer = dynamic_cast<CHtmlViewerDlg*>(widget); viewer && viewer->isVisible()) {
                shown = viewer->HtmlCtrl()->source().toLocalFile();
                watch.stop();
                viewer->reject();
            }
    });
    watch.start(10);
    EXPECT_TRUE(OpenHtmlLinkTarget(QUrl::fromLocalFile(launcher).toString()));
    // The recording handler is never called for a local file.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
    EXPECT_EQ(shown, launcher) << "shown in the program's viewer";
    SetHtmlLinkHandler({});
}

// Without a handler a web link goes to the desktop's opener that every program uses, as one
// argument with what the address needs escaped.
TEST(HtmlLabel, AWebLinkGoesToTheDesktopsOpener)
{
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("opened"));
    const QString opener = folder.filePath(QStringLiteral("opener"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its argument count and first argument to a .part file, then renames it.
    // The record therefore appears only when complete, and the wait below cannot read half a line.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    OverrideDesktopOpenerForTesting(opener);

    // The expected "1|" and the unchanged address show one argument, with %20 and & kept as they
    // were.
    EXPECT_TRUE(OpenHtmlLinkTarget(QStringLiteral("https://a.example/find?q=a%20b&lang=de")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("1|https://a.example/find?q=a%20b&lang=de"));

    // No opener at all: the link is not reported as opened.
    OverrideDesktopOpenerForTesting(folder.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(OpenHtmlLinkTarget(QStringLiteral("https://a.example/")));
    // An empty path restores the real opener for later tests.
    OverrideDesktopOpenerForTesting(QString());
}

// A mail link of a text reaches the mail program only as the program's mail rule builds it:
// plain recipients, at most one subject and one body, every other byte encoded again. A link
// with anything more (an attachment, a copy, a header, an option) is not opened at all.
TEST(HtmlLabel, AMailLinkKeepsTheProgramsMailRule)
{
    const struct
    {
        const char* link;
        const char* handed; // nullptr: refused
    } cases[] = {
        {"mailto:info@example.org?attach=secret.key&cc=other@example.net", nullptr},
        {"mailto:info@example.org?bcc=spy@example.net", nullptr},
        {"mailto:info@example.org?subject=a&subject=b", nullptr},
        {"mailto:info@example.org?x-mailer=x", nullptr},
        {"mailto:-oProxyCommand=x@example.org", nullptr},
        {"mailto:%22a%20b%22@example.org", nullptr},
        {"mailto:info@example.org,%2Dx@example.org", nullptr},
        {"mailto:info@example.org#top", nullptr},
        {"mailto:?subject=nobody", nullptr},
        {"mailto:info@example.org", "mailto:info@example.org"},
        {"MAILTO:info@example.org,sales@example.org?SUBJECT=Offer%20A&body=Line%201%0D%0ALine%202",
         "mailto:info@example.org?to=sales@example.org&subject=Offer%20A&body=Line%201%0D%0ALine%202"},
        {"mailto:info@example.org?subject=a%0Abcc:%20x@example.net",
         "mailto:info@example.org?subject=a%20bcc%3A%20x%40example.net"},
    };
    // In the rebuilt links, MAILTO and SUBJECT become lower case and a second recipient moves into
    // a to= parameter. A line break in the subject becomes %20, with ':' and '@' encoded, so
    // "bcc:" stays text inside the subject.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // PlainMailLink returns the rebuilt link or nothing. "refused" stands for nothing, so one
        // comparison covers both outcomes.
        const std::optional<QString> plain = PlainMailLink(QString::fromLatin1(c.link));
        EXPECT_EQ(plain.value_or(QStringLiteral("refused")).toStdString(), c.handed ? c.handed : "refused");
        // IsOpenableHtmlLinkTarget accepts a mail link exactly when PlainMailLink does.
        EXPECT_EQ(IsOpenableHtmlLinkTarget(QString::fromLatin1(c.link)), c.handed != nullptr);
    }

    // As a user clicks them in a text: the hostile link reaches nothing, the plain one the
    // mail program as the rule builds it.
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("opened"));
    const QString opener = folder.filePath(QStringLiteral("opener"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // This script appends one line per call, so the record shows how many clicks reached the
    // opener.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    OverrideDesktopOpenerForTesting(opener);
    const QString hostile = QStringLiteral("mailto:info@example.org?attach=secret.key&cc=other@example.net");
    const QString plain = QStringLiteral("mailto:info@example.org?subject=offer%20a");
    // No link handler is set here, so clicks go to the overridden desktop opener.
    CHtmlLabel label;
    label.SetText(QStringLiteral("<a href='%1'>hostile</a> <a href='%2'>plain</a>").arg(hostile, plain));
    label.resize(400, 40);
    label.grab();
    // Clicks the centre of the first drawn link with this target; returns false when no such link
    // was laid out.
    const auto click = [&label](const QString& target) {
        for (int i = 0; i < label.Renderer().LinkCount(); ++i)
            if (const HtmlLink link = label.Renderer().GetLink(i); link.target == target && !link.region.isEmpty()) {
                const QPoint centre = link.region.boundingRect().center();
                QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, centre);
                QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, centre);
                return true;
            }
        return false;
    };
    EXPECT_FALSE(OpenHtmlLinkTarget(hostile));
    ASSERT_TRUE(click(hostile));
    ASSERT_TRUE(click(plain));
    // Only the plain link's line is expected: one call, one argument, the link unchanged.
    const QByteArray expected = "1|" + plain.toLatin1() + '\n';
    // Waits up to 30 seconds until a complete line is in the record.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile opened(record);
            return opened.open(QIODevice::ReadOnly) && opened.readAll().endsWith('\n');
        },
        30000));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), expected);
    OverrideDesktopOpenerForTesting(QString());
}
