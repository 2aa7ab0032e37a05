// Skinned frames on the offscreen platform: driven by clicks on the caption buttons the way
// a person would, and grabbed for a person to look at.

#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "DibSection.h"
#include "ResourceData.h"
#include "SkinManager.h"
#include "SkinWndProc.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

class SkinWndProcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager.LoadSkinResource("XpBlue", IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP));
        window.setWindowTitle("Auftrag 4711");
        window.menuBar()->addMenu("&Datei");
        window.menuBar()->addMenu("&Hilfe");
        auto* client = new QLabel("Inhalt");
        client->setAlignment(Qt::AlignCenter);
        window.setCentralWidget(client);
        window.resize(400, 300);
    }
    void TearDown() override { CSkinManager::DestroyInstance(); }

    bool Show(const QString& skin)
    {
        if (!manager.AddWindow(&window, skin, true, true))
            return false;
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    const SkinWindowState& State() { return *manager.GetWindowState(&window); }
    QRect Button(int button)
    {
        return State().procedure->Frame().ButtonRect(button, window.size(), State(), State().procedure->Style());
    }
    void Click(int button)
    {
        const QRect rect = Button(button);
        ASSERT_FALSE(rect.isEmpty()) << button;
        QTest::mouseClick(&window, Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }
    void Save(const char* name)
    {
        ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(window.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/%1.png").arg(name)));
    }

    CSkinManager& manager = CSkinManager::GetInstance();
    QMainWindow window;
};

TEST_F(SkinWndProcTest, TheBuiltInSkinFramesAndShapesTheWindow)
{
    ASSERT_TRUE(Show("XpBlue"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.contentsMargins(), QMargins(4, 29, 4, 4));
    EXPECT_EQ(window.centralWidget()->mapTo(&window, QPoint(0, 0)).x(), 4);
    // Rounded caption corners; the bottom corners lie at the window's real bottom edge.
    const QRegion shape = window.mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(399, 0)));
    EXPECT_TRUE(shape.contains(QPoint(200, 0)));
    EXPECT_TRUE(shape.contains(QPoint(200, 299)));
    EXPECT_TRUE(shape.contains(QPoint(2, 299)));

    const QImage shot = window.grab().toImage();
    const SkinDefinition& skin = *manager.GetSkin("XpBlue");
    const QRect top = skin.pieces[SKIN_TOP].active;
    EXPECT_EQ(shot.pixel(200, 2), skin.bitmap.pixel(top.left(), top.top() + 2));
    EXPECT_EQ(Button(SKIN_CLOSE), QRect(372, 5, 21, 21));
    EXPECT_EQ(Button(SKIN_RESTORE), QRect());
    EXPECT_EQ(Button(SKIN_PIN2), QRect());
    Save("skin-xpblue");

    // Caption text in the active colour after its shade.
    QRect caption(27, 8, 150, 16);
    bool activeText = false;
    for (int y = caption.top(); y < caption.bottom(); ++y)
        for (int x = caption.left(); x < caption.right(); ++x)
            activeText |= shot.pixel(x, y) == skin.activeCaption;
    EXPECT_TRUE(activeText);
}

TEST_F(SkinWndProcTest, ASkinFileFramesTheWindowInItsOwnColours)
{
    CTestFolder folder;
    QByteArray definition = LoadResourceData("rcdata", IDR_SKIN_XPBLUE_DEFINITION).value();
    definition.replace("activecaption=\"#FFFFFF\"", "activecaption=\"#FFFF80\"");
    folder.Write("Red.xml", definition.replace("XpBlue.bmp", "Red.bmp"));
    CDibSection dib;
    ASSERT_TRUE(dib.LoadBmpData(LoadResourceData("rcdata", IDR_SKIN_XPBLUE_BITMAP).value()));
    // Red and blue swapped: the frame turns red, magenta stays transparent.
    ASSERT_TRUE(dib.ToImage().rgbSwapped().convertToFormat(QImage::Format_RGB888).save(folder.File("Red.bmp"), "BMP"));
    ASSERT_TRUE(manager.LoadSkinFile("Red", folder.File("Red.xml")));
    ASSERT_TRUE(Show("Red"));
    const QImage shot = window.grab().toImage();
    const QColor caption = shot.pixelColor(200, 3);
    EXPECT_GT(caption.red(), caption.blue());
    Save("skin-file");
}

TEST_F(SkinWndProcTest, CaptionButtonsPinRollUpMaximiseAndClose)
{
    ASSERT_TRUE(Show("XpBlue"));
    // Roll-up leaves caption and bottom border and holds the height.
    Click(SKIN_ROLLUP);
    EXPECT_TRUE(State().rolledUp);
    EXPECT_EQ(window.height(), 33);
    EXPECT_FALSE(window.centralWidget()->isVisible());
    EXPECT_EQ(window.minimumHeight(), 33);
    EXPECT_EQ(window.maximumHeight(), 33);
    Save("skin-rolled-up");
    Click(SKIN_ROLLUP);
    EXPECT_FALSE(State().rolledUp);
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_TRUE(window.centralWidget()->isVisible());

    // Pin: PIN2 takes PIN1's place and the window stays on top until PIN2 is clicked.
    const QRect pin = Button(SKIN_PIN1);
    Click(SKIN_PIN1);
    EXPECT_TRUE(State().pinned);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(Button(SKIN_PIN2), pin);
    EXPECT_EQ(Button(SKIN_PIN1), QRect());
    Click(SKIN_PIN2);
    EXPECT_FALSE(State().pinned);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Pressed over a button and released elsewhere: nothing but the button back to normal.
    QTest::mousePress(&window, Qt::LeftButton, {}, Button(SKIN_CLOSE).center());
    EXPECT_EQ(State().buttonStates[SKIN_CLOSE], 2);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 150));
    QCoreApplication::processEvents();
    EXPECT_EQ(State().buttonStates[SKIN_CLOSE], 0);
    EXPECT_TRUE(window.isVisible());

    // Maximised: RESTORE where MAX was, the borders no longer size.
    const QRect max = Button(SKIN_MAX);
    Click(SKIN_MAX);
    ASSERT_TRUE(window.isMaximized());
    EXPECT_EQ(Button(SKIN_MAX), QRect());
    EXPECT_EQ(Button(SKIN_RESTORE).size(), max.size());
    const CSkinFrame& frame = State().procedure->Frame();
    EXPECT_EQ(frame.HitTest(QPoint(1, 100), window.size(), State(), State().procedure->Style()), HTBORDER);
    Click(SKIN_RESTORE);
    EXPECT_FALSE(window.isMaximized());

    // MIN first unrolls; the old height comes back.
    Click(SKIN_ROLLUP);
    Click(SKIN_MIN);
    EXPECT_FALSE(State().rolledUp);
    EXPECT_EQ(window.height(), 300);

    window.showNormal();
    Click(SKIN_CLOSE);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SkinWndProcTest, HoverFollowsTheMouseAndTheBordersSizeTheWindow)
{
    ASSERT_TRUE(Show("XpBlue"));
    QTest::mouseMove(&window, Button(SKIN_MIN).center());
    EXPECT_EQ(State().buttonStates[SKIN_MIN], 1);
    QTest::mouseMove(&window, QPoint(150, 15));
    EXPECT_EQ(State().buttonStates[SKIN_MIN], 0);
    QTest::mouseMove(&window, Button(SKIN_ICON).center());
    EXPECT_EQ(State().buttonStates[SKIN_ICON], 0); // the icon never hovers

    // The bottom-right corner dragged out and then far in: never narrower than the buttons.
    const QPoint corner(398, 298);
    QTest::mousePress(&window, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&window, corner + QPoint(40, 20));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, corner + QPoint(40, 20));
    if (window.size() == QSize(400, 300))
        GTEST_SKIP() << "the window system sizes the window itself";
    EXPECT_EQ(window.size(), QSize(440, 320));
    const QPoint newCorner(438, 318);
    QTest::mousePress(&window, Qt::LeftButton, {}, newCorner);
    QTest::mouseMove(&window, QPoint(5, 5));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(window.width(), 27 + 98 + 21); // caption offset and the reach of ROLLUP
    EXPECT_TRUE(window.mask().contains(QPoint(window.width() / 2, window.height() - 1)));
}

TEST_F(SkinWndProcTest, BrokenSkinsAndTheSettingKeepTheNativeFrame)
{
    CTestFolder folder;
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    ASSERT_TRUE(g_traceLog.Open(folder.File("skin.log").toLocal8Bit().constData()));
    const QByteArray definition = LoadResourceData("rcdata", IDR_SKIN_XPBLUE_DEFINITION).value();
    folder.Write("XpBlue.bmp", LoadResourceData("rcdata", IDR_SKIN_XPBLUE_BITMAP).value());
    const std::pair<const char*, const char*> breaks[] = {
        {"name=\"TOP\" width=\"10\"", "name=\"TOP\" width=\"0\""}, // tiles of no width
        {"name=\"LEFT\" width=\"4\" height=\"10\"", "name=\"LEFT\" width=\"4\" height=\"0\""},
        {"name=\"CLOSE\" align=\"RIGHT\" offsetx=\"7\"", "name=\"CLOSE\" align=\"RIGHT\" offsetx=\"-70000\""},
        {"name=\"MIN\" align=\"RIGHT\" offsetx=\"52\" offsety=\"5\"",
         "name=\"MIN\" align=\"RIGHT\" offsetx=\"52\" offsety=\"9000\""},
        {"captionoffsetx=\"27\"", "captionoffsetx=\"-5\""},
    };
    const Qt::WindowFlags flags = window.windowFlags();
    for (const auto& [from, to] : breaks) {
        SCOPED_TRACE(to);
        QByteArray broken = definition;
        ASSERT_TRUE(broken.contains(from));
        folder.Write("Broken.xml", broken.replace(from, to));
        manager.LoadSkinFile("Broken", folder.File("Broken.xml"));
        EXPECT_FALSE(manager.AddWindow(&window, "Broken", true, true));
        EXPECT_EQ(window.windowFlags(), flags);
        EXPECT_EQ(window.contentsMargins(), QMargins());
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QByteArray log = folder.Read("skin.log");
    EXPECT_GE(log.count("Fenster behaelt seinen Rahmen"), 5) << log.constData();
    EXPECT_TRUE(log.contains("taugt nicht als Rahmen")) << log.constData();

    manager.SetKeepNativeFrame(true);
    ASSERT_TRUE(manager.AddWindow(&window, "XpBlue", true, true));
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_NE(manager.GetWindowState(&window), nullptr);
    g_traceLog.Close();
}

// A display of its own with a window manager that frames windows, as on a desktop; both are
// ended with the test.
class XServerWithWindowManager
{
public:
    ~XServerWithWindowManager()
    {
        for (QProcess* process : {&m_manager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(30000))
                process->kill();
            process->waitForFinished(30000);
        }
    }
    // Empty when the server or the manager did not start.
    QString Start()
    {
        // The server picks a free display and writes its number.
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        const QDeadlineTimer serverDeadline(60000);
        while (!number.contains('\n') && m_server.waitForReadyRead(int(serverDeadline.remainingTime())))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n'))
            return QString();
        const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_manager.setProcessEnvironment(environment);
        m_manager.start(QStringLiteral("openbox"), {});
        // Managing once the root window names the manager.
        const QDeadlineTimer managerDeadline(60000);
        while (!managerDeadline.hasExpired()) {
            QProcess property;
            property.setProcessEnvironment(environment);
            property.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            if (property.waitForFinished(30000) && property.readAllStandardOutput().contains("window id"))
                return display;
            QThread::msleep(50);
        }
        return QString();
    }

private:
    QProcess m_server;
    QProcess m_manager;
};

// On a real X server with a window manager, the menu and the drop-down list of a skinned
// window opened right after the start lie at their controls, start after start (the window
// manager's frame of a frameless window used to leave the window believing it lay in the
// screen's corner until it was moved).
TEST(SkinnedWindowOnAnXServer, PopupsOpenAtTheirControlsRightAfterTheStart)
{
    for (const char* program : {"Xvfb", "openbox", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed (scripts/setup installs it)";
    XServerWithWindowManager x;
    const QString display = x.Start();
    ASSERT_FALSE(display.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE(start);
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(SKIN_POPUP_PROBE), {});
        ASSERT_TRUE(probe.waitForFinished(120000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        ASSERT_EQ(probe.exitCode(), 0) << output.toStdString() << probe.readAllStandardError().toStdString();
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            ASSERT_EQ(parts.size(), 3) << line.toStdString();
            // The list opens over or under its drop-down as the style places it.
            const int rowRoom = parts[0] == QLatin1String("list") ? 120 : 4;
            EXPECT_LE(std::abs(parts[1].toInt()), 4) << line.toStdString();
            EXPECT_LE(std::abs(parts[2].toInt()), rowRoom) << line.toStdString();
        }
    }
}

} // namespace
