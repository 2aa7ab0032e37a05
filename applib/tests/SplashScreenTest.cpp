/*
 * Tests the splash window in four ways. Download messages posted to it become a progress status
 * line. Green pixels of its bitmap are cut out of its window shape. Status and version texts are
 * painted only once their positions are set. A message box opened while it is shown gets the
 * stays-on-top flag. Picture builds the 120 by 80 test bitmap. Most tests reach the splash through
 * CWinAppEx, whose GetSplash, ShowSplash and HideSplash own and show it.
 */
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DibSection.h"
#include "ResourceData.h"
#include "SkinManager.h"
#include "SplashScreen.h"
#include "WidgetNotifier.h"
#include "WinAppEx.h"

namespace {

// The green squares cover the corner pixels (0,0) and (119,79), which the shape test expects
// outside the mask, while (10,0) lies just right of the first square and stays inside.
QImage Picture(bool greenCorners)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 210, 230));
    if (greenCorners) {
        QPainter painter(&image);
        painter.fillRect(0, 0, 10, 10, QColor(0, 255, 0));
        painter.fillRect(110, 70, 10, 10, QColor(0, 255, 0));
    }
    return image;
}

} // namespace

TEST(SplashScreen, DownloadMessagesShowTheProgress)
{
    CWinAppEx app;
    CSplashScreen* splash = app.GetSplash();
    splash->SetBitmapImage(Picture(false));
    splash->SetStatusPos(10, 40);
    app.ShowSplash();

    // The three messages are registered by name, so the test gets the same numbers the splash
    // window listens for.
    const UINT downloadFile = RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE");
    const UINT setFileSize = RegisterWindowMessage("UPLIFT_SET_FILESIZE");
    const UINT downloaded1KB = RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB");
    // Before any size message the size shows as 0.
    PostWindowMessage(splash, downloadFile, 0, QStringLiteral("ostrel"));
    // One kilobyte is counted before any size has arrived, so the line reads "ostrel 1 / 0 KB".
    PostWindowMessage(splash, downloaded1KB);
    QCoreApplication::processEvents();
    EXPECT_EQ(splash->GetStatusText(1), "ostrel 1 / 0 KB");

    // A new file name restarts the count: after one earlier kilobyte and three more, the line
    // shows 3 and not 4.
    PostWindowMessage(splash, downloadFile, 0, QStringLiteral("Ostrel32_Core"));
    PostWindowMessage(splash, setFileSize, 0, 3);
    for (int i = 0; i < 3; ++i)
        PostWindowMessage(splash, downloaded1KB);
    // Posted messages are handled only here and in posting order, so the size is known before the
    // three kilobytes are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(splash->GetStatusText(0), "Aktualisiere Datei");
    EXPECT_EQ(splash->GetStatusText(1), "Ostrel32_Core 3 / 3 KB");
    app.HideSplash();
    EXPECT_FALSE(splash->isVisible());
}

TEST(SplashScreen, GreenPixelsAreCutAway)
{
    CSplashScreen shaped;
    shaped.SetBitmapImage(Picture(true));
    shaped.Create();
    // The window takes the bitmap's size exactly.
    EXPECT_EQ(shaped.size(), QSize(120, 80));
    EXPECT_FALSE(shaped.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(shaped.mask().contains(QPoint(119, 79)));
    EXPECT_TRUE(shaped.mask().contains(QPoint(10, 0)));
    EXPECT_TRUE(shaped.mask().contains(QPoint(60, 40)));
    // No setter is called, yet the version text is filled in, here 1.0.0.0.
    EXPECT_EQ(shaped.GetVersionText(), "1.0.0.0");

    CSplashScreen plain;
    plain.SetBitmapImage(Picture(false));
    plain.Create();
    // The xor with the full rectangle is empty only if the mask covers the whole window, so a
    // bitmap without green is not shaped at all.
    EXPECT_TRUE(plain.mask().xored(QRegion(plain.rect())).isEmpty());
}

TEST(SplashScreen, TextsAppearOnlyWhereTheirPositionIsSet)
{
    CSplashScreen splash;
    splash.SetBitmapImage(Picture(false));
    splash.SetStatusText("Starte Anwendung...", 0);
    splash.SetStatusText(QString(300, 'x'), 1);
    EXPECT_EQ(splash.GetStatusText(0), "Starte Anwendung...");
    // A 300-character text is cut to 255.
    EXPECT_EQ(splash.GetStatusText(1).size(), 255);
    splash.SetStatusColor(qRgb(32, 32, 128));
    splash.SetVersionColor(qRgb(64, 64, 255));
    splash.Create();
    // Status position 0, 0: nothing but the bitmap.
    EXPECT_EQ(splash.grab().toImage().convertToFormat(QImage::Format_RGB32), Picture(false));

    splash.SetStatusPos(5, 30);
    // For position (5,30) the status area reaches 13 pixels above and below the given y, from 17
    // to 43, and runs to the bitmap's right edge at 120.
    EXPECT_EQ(splash.GetStatusRect(), QRect(QPoint(5, 17), QPoint(120, 43)));
    splash.SetVersionPos(5, 70);
    const QImage shown = splash.grab().toImage();
    const QImage plain = Picture(false);
    auto inkIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixel(x, y) != plain.pixel(x, y))
                    return true;
        return false;
    };
    // Rows 17 to 29 hold the status text; the version text set at y 70 is looked for likewise in
    // rows 57 to 69.
    EXPECT_TRUE(inkIn(QRect(5, 17, 100, 13)));
    EXPECT_TRUE(inkIn(QRect(5, 57, 100, 13)));
    // Escape does not close the splash window.
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_TRUE(splash.isVisible());
}

// The splash window as a person sees it, with the built-in skin's bitmap standing in for a
// program's picture; saved with the bitmap itself, four times enlarged, for a person to look at.
TEST(SplashScreen, ScreenshotWithTheBuiltInSkinBitmap)
{
    CDibSection bitmap;
    ASSERT_TRUE(bitmap.LoadBmpData(LoadResourceData("rcdata", IDR_SKIN_XPBLUE_BITMAP).value_or(QByteArray())));
    CWinAppEx app;
    CSplashScreen* splash = app.GetSplash();
    splash->SetBitmapImage(bitmap.ToImage());
    app.SetSplashVersionPos(4, 16);
    app.SetSplashVersionColor(qRgb(64, 64, 255));
    app.SetSplashStatusPos(4, 130);
    app.SetSplashStatusColor(qRgb(32, 32, 128));
    app.SetSplashStatusText("Starte Anwendung...", 0);
    app.ShowSplash();
    app.SetSplashStatusText("Datenbank", 1);
    // The skin bitmap's own size, 119 by 147, becomes the window size.
    EXPECT_EQ(splash->size(), QSize(119, 147));

    const QImage shot = splash->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(OSR_ARTIFACT_DIR "/splash-xpblue.png")));
    EXPECT_TRUE(
        bitmap.ToImage().scaled(119 * 4, 147 * 4).save(QStringLiteral(OSR_ARTIFACT_DIR "/xpblue-bitmap-4x.png")));
}

TEST(SplashScreen, ABoxWithoutOwnerComesInFrontOfIt)
{
    CWinAppEx app;
    app.GetSplash()->SetBitmapImage(Picture(false));
    app.ShowSplash();
    CWidgetNotifier notifier;
    Qt::WindowFlags flags;
    // A zero timer fires inside the modal loop of the box, records its flags and accepts it, so
    // MessageBox returns and the test goes on.
    QTimer::singleShot(0, [&flags] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            flags = box->windowFlags();
            box->accept();
        }
    });
    notifier.MessageBox(QStringLiteral("Sie müssen einen Benutzernamen angeben."), QStringLiteral("Warnung"),
                        MB_OK | MB_ICONEXCLAMATION);
    // With the splash window up, a box without owner stays on top so it cannot end up hidden
    // behind the splash.
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));

    // Without the splash window the box stays an ordinary window.
    app.HideSplash();
    // Cleared so that flags left from the first box cannot make the second check pass.
    flags = {};
    QTimer::singleShot(0, [&flags] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            flags = box->windowFlags();
            box->accept();
        }
    });
    notifier.MessageBox(QStringLiteral("Text"), QStringLiteral("Warnung"), MB_OK);
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
}
