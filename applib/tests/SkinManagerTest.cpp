/*
 * Tests CSkinManager, the store of named skins and of the windows drawn with them; the fixture
 * destroys its instance after each test. Cases run from colour parsing and the built-in XpBlue
 * resource, through small definitions written to a temporary folder, to broken and hostile files
 * that must be refused with log lines. Last come windows attached to a skin: they gain and lose
 * the frameless flag, and are detached when their skin is reloaded or removed, or when they are
 * destroyed.
 */
#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "DibSection.h"
#include "ResourceData.h"
#include "SkinManager.h"
#include "TestSupport.h"
#include "TraceLog.h"
#include "WinAppEx.h"

namespace {

// The manager is one per program: each test starts and ends without skins.
class SkinManagerTest : public testing::Test
{
protected:
    void TearDown() override { CSkinManager::DestroyInstance(); }
    // Bound when the fixture is built; TearDown destroys that instance, so the reference is not
    // used after it.
    CSkinManager& manager = CSkinManager::GetInstance();
};

QByteArray BuiltinBitmap()
{
    // value_or gives an empty array when the resource is missing, so tests fail on their own
    // checks.
    return LoadResourceData("rcdata", IDR_SKIN_XPBLUE_BITMAP).value_or(QByteArray());
}

QByteArray SmallDefinition(const char* root = "skindefinition", const char* extra = "")
{
    // root lets a test give a wrong root element, and extra goes inside it after three fixed
    // children. These are a left border piece, a centre-aligned close button without an inactive
    // image, and a button named "none".
    return QByteArray("<") + root +
           " bmpfile=\"skin.bmp\" activecaption=\"#102030\">"
           "<borderelement name=\"left\" width=\"4\" height=\"10\" activex=\"85\" activey=\"117\" inactivex=\"90\" inactivey=\"117\"/>"
           "<button name=\"close\" align=\"CENTER\" width=\"21\" height=\"21\" activex=\"0\" activey=\"0\" inactivex=\"-1\"/>"
           "<button name=\"none\" width=\"1\"/>" +
           extra + "</" + root + ">";
}

} // namespace

TEST(SkinColor, ParsesHashAndSixDigits)
{
    // Leading and trailing blanks and a doubled '#' are tolerated, while fewer than six digits, as
    // in "#FFF", give black. In "#1z0000" the '1' keeps its high place, so red is 0x10 = 16, while
    // "#zz0000" gives black.
    const std::pair<const char*, QRgb> cases[] = {
        {"#0A1883", qRgb(10, 24, 131)},
        {"  #ffffff", qRgb(255, 255, 255)},
        {"#FFF", qRgb(0, 0, 0)},
        {"", qRgb(0, 0, 0)},
        {"##D8E4F8 \t", qRgb(216, 228, 248)},
        {"#zz0000", qRgb(0, 0, 0)},
        {"#1z0000", qRgb(16, 0, 0)},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(CSkinManager::ParseColor(text), color) << text;
}

TEST_F(SkinManagerTest, BuiltInXpBlueLoadsWithItsPiecesAndButtons)
{
    CDibSection bitmap;
    ASSERT_TRUE(bitmap.LoadBmpData(BuiltinBitmap()));
    // The built-in resource is a 119 by 147, 24-bit bitmap, and every rectangle below must fit in
    // it.
    EXPECT_EQ(bitmap.GetSize(), QSize(119, 147));
    EXPECT_EQ(bitmap.GetBitCount(), 24);

    CWinAppEx app;
    ASSERT_TRUE(app.LoadSkinResource("XpBlue", IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP));
    const SkinDefinition* skin = manager.GetSkin("XpBlue");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->bitmapFileName, "XpBlue.bmp");
    // The skin stores the bitmap without its 14-byte BMP file header.
    EXPECT_EQ(skin->bitmapData, BuiltinBitmap().mid(14));
    EXPECT_EQ(skin->activeCaption, qRgb(255, 255, 255));
    EXPECT_EQ(skin->shadeCaption, qRgb(10, 24, 131));
    EXPECT_EQ(skin->inactiveCaption, qRgb(216, 228, 248));
    EXPECT_EQ(QPoint(skin->captionOffsetX, skin->captionOffsetY), QPoint(27, 8));
    EXPECT_EQ(skin->captionFont.pixelSize(), 14);
    EXPECT_EQ(skin->captionFont.weight(), QFont::Bold);

    const SkinBorderPiece& topLeft = skin->pieces[SKIN_TOPLEFT];
    EXPECT_EQ(topLeft.active, QRect(84, 0, 28, 29));
    EXPECT_EQ(topLeft.inactive, QRect(84, 29, 28, 29));
    // The rounded outer corner is magenta and so outside the piece's region.
    EXPECT_FALSE(topLeft.region.contains(QPoint(0, 0)));
    EXPECT_TRUE(topLeft.region.contains(QPoint(27, 28)));
    EXPECT_EQ(skin->pieces[SKIN_BOTTOM].inactive, QRect(85, 139, 10, 4));
    // The right border's region is its whole 4 by 10 area, placed at the origin.
    EXPECT_EQ(skin->pieces[SKIN_RIGHT].region, QRegion(0, 0, 4, 10));

    const SkinButtonImages& close = skin->buttons[SKIN_CLOSE];
    EXPECT_FALSE(close.alignLeft);
    EXPECT_EQ(QPoint(close.offsetX, close.offsetY), QPoint(7, 5));
    EXPECT_EQ(close.pressed, QRect(63, 0, 21, 21));
    EXPECT_EQ(skin->buttons[SKIN_ROLLUP].hover, QRect(42, 84, 21, 21));
    const SkinButtonImages& icon = skin->buttons[SKIN_ICON];
    EXPECT_TRUE(icon.alignLeft);
    // The icon has no images, only a width, and sits left.
    EXPECT_TRUE(icon.active.isEmpty() && icon.hover.isEmpty());
    EXPECT_EQ(icon.width, 16);
}

TEST_F(SkinManagerTest, DefinitionFileWithItsBitmapBeside)
{
    CTestFolder folder;
    folder.Write("skin.bmp", BuiltinBitmap());
    folder.Write("skin.xml", SmallDefinition());
    ASSERT_TRUE(manager.LoadSkinFile("Small", folder.File("skin.xml")));
    const SkinDefinition* skin = manager.GetSkin("Small");
    ASSERT_NE(skin, nullptr);
    // activecaption "#102030" gives 16, 32, 48.
    EXPECT_EQ(skin->activeCaption, qRgb(16, 32, 48));
    // Names in any case; an unknown align is right alignment; a missing colour is black.
    EXPECT_EQ(skin->pieces[SKIN_LEFT].active, QRect(85, 117, 4, 10));
    EXPECT_FALSE(skin->buttons[SKIN_CLOSE].alignLeft);
    // inactivex of -1 leaves the inactive image empty and does not fail the load.
    EXPECT_TRUE(skin->buttons[SKIN_CLOSE].inactive.isEmpty());
    EXPECT_EQ(skin->inactiveCaption, qRgb(0, 0, 0));
}

TEST_F(SkinManagerTest, BrokenSkinsLeaveTheNormalFrameAndALogLine)
{
    CTestFolder folder;
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    ASSERT_TRUE(g_traceLog.Open(folder.File("skin.log").toLocal8Bit().constData()));

    QByteArray cutBitmap = BuiltinBitmap();
    cutBitmap.truncate(2000);
    QByteArray forgedHeader = BuiltinBitmap();
    forgedHeader[21] = '\x80'; // a negative width
    // Each pair is a definition and its bitmap. The definitions cover a wrong root "skin" and
    // unterminated XML. The bitmaps cover just "BM", a wrong signature, a file cut to 2000 bytes,
    // and a forged width. Two more rectangles fall outside the bitmap: a border piece at x 115
    // that is 10 wide in a 119-wide bitmap, and pressed images at 100,140 that reach 121,161.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {SmallDefinition("skin"), BuiltinBitmap()},
        {"<skindefinition", BuiltinBitmap()},
        {SmallDefinition(), "BM"},
        {SmallDefinition(), "XX" + BuiltinBitmap().mid(2)},
        {SmallDefinition(), cutBitmap},
        {SmallDefinition(), forgedHeader},
        {SmallDefinition("skindefinition",
                         "<borderelement name=\"TOP\" width=\"10\" height=\"29\" activex=\"115\" activey=\"0\"/>"),
         BuiltinBitmap()},
        {SmallDefinition("skindefinition",
                         "<button name=\"MIN\" width=\"21\" height=\"21\" pressedx=\"100\" pressedy=\"140\"/>"),
         BuiltinBitmap()},
    };
    QWidget window;
    for (const auto& [definition, bitmap] : cases) {
        folder.Write("skin.xml", definition);
        folder.Write("skin.bmp", bitmap);
        EXPECT_FALSE(manager.LoadSkinFile("Broken", folder.File("skin.xml"))) << definition.constData();
        EXPECT_EQ(manager.GetSkin("Broken"), nullptr);
        // A refused skin also refuses windows: AddWindow fails and leaves no state.
        EXPECT_FALSE(manager.AddWindow(&window, "Broken", true, true));
        EXPECT_EQ(manager.GetWindowState(&window), nullptr);
    }
    EXPECT_FALSE(manager.LoadSkinFile("Broken", folder.File("none.xml")));
    // The resource load with definition id 4711 is expected to fail as well.
    EXPECT_FALSE(manager.LoadSkinResource("Broken", 4711, IDR_SKIN_XPBLUE_BITMAP));
    // g_traceLog is shared by all tests; it is closed and set back to off before its file is read.
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);

    const QByteArray log = ReadWholeFile(folder.File("skin.log")).value_or(QByteArray());
    // Lines carry the source file name followed by '['. One line states that the skin 'Broken' is
    // not loaded.
    EXPECT_TRUE(log.contains("SkinManager.cpp[")) << log.constData();
    EXPECT_TRUE(log.contains("root element is not skindefinition"));
    EXPECT_TRUE(log.contains("lies outside the bitmap"));
    EXPECT_TRUE(log.contains("Skin 'Broken' ist nicht geladen"));
}

// Skin files from elsewhere: nesting, where "bmpfile" points and numbers that overflow.
TEST_F(SkinManagerTest, HostileSkinFilesAreRefused)
{
    CTestFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir("skins"));
    folder.Write("outside.bmp", BuiltinBitmap());
    folder.Write("skins/skin.bmp", BuiltinBitmap());
    // Three links: one to /dev/zero and one to a file outside the skins folder, both to be
    // refused, and one to a file inside, which must load.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.File("skins/zero.bmp")));
    ASSERT_TRUE(QFile::link(folder.File("outside.bmp"), folder.File("skins/link.bmp")));
    ASSERT_TRUE(QFile::link(folder.File("skins/skin.bmp"), folder.File("skins/inside.bmp")));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    ASSERT_TRUE(g_traceLog.Open(folder.File("skin.log").toLocal8Bit().constData()));

    auto withBitmap = [](const char* name) { return SmallDefinition().replace("skin.bmp", name); };
    // Two nesting cases come first: 100000 open elements, and 40000 stray closing tags before the
    // root. Four bitmap paths then leave the folder, directly or through a link. The last four put
    // positions, sizes and offsets at the limits of int, for example 2147483647 plus a width of 4.
    const QByteArray hostile[] = {
        "<skindefinition bmpfile=\"skin.bmp\">" + QByteArray("<a>").repeated(100000),
        QByteArray("</a>").repeated(40000) + "<skindefinition bmpfile=\"skin.bmp\">" +
            QByteArray("<a>").repeated(40000),
        withBitmap("../outside.bmp"),
        withBitmap("/dev/zero"),
        withBitmap("zero.bmp"),
        withBitmap("link.bmp"),
        SmallDefinition("skindefinition",
                        "<borderelement name=\"top\" width=\"4\" height=\"4\" activex=\"2147483647\"/>"),
        SmallDefinition("skindefinition", "<borderelement name=\"top\" width=\"2147483647\" height=\"4\"/>"),
        SmallDefinition("skindefinition", "<button name=\"min\" width=\"21\" height=\"21\" offsetx=\"-2147483648\"/>"),
        SmallDefinition("skindefinition",
                        "<button name=\"min\" width=\"4\" height=\"4\" pressedx=\"0\" pressedy=\"2147483647\"/>"),
    };
    for (const QByteArray& definition : hostile) {
        folder.Write("skins/skin.xml", definition);
        EXPECT_FALSE(manager.LoadSkinFile("Hostile", folder.File("skins/skin.xml")))
            << definition.left(200).constData();
    }
    // A link that stays inside the skin's folder is fine.
    folder.Write("skins/skin.xml", withBitmap("inside.bmp"));
    EXPECT_TRUE(manager.LoadSkinFile("Inside", folder.File("skins/skin.xml")));
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);

    const QByteArray log = ReadWholeFile(folder.File("skin.log")).value_or(QByteArray());
    // Exactly the four bitmap paths give the folder message.
    EXPECT_EQ(log.count("liegt nicht im Ordner des Skins"), 4) << log.constData();
    EXPECT_TRUE(log.contains("nested too deeply"));
}

TEST_F(SkinManagerTest, WindowsAttachUntilTheirSkinGoes)
{
    ASSERT_TRUE(manager.LoadSkinResource("XpBlue", IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP));
    QWidget window;
    window.resize(200, 100);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(manager.AddWindow(nullptr, "XpBlue", false, false));
    ASSERT_TRUE(manager.AddWindow(&window, "XpBlue", true, false));
    // A second AddWindow for the same window replaces its options: the state shows the second
    // call's false and true.
    ASSERT_TRUE(manager.AddWindow(&window, "XpBlue", false, true));
    const SkinWindowState* state = manager.GetWindowState(&window);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->pinButtons);
    EXPECT_TRUE(state->rollUpButton);
    // The skin's frame replaces the desktop's; the window keeps its size.
    EXPECT_EQ(window.windowFlags(), flags | Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(200, 100));
    // Removing restores the flags the window had before.
    EXPECT_TRUE(manager.RemoveWindow(&window));
    EXPECT_EQ(window.windowFlags(), flags);
    ASSERT_TRUE(manager.AddWindow(&window, "XpBlue", false, true));

    // Loading a skin under the same name first detaches its windows.
    ASSERT_TRUE(manager.LoadSkinResource("XpBlue", IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP));
    EXPECT_EQ(manager.GetWindowState(&window), nullptr);
    // The reload already detached it, so there is nothing to remove.
    EXPECT_FALSE(manager.RemoveWindow(&window));

    auto* child = new QWidget;
    ASSERT_TRUE(manager.AddWindow(child, "XpBlue", true, true));
    // Deleting an attached widget drops its state without a RemoveWindow call.
    delete child;
    EXPECT_EQ(manager.GetWindowState(child), nullptr);

    ASSERT_TRUE(manager.AddWindow(&window, "XpBlue", true, true));
    EXPECT_TRUE(manager.RemoveWindow(&window));
    ASSERT_TRUE(manager.AddWindow(&window, "XpBlue", true, true));
    // RemoveAllSkins detaches the windows and forgets every skin.
    manager.RemoveAllSkins();
    EXPECT_EQ(manager.GetWindowState(&window), nullptr);
    EXPECT_EQ(manager.GetSkin("XpBlue"), nullptr);
}
