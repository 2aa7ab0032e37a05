// The scale page of the calibration program: switching between the editor and the
// renderer settings, the two panes with "Ostrel32.cfg", and the output end to end with
// the settings made in the panes.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "FixedText.h"
#include "GridCellEdit.h"
#include "GridCtrl.h"
#include "LaserMarkingStandIn.h"
#include "MainWindowFixture.h"
#include "OrderDocument.h"
#include "PageScale.h"
#include "PageScaleConfig.h"
#include "PageScaleScale.h"
#include "Process.h"
#include "ProgramConfig.h"
#include "ScaleRendererConfigDlgs.h"
#include "ScaleSeriesDlgs.h"

namespace {

// A page that does not let itself be left.
class CRefusingPage : public CDialogPage
{
public:
    using CDialogPage::CDialogPage;
    // Each call counts one attempt to leave the page, and a nonzero return keeps it shown while
    // refuse is set; the first test checks that count after a toolbar click and again after the
    // leaving message.
    LRESULT getData() override
    {
        ++leaveAttempts;
        return refuse ? 1 : 0;
    }
    int leaveAttempts = 0;
    bool refuse = true;
};

// The first row of the page image (from the top) with a dark pixel; -1 when there is none.
int TopDarkRow(const QImage& image)
{
    // Rows are scanned from the top, and each row from left to right; a pixel whose qGray is below
    // 128 counts as dark. The first hit gives the top edge of whatever was drawn, and an empty or
    // all-light image falls through to -1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

} // namespace

class PageScaleTest : public CMainWindowFixture
{
protected:
    // The scale definition is copied into the program folder's Scales directory so that the
    // editor's definition list can offer "Horizontal". QFile::copy fails if the target already
    // exists, which would stop the test here.
    void SetUp() override
    {
        CMainWindowFixture::SetUp();
        QDir().mkpath(ProgramFolder() + "Scales");
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Scales/Horizontal.ska"),
                                ProgramFolder() + "Scales/Horizontal.ska"));
    }
    // An empty path resets the laser command file that the output test sets, before the fixture's
    // own teardown runs.
    void TearDown() override
    {
        SetLaserStandInFile(QString());
        CMainWindowFixture::TearDown();
    }

    CPageScale& Scale() { return Dialog().PageScale(); }
    CPageScaleConfig& Settings() { return Scale().SettingsPage(); }
    // The handler is registered before the click because the choice dialog opens modally while the
    // click is being handled. Accepting it with OnOK lets the page come up.
    void ShowScalePage()
    {
        WhenModal<CNewScaleChoiceDlg>([](CNewScaleChoiceDlg* dialog) { dialog->OnOK(); });
        ClickCommand(0x3F07);
        ProcessEvents();
    }
    // The click goes through the toolbar button's widget, as a user's click would, and the events
    // are processed so that the page switch is done before the checks that follow.
    void ClickButton(int commandId)
    {
        QTest::mouseClick(Scale().ToolBar().ButtonWidget(commandId), Qt::LeftButton);
        ProcessEvents();
    }
    bool Checked(int commandId) { return Scale().ToolBar().Button(commandId)->isChecked(); }
    // Exactly one entry must match the text. Because a failed ASSERT here returns only from this
    // helper, the test itself goes on.
    void SelectRenderer(const QString& text)
    {
        QTreeWidget* list = Settings().List();
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The click lands at the centre of the item's rectangle in the viewport, so selecting an
        // entry runs the list's own selection handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
        ProcessEvents();
    }
    template <typename T>
    T* PaneControl(QWidget* pane, int id)
    {
        return Child<T>(pane, id);
    }
    // A fresh CProgramConfig is read from the file on disk, so the checks see what the panes wrote
    // there rather than what g_programConfig holds in memory.
    CProgramConfig FileConfig()
    {
        CProgramConfig config;
        config.Load(ProgramFolder() + "Ostrel32.cfg");
        return config;
    }
    QString SaveGrab(QWidget* widget, const QString& name)
    {
        const QString path = QStringLiteral(OSR_ARTIFACT_DIR "/") + name + ".png";
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(widget->grab().save(path));
        return path;
    }
};

TEST_F(PageScaleTest, TheToolBarSwitchesBetweenEditorAndSettings)
{
    ASSERT_TRUE(StartMainWindow());
    ShowScalePage();
    EXPECT_EQ(Scale().VisibleChild(), &Scale().EditorPage());
    EXPECT_TRUE(Scale().EditorPage().isVisible());
    EXPECT_TRUE(Checked(CScaleToolBar::ID_EDITOR));
    EXPECT_EQ(Scale().ToolBar().ButtonWidget(CScaleToolBar::ID_EDITOR)->objectName(), QStringLiteral("16179"));
    SaveScreenshot(QStringLiteral("ostrel-scale-page"));

    // Picking the definition loads its layers into the editor. The layers must not be empty, or
    // the check that leaving empties them would prove nothing.
    PickInList(Child<QComboBox>(&Scale().EditorPage(), CPageScaleScale::IDC_DEFINITION), QStringLiteral("Horizontal"));
    ASSERT_FALSE(Scale().EditorPage().Editor().Scale().Layers().empty());
    ClickButton(CScaleToolBar::ID_SETTINGS);
    // Leaving the editor stored its entry and emptied it.
    EXPECT_STREQ(g_orderDocument.Calculations[0].Scales[0].ScaleDefinitionFile, "Horizontal");
    EXPECT_TRUE(Scale().EditorPage().Editor().Scale().Layers().empty());
    EXPECT_EQ(Scale().VisibleChild(), &Settings());
    EXPECT_TRUE(Settings().isVisible());
    EXPECT_FALSE(Scale().EditorPage().isVisible());
    EXPECT_TRUE(Checked(CScaleToolBar::ID_SETTINGS));
    EXPECT_FALSE(Checked(CScaleToolBar::ID_EDITOR));

    // The checked button again does nothing.
    ClickButton(CScaleToolBar::ID_SETTINGS);
    EXPECT_EQ(Scale().VisibleChild(), &Settings());

    // Leaving the main window's page and coming back shows the same child again.
    ClickCommand(0x3F01);
    ClickCommand(0x3F07);
    EXPECT_EQ(Scale().VisibleChild(), &Settings());

    // A child that refuses to be left stays, with its button checked again.
    CRefusingPage refusing(0, &Scale());
    Scale().SetChildPage(CScaleToolBar::ID_EDITOR, &refusing);
    ClickButton(CScaleToolBar::ID_EDITOR);
    EXPECT_EQ(Scale().VisibleChild(), &refusing);
    ClickButton(CScaleToolBar::ID_SETTINGS);
    // Exactly one getData call is made for one refused switch.
    EXPECT_EQ(refusing.leaveAttempts, 1);
    EXPECT_EQ(Scale().VisibleChild(), &refusing);
    EXPECT_TRUE(Checked(CScaleToolBar::ID_EDITOR));
    EXPECT_FALSE(Settings().isVisible());
    // The main window's leaving is answered with 0 all the same.
    EXPECT_EQ(SendWindowMessage(&Scale(), WM_PAGE_GETDATA), 0);
    // The message and the two button clicks before it make two calls in all, so each leaving
    // attempt asks the child once.
    EXPECT_EQ(refusing.leaveAttempts, 2);
    // Once it lets go, the settings come and the editor is behind its button again.
    refusing.refuse = false;
    ClickButton(CScaleToolBar::ID_SETTINGS);
    EXPECT_EQ(Scale().VisibleChild(), &Settings());
    // The real editor is put back behind its button before the stack page goes out of scope, so
    // the scale page keeps no pointer to it.
    Scale().SetChildPage(CScaleToolBar::ID_EDITOR, &Scale().EditorPage());
}

TEST_F(PageScaleTest, PanesReloadAndWriteTheConfiguration)
{
    ASSERT_TRUE(StartMainWindow());
    // A fresh installation: no configuration file.
    ASSERT_TRUE(QFile::remove(ProgramFolder() + "Ostrel32.cfg"));
    ShowScalePage();
    ClickButton(CScaleToolBar::ID_SETTINGS);
    EXPECT_TRUE(Settings().List()->selectedItems().isEmpty());
    EXPECT_FALSE(Settings().PrinterPane()->isVisible());
    EXPECT_FALSE(Settings().LaserPane()->isVisible());
    EXPECT_EQ(Settings().List()->headerItem()->text(0), QStringLiteral("Ausgabemedium"));

    SelectRenderer(QStringLiteral("Foba Laser"));
    QWidget* laser = Settings().LaserPane();
    ASSERT_TRUE(laser->isVisible());
    // With no configuration file, the four edits show these starting values. Two of them come back
    // as FobaXOffset and FobaYSize once the file is written.
    const int edits[] = {1131, 1132, 1133, 1134};
    const char* shown[] = {"-8750", "-8750", "17500", "17500"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PaneControl<QLineEdit>(laser, edits[i])->text(), QString::fromLatin1(shown[i])) << edits[i];
    EXPECT_EQ(PaneControl<QComboBox>(laser, 1140)->currentText(), QStringLiteral("linksbündig"));
    EXPECT_EQ(PaneControl<QComboBox>(laser, 1141)->currentText(), QStringLiteral("unten"));
    // The y list's third entry is "oben", which is the text that an alignment of TOP shows further
    // down.
    EXPECT_EQ(PaneControl<QComboBox>(laser, 1141)->itemText(2), QStringLiteral("oben"));
    SaveScreenshot(QStringLiteral("ostrel-scale-settings-laser"));

    // Leaving the pane writes the file.
    SelectRenderer(QStringLiteral("Drucker"));
    ASSERT_TRUE(QFile::exists(ProgramFolder() + "Ostrel32.cfg"));
    CProgramConfig written = FileConfig();
    EXPECT_EQ(written.FobaXOffset, -8750);
    EXPECT_EQ(written.FobaYSize, 17500);
    EXPECT_EQ(written.FobaXAlign, ALIGN_LEFT);
    EXPECT_EQ(written.FobaYAlign, ALIGN_BOTTOM);
    QWidget* printer = Settings().PrinterPane();
    ASSERT_TRUE(printer->isVisible());
    EXPECT_EQ(PaneControl<QLineEdit>(printer, 1131)->text(), QStringLiteral("0"));
    SaveScreenshot(QStringLiteral("ostrel-scale-settings-printer"));

    // "12ab" is stored as 12 and an empty field as 0, as the checks after leaving the page show.
    TypeInto(PaneControl<QLineEdit>(printer, 1131), QStringLiteral("12ab"));
    TypeInto(PaneControl<QLineEdit>(printer, 1132), QString());
    // Leaving the scale page writes the visible pane.
    ClickCommand(0x3F01);
    written = FileConfig();
    EXPECT_EQ(written.GdiXOffset, 12);
    EXPECT_EQ(written.GdiYOffset, 0);

    // An alignment the list lacks shows its first item.
    QByteArray file = m_programFolder.Read("Ostrel32.cfg");
    file.replace("xalign=\"LEFT\"", "xalign=\"TOP\"");
    file.replace("yalign=\"BOTTOM\"", "yalign=\"TOP\"");
    m_programFolder.Write("Ostrel32.cfg", file);
    // Read as the next start of the program reads it; the printer pane writes it back whole.
    g_programConfig.Load();
    ClickCommand(0x3F07);
    SelectRenderer(QStringLiteral("Foba Laser"));
    EXPECT_EQ(PaneControl<QComboBox>(laser, 1140)->currentText(), QStringLiteral("linksbündig"));
    EXPECT_EQ(PaneControl<QComboBox>(laser, 1141)->currentText(), QStringLiteral("oben"));
    // Only x is changed here, yet the file then holds center for x and TOP for y, because the pane
    // writes back every field it shows.
    PickInList(PaneControl<QComboBox>(laser, 1140), QStringLiteral("zentriert"));
    SelectRenderer(QStringLiteral("Drucker"));
    EXPECT_EQ(FileConfig().FobaXAlign, ALIGN_CENTER);
    EXPECT_EQ(FileConfig().FobaYAlign, ALIGN_TOP);

    // A file that cannot be written is reported; the pane is left all the same.
    ASSERT_TRUE(QFile::remove(ProgramFolder() + "Ostrel32.cfg"));
    // A directory now has the configuration file's name, so writing it must fail. mkpath creates
    // both levels.
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + "Ostrel32.cfg/inside"));
    // Earlier boxes are cleared so that the count checks only the warning from this write.
    m_notifier.boxes.clear();
    SelectRenderer(QStringLiteral("Foba Laser"));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("OSTREL: Warnung"));
    EXPECT_TRUE(m_notifier.boxes[0].text.contains(QStringLiteral("Ostrel32.cfg")));
    EXPECT_TRUE(laser->isVisible());
    EXPECT_FALSE(printer->isVisible());
}

TEST_F(PageScaleTest, OutputEndToEndWithThePaneSettings)
{
    ASSERT_TRUE(StartMainWindow());
    // An order with a calculated conversion, opened as a file.
    COrderDocument order;
    ASSERT_TRUE(order.LoadXml(QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")));
    // Five results are given the same flows for substance and reference. The order is saved and
    // then loaded through the application, so that g_orderDocument holds it as an opened file.
    order.Calculations[0].Results.Allocate(5);
    order.Calculations[0].Results.FlowSubstance = {400, 800, 1200, 1600, 2000};
    order.Calculations[0].Results.FlowReference = order.Calculations[0].Results.FlowSubstance;
    const QString orderPath = ProgramFolder() + "calculated.xml";
    ASSERT_TRUE(order.SaveXml(orderPath, false));
    ASSERT_TRUE(App().LoadOrderFile(orderPath));
    ASSERT_EQ(g_orderDocument.Calculations[0].Results.NumData, 5);

    // Printer y offset 1000 and laser x alignment "zentriert" in the panes.
    ShowScalePage();
    ClickButton(CScaleToolBar::ID_SETTINGS);
    SelectRenderer(QStringLiteral("Drucker"));
    TypeInto(PaneControl<QLineEdit>(Settings().PrinterPane(), 1132), QStringLiteral("1000"));
    SelectRenderer(QStringLiteral("Foba Laser"));
    PickInList(PaneControl<QComboBox>(Settings().LaserPane(), 1140), QStringLiteral("zentriert"));
    // Switching back to the editor leaves the settings, which is what copies the pane values into
    // g_programConfig.
    ClickButton(CScaleToolBar::ID_EDITOR);
    EXPECT_EQ(g_programConfig.GdiYOffset, 1000);
    EXPECT_EQ(g_programConfig.FobaXAlign, ALIGN_CENTER);

    CPageScaleScale& editor = Scale().EditorPage();
    PickInList(Child<QComboBox>(&editor, CPageScaleScale::IDC_DEFINITION), QStringLiteral("Horizontal"));
    PickInList(Child<QComboBox>(&editor, CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Wasser 20 C"));
    CGridCtrl* points = editor.PointGrid();
    // For each of the five rows, the current cell must be set before F2, because the cell editor
    // is looked up through the current index. The rows get 0, 25, 50, 75 and 100, and Return
    // commits each one.
    for (int row = 0; row < 5; ++row) {
        QApplication::setActiveWindow(points->window());
        points->setFocus();
        points->setCurrentCell(row, 1);
        QTest::keyClick(points, Qt::Key_F2);
        auto* edit = qobject_cast<CGridCellEdit*>(points->indexWidget(points->currentIndex()));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QString::number(row * 25));
        QTest::keyClick(edit, Qt::Key_Return);
        ProcessEvents();
    }
    ASSERT_NE(editor.Editor().Scale().FindLayer("_DYNAMIC1_"), nullptr);

    // The laser stand-in: the scale centred in the 175 mm field, so x starts at -60 mm.
    const QString commands = ProgramFolder() + "laser.txt";
    ASSERT_TRUE(SetLaserStandInFile(commands));
    PickInList(Child<QComboBox>(&editor, CPageScaleScale::IDC_OUTPUT_DEVICE), QStringLiteral("Foba Laser"));
    QTest::mouseClick(Child<QPushButton>(&editor, CPageScaleScale::IDC_OUTPUT), Qt::LeftButton);
    ProcessEvents();
    const QByteArray sent = m_programFolder.Read("laser.txt");
    // Only the first 400 bytes of the sent commands are printed on failure.
    EXPECT_TRUE(sent.contains("*po=-60.00,")) << sent.left(400).toStdString();

    // Two prints, with y offsets 1000 and 0: the first drawing lies 10 mm higher.
    PickInList(Child<QComboBox>(&editor, CPageScaleScale::IDC_OUTPUT_DEVICE), QStringLiteral("Drucker"));
    // -1 is also what TopDarkRow returns when nothing is dark, so the later ASSERT_GE catches a
    // first page that came out blank.
    int top[2] = {-1, -1};
    for (int run = 0; run < 2; ++run) {
        const QString pdf = ProgramFolder() + QStringLiteral("print%1.pdf").arg(run);
        // A new printer is handed to the application for each run and taken back afterwards, so
        // each run writes its own PDF.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        App().SetPrinter(std::move(printer));
        QTest::mouseClick(Child<QPushButton>(&editor, CPageScaleScale::IDC_OUTPUT), Qt::LeftButton);
        ProcessEvents();
        App().SetPrinter(nullptr);
        const QString png = ProgramFolder() + QStringLiteral("print%1").arg(run);
        // With -singlefile, pdftoppm writes the page to the given root plus ".png", which is the
        // name read below.
        const ProcessOutcome outcome =
            RunProcess(QStringLiteral("pdftoppm"), {"-r", "100", "-png", "-singlefile", pdf, png}, 30000);
        ASSERT_TRUE(outcome.finished && outcome.exitCode == 0) << outcome.output.toStdString();
        const QImage image(png + ".png");
        ASSERT_FALSE(image.isNull());
        top[run] = TopDarkRow(image);
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        // The artifact is named by the y offset of its run: 1000 for run 0 and 0 for run 1.
        image.save(QStringLiteral(OSR_ARTIFACT_DIR "/ostrel-scale-print-offset-%1.png").arg(run == 0 ? 1000 : 0));
        // Between the runs, the y offset is set to 0 through the printer pane rather than in the
        // configuration, so the second print shows what the pane stored.
        if (run == 0) {
            ClickButton(CScaleToolBar::ID_SETTINGS);
            SelectRenderer(QStringLiteral("Drucker"));
            TypeInto(PaneControl<QLineEdit>(Settings().PrinterPane(), 1132), QStringLiteral("0"));
            ClickButton(CScaleToolBar::ID_EDITOR);
            ASSERT_EQ(g_programConfig.GdiYOffset, 0);
        }
    }
    ASSERT_GE(top[0], 0);
    // 10 mm at 100 dots per inch.
    EXPECT_NEAR(top[1] - top[0], 39.4, 1.5);
}
