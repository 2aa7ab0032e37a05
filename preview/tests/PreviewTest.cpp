// The version notice on the offscreen platform, with a stand-in for the desktop's handler
// that records the addresses it is handed.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "Form1.h"
#include "HyperLinkStatic.h"
#include "PreviewPicture.h"
#include "PreviewSettings.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

// Each test starts with a recording xdg-open first on PATH, an empty log, and no registry value
// under either root; TearDown puts PATH back.
class PreviewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // "xdg-open" first on the search path: writes each argument to a line of a file.
        m_folder.Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.log\"; done\n");
        // The script only runs as the handler if the owner's execute bit is set.
        QFile::setPermissions(m_folder.File("xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        // The folder is prepended to PATH, so it is searched before any real handler; the old
        // value is kept for TearDown.
        qputenv("PATH", QDir::toNativeSeparators(m_folder.Path()).toLocal8Bit() + ":" + m_path);
        CRegistry::DeleteKey(RegistryRoot::CurrentUser, CPreviewSettings::kKey);
        CRegistry::DeleteKey(RegistryRoot::LocalMachine, CPreviewSettings::kKey);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    // The lines the handler wrote once it has written `count` of them (it runs detached).
    QStringList Opened(int count)
    {
        QElapsedTimer timer;
        timer.start();
        QStringList lines;
        // The whole log is reread on each pass because the handler appends from another process.
        // The loop stops at count lines or after 30 seconds, returning whatever was read, so an
        // equality check also catches lines that are missing or extra.
        do {
            QFile log(m_folder.File("xdg-open.log"));
            if (log.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= count)
                break;
            // qWait processes events while it waits, so clicks already queued can be delivered.
            QTest::qWait(20);
        } while (timer.elapsed() < 30000);
        return lines;
    }

    CTestFolder m_folder;
    QByteArray m_path;
};

// Only the machine value is written, so WebAddress finds no user value and falls through to
// LocalMachine.
TEST_F(PreviewTest, BothLinksHandTheAddressToTheDesktopAndNothingElseOpensIt)
{
    const QString address = QStringLiteral("https://updates.example/ostrel");
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, CPreviewSettings::kKey,
                                       CPreviewSettings::kWebAddressValue, address));
    TForm1 form(CPreviewSettings::WebAddress());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "OSTREL 4 Preview");
    // The width is fixed by setFixedSize; the height depends on how far the paragraphs wrapped.
    EXPECT_EQ(form.width(), 696);
    // Nothing overlaps and everything lies inside the window.
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    // Every ordered pair is compared, and a label is skipped against itself.
    for (QLabel* a : labels) {
        EXPECT_TRUE(form.rect().contains(a->geometry())) << a->objectName().toStdString();
        for (QLabel* b : labels)
            EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " " << b->objectName().toStdString();
    }
    EXPECT_EQ(form.Label3()->text(), address);

    // Clicks on a paragraph, an empty spot and the picture must open nothing: the exact one-line
    // check after the Label3 click would see any extra line.
    QTest::mouseClick(form.findChild<QLabel*>("Label1"), Qt::LeftButton);
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(10, 460));
    QTest::mouseClick(form.findChild<QLabel*>("Image1"), Qt::LeftButton);
    QTest::mouseClick(form.Label3(), Qt::LeftButton);
    EXPECT_EQ(Opened(1), QStringList{address});
    QTest::mouseClick(form.Label6(), Qt::LeftButton);
    // The log accumulates, so the second link adds a second identical line.
    EXPECT_EQ(Opened(2), QStringList(2, address));

    ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(form.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/preview.png")));
}

// Without an address the notice links nowhere, least of all to someone else's site: both
// sentences stand without a link, and clicking where the link would be opens nothing.
TEST_F(PreviewTest, WithoutAnAddressThereIsNoLink)
{
    // SetUp removed both keys, so there is no address.
    ASSERT_EQ(CPreviewSettings::WebAddress(), QString());
    TForm1 form(CPreviewSettings::WebAddress());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (CHyperLinkStatic* link : {form.Label3(), form.Label6()}) {
        SCOPED_TRACE(link->objectName().toStdString());
        EXPECT_FALSE(link->isVisible());
        EXPECT_FALSE(link->HasAddress());
    }
    QLabel* sentence = form.findChild<QLabel*>("Label2");
    QTest::mouseClick(sentence, Qt::LeftButton);
    // This is 20 pixels right of and 5 below the sentence's top-right corner, where a link would
    // start, since a link sits at least 8 pixels past the sentence.
    QTest::mouseClick(&form, Qt::LeftButton, {}, sentence->geometry().topRight() + QPoint(20, 5));
    ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(form.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/preview-no-address.png")));

    // The handler's first line is the address of a notice that has one: nothing came before.
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CPreviewSettings::kKey,
                                       CPreviewSettings::kWebAddressValue, "https://updates.example/"));
    // If any earlier click had run the handler, the log's first line would not be this form's
    // address.
    TForm1 linked(CPreviewSettings::WebAddress());
    linked.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&linked));
    QTest::mouseClick(linked.Label3(), Qt::LeftButton);
    EXPECT_EQ(Opened(1), QStringList{"https://updates.example/"});
}

TEST_F(PreviewTest, TheAddressIsASettingAndOnlyAWebAddressIsTaken)
{
    struct Case
    {
        const char* label;
        const char* user;
        const char* machine;
        QString expected;
    } cases[] = {
        {"none", nullptr, nullptr, QString()},
        {"machine", nullptr, "https://example.org/ostrel", "https://example.org/ostrel"},
        {"user before machine", "http://intranet.local/o3", "https://example.org/ostrel", "http://intranet.local/o3"},
        {"local file", "file:///etc/passwd", nullptr, QString()},
        {"handler option", "--manual", nullptr, QString()},
        {"no host", "https://", nullptr, QString()},
        {"bad user, good machine", "ftp://x.org", "https://example.org/", "https://example.org/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both keys are cleared on each pass so no case inherits values from the one before.
        CRegistry::DeleteKey(RegistryRoot::CurrentUser, CPreviewSettings::kKey);
        CRegistry::DeleteKey(RegistryRoot::LocalMachine, CPreviewSettings::kKey);
        if (c.user) {
            ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CPreviewSettings::kKey,
                                               CPreviewSettings::kWebAddressValue, c.user));
        }
        if (c.machine) {
            ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, CPreviewSettings::kKey,
                                               CPreviewSettings::kWebAddressValue, c.machine));
        }
        EXPECT_EQ(CPreviewSettings::WebAddress(), c.expected);
    }

    // Unlike the writes in the loop, this write's result is not checked.
    CRegistry::WriteString(RegistryRoot::CurrentUser, CPreviewSettings::kKey, CPreviewSettings::kWebAddressValue,
                           "https://example.org/ostrel");
    TForm1 form(CPreviewSettings::WebAddress());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Label6 shows the address as its text.
    EXPECT_EQ(form.Label6()->text(), "https://example.org/ostrel");
    QTest::mouseClick(form.Label6(), Qt::LeftButton);
    EXPECT_EQ(Opened(1), QStringList{"https://example.org/ostrel"});
}

TEST(PreviewPictureTest, ThePictureIsPartOfTheProgram)
{
    const QImage picture = CPreviewPicture::Draw();
    EXPECT_EQ(picture.size(), QSize(CPreviewPicture::kWidth, CPreviewPicture::kHeight));
    // The point (10, 8) lies in the gradient caption and (200, 150) inside the white results grid.
    EXPECT_NE(picture.pixel(10, 8), picture.pixel(200, 150)); // caption differs from the grid
}

} // namespace
