// The scale editor page in the calibration program's main window, used as a person uses
// it: series, definitions, conversions, the four grids, saving and the two outputs.

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "FixedText.h"
#include "GridCellEdit.h"
#include "GridCtrl.h"
#include "LaserMarkingStandIn.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "MainWindowFixture.h"
#include "ModuleText.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"
#include "OrderComparison.h"
#include "OrderDocument.h"
#include "PageResults.h"
#include "PageScale.h"
#include "PageScaleScale.h"
#include "PageSubstance.h"
#include "Process.h"
#include "ProgramConfig.h"
#include "ResultsValidity.h"
#include "ScaleSeries.h"
#include "ScaleSeriesDlgs.h"
#include "ScaleWnd.h"
#include "StringModule.h"
#include "TextCodec.h"
#include "WidgetInput.h"
#include "XInput.h"
#include "XServer.h"

namespace {

// A definition whose one text variable only experts may change.
const char kExpertDefinition[] = R"(<scale width="6000" height="3000" offsetx="0" offsety="0" language="german">
  <layer name="Rahmen" sortorder="0" visible="TRUE" printable="TRUE">
    <scaleobject type="TEXT" sortorder="1" x="500" y="500" accesslevel="1" text="" variable="TEST_PRESSURE" friendlyname="Pruefdruck" width="5000" height="400" textsize="300" fontname="Arial" align="LEFT" orientation="0" color="#000000" />
    <scaleobject type="TEXT" sortorder="2" x="500" y="1500" accesslevel="0" text="" variable="TAG_NO" friendlyname="Messstelle" width="5000" height="400" textsize="300" fontname="Arial" align="LEFT" orientation="0" color="#000000" />
  </layer>
</scale>
)";

// The order without what the scale page and saving add: the scale series and the revisions.
COrderDocument WithoutScalesAndRevisions(COrderDocument order)
{
    for (CalculationRecord& calculation : order.Calculations)
        calculation.Scales.clear();
    order.Revisions.clear();
    return order;
}

// The texts a laser command text marks, in their order.
QStringList LaserTexts(const QByteArray& commands)
{
    QStringList texts;
    static const QRegularExpression marked(QStringLiteral("\\*([^*]*)\\*fba"));
    for (const QByteArray& line : commands.split('\n')) {
        const QRegularExpressionMatch match = marked.match(FromCp1252(line.toStdString()));
        if (match.hasMatch())
            texts << match.captured(1).replace(QStringLiteral("//"), QStringLiteral("/"));
    }
    return texts;
}

// The texts of a scale's generated layers: the flow marks and the rest points.
QStringList GeneratedTexts(const CScale& scale)
{
    QStringList texts;
    for (const char* name : {"_DYNAMIC1_", "_DYNAMIC2_"})
        if (const CScaleLayer* layer = scale.FindLayer(name))
            for (const auto& object : layer->Objects())
                if (object->GetType() == "TEXT")
                    texts << FromCp1252(static_cast<const CScaleText*>(object.get())->m_text);
    return texts;
}

// The text a scale file holds for the text objects that show a variable; "?" when none does.
std::string FileText(const CScale& scale, const std::string& variable)
{
    for (const auto& layer : scale.Layers())
        for (const auto& object : layer->Objects())
            if (object->GetType() == "TEXT" && static_cast<const CScaleText*>(object.get())->m_variable == variable)
                return static_cast<const CScaleText*>(object.get())->m_text;
    return "?";
}

QString PdfText(const QString& path)
{
    const ProcessOutcome outcome =
        RunProcess(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", path, "-"}, 30000);
    EXPECT_TRUE(outcome.finished && outcome.exitCode == 0) << outcome.output.toStdString();
    return QString::fromUtf8(outcome.output);
}

} // namespace

class PageScaleScaleTest : public CMainWindowFixture
{
protected:
    void SetUp() override
    {
        CMainWindowFixture::SetUp();
        QDir().mkpath(ProgramFolder() + "Scales");
        const QDir samples(QStringLiteral(OSR_BIN_DIR "/Scales"));
        for (const QString& name : samples.entryList({QStringLiteral("*.ska")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(samples.filePath(name), ProgramFolder() + "Scales/" + name));
        m_programFolder.Write(QStringLiteral("Scales/Expert.SKA"), kExpertDefinition);
        m_programFolder.Write(QStringLiteral("Scales/NoDefinition.txt"), "not listed");
        QDir().mkpath(ProgramFolder() + "Scales/Folder.ska");
    }
    void TearDown() override
    {
        SetLaserStandInFile(QString());
        CMainWindowFixture::TearDown();
    }

    // The sample order with 4711/6 and a calculated water conversion of 5 points, and a
    // gas conversion whose density and flow refer to the normal state.
    static COrderDocument TestOrder()
    {
        COrderDocument order;
        EXPECT_TRUE(order.LoadXml(QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")));
        CopyFixedText(order.Header.ComissionNo, "4711");
        CopyFixedText(order.Header.SubPositionNo, "6");
        CalculationRecord& water = order.Calculations[0];
        water.Results.Allocate(5);
        water.Results.FlowSubstance = {400, 800, 1200, 1600, 2000};
        // Calculated: the reference flows beside them.
        water.Results.FlowReference = water.Results.FlowSubstance;
        CalculationRecord gas = water;
        CopyFixedText(gas.Name, "Luft");
        CopyFixedText(gas.Media[0].Name, "Luft");
        gas.Media[0].Aggregate = AGGREGATE_GAS;
        gas.Media[0].Density.UnitIndex = 29;
        gas.Media[0].DensityReference = 1;
        gas.Flows[0].MaxFlow.UnitIndex = 7;
        gas.Flows[0].VolumeReference = 1;
        gas.Results.FlowSubstance = {10, 20, 30, 40, 50};
        gas.Results.FlowReference = gas.Results.FlowSubstance;
        order.AddCalculation(&gas);
        order.CurrentCalculation = 0;
        return order;
    }

    static constexpr int kOrderPage = 0x3F01;
    static constexpr int kOperatingMediumPage = 0x3F03;
    static constexpr int kReferenceMediumPage = 0x3F04;
    static constexpr int kResultsPage = 0x3F06;
    static constexpr int kScalePage = 0x3F07;

    CPageScaleScale& Page() { return Dialog().PageScale().EditorPage(); }
    CScaleEditor& Editor() { return Page().Editor(); }
    CalculationRecord& Water() { return g_orderDocument.Calculations[0]; }
    template <typename T>
    T* Control(int id)
    {
        return Child<T>(&Page(), id);
    }

    // Goes to the scale page; a first visit answers the choice dialog with that choice.
    void ShowScalePage(int choice = CNewScaleChoiceDlg::IDC_SINGLE)
    {
        WhenModal<CNewScaleChoiceDlg>([choice](CNewScaleChoiceDlg* dialog) {
            dialog->findChild<QRadioButton*>(QString::number(choice))->click();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        ClickCommand(0x3F07);
        ProcessEvents();
    }
    // Definition and conversion chosen from their lists.
    void ChooseScale(const QString& definition, const QString& conversion)
    {
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), definition);
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), conversion);
    }
    void Click(int id)
    {
        QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton);
        ProcessEvents();
    }
    // The number of scales typed into the series dialog, which is then confirmed.
    void SetSeriesCount(const QString& count, bool cancelAfterwards = false)
    {
        WhenModal<CScaleEditSeriesDlg>([count, cancelAfterwards](CScaleEditSeriesDlg* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QString::number(CScaleEditSeriesDlg::IDC_NEW));
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, count);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            if (cancelAfterwards && dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        });
        QTest::mouseDClick(Control<QLabel>(CPageScaleScale::IDC_SERIES_LABEL), Qt::LeftButton);
        ProcessEvents();
    }
    // A manual scale series of the sample order, its first scale confirmed, then grown to count.
    void StartManualSeries(const QString& count, const COrderDocument& order = TestOrder())
    {
        Start(order);
        WhenModal<CScaleEditSeriesDlg>([](CScaleEditSeriesDlg* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        ShowScalePage(CNewScaleChoiceDlg::IDC_MANUAL);
        SetSeriesCount(count);
    }
    // The row of a key (column 0) in a grid.
    static int RowOf(CGridCtrl* grid, const QString& key)
    {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->GetItemText(row, 0) == key)
                return row;
        ADD_FAILURE() << key.toStdString();
        return -1;
    }
    std::string Variable(const char* name) { return Editor().Scale().GetVariableText(name); }
    // Double-clicks the scale point (1/100 mm) in the view.
    void DoubleClickScale(int x, int y)
    {
        CScaleWnd* view = Page().View();
        view->repaint();
        const double perPixel = 2540.0 / view->logicalDpiX();
        const double zoom = view->GetZoom();
        const QPoint point(static_cast<int>((x + CScaleWnd::kMargin) * zoom / perPixel) + 1,
                           view->rect().bottom() - static_cast<int>((y + CScaleWnd::kMargin) * zoom / perPixel) - 1);
        DoubleClick(view, point);
        ProcessEvents();
    }
    // Every shown column of the grid lies within its view, not beside it.
    static void ExpectColumnsInView(CGridCtrl* grid)
    {
        for (int column = 0; column < grid->columnCount(); ++column)
            if (!grid->isColumnHidden(column)) {
                EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width())
                    << grid->objectName().toStdString() << " column " << column;
            }
    }
    QString SaveGrab(QWidget* widget, const QString& name)
    {
        const QString path = QStringLiteral(OSR_ARTIFACT_DIR "/") + name + ".png";
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(widget->grab().save(path));
        return path;
    }
    void Start(const COrderDocument& order = TestOrder())
    {
        ASSERT_TRUE(StartMainWindow());
        UseOrder(order);
        Dialog().ShowLoadedOrder();
        ProcessEvents();
    }
    // The test order with a third conversion, oil, whose five support points lie at
    // 900 ... 100 l/h.
    static COrderDocument OrderWithOil()
    {
        COrderDocument order = TestOrder();
        CalculationRecord oil = order.Calculations[0];
        CopyFixedText(oil.Name, "Oel 40 C");
        CopyFixedText(oil.Media[0].Name, "Oel");
        oil.Results.FlowSubstance = {900, 700, 500, 300, 100};
        oil.Results.FlowReference = oil.Results.FlowSubstance;
        order.AddCalculation(&oil);
        order.CurrentCalculation = 0;
        return order;
    }
    // The texts of a column of the point grid.
    QStringList PointColumn(int column)
    {
        QStringList texts;
        for (int row = 0; row < Page().PointGrid()->rowCount(); ++row)
            texts << Page().PointGrid()->GetItemText(row, column);
        return texts;
    }
    static QStringList Rows(std::initializer_list<const char*> first)
    {
        QStringList texts;
        for (const char* text : first)
            texts << QString::fromUtf8(text);
        while (texts.size() < CScaleEditor::kPointRows)
            texts << QString();
        return texts;
    }
    // A button of the results page clicked.
    void ClickOnResultsPage(int id)
    {
        QTest::mouseClick(Child<QAbstractButton>(&Dialog().PageResults(), id), Qt::LeftButton);
        ProcessEvents();
    }
    // The results page calculates the 10 % steps of the maximum flow.
    void CalculateTenPercentSteps()
    {
        ClickCommand(kResultsPage);
        const bool ticked = Child<QAbstractButton>(&Dialog().PageResults(), CPageResults::IDC_DIVISION)->isChecked();
        ClickOnResultsPage(ticked ? CPageResults::IDC_CALCULATE : CPageResults::IDC_DIVISION);
    }
    struct Output
    {
        QString paper;
        QStringList laser;
    };
    // The scale put out on the printer (a PDF file) and to the laser stand-in.
    Output PutOut(const QString& name)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString pdf = ProgramFolder() + name + ".pdf";
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        App().SetPrinter(std::move(printer));
        auto* device = Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE);
        PickInList(device, QStringLiteral("Drucker"));
        Click(CPageScaleScale::IDC_OUTPUT);
        // The marking system, once started, goes on writing to the file it was started with.
        QFile::remove(ProgramFolder() + "laser.txt");
        EXPECT_TRUE(SetLaserStandInFile(ProgramFolder() + "laser.txt"));
        PickInList(device, QStringLiteral("Foba Laser"));
        Click(CPageScaleScale::IDC_OUTPUT);
        return {PdfText(pdf), LaserTexts(m_programFolder.Read(QStringLiteral("laser.txt")))};
    }
    // The printer, the laser and "Speichern" each refuse the scale with a box that says why
    // it has no graduation; nothing is printed, marked or written.
    void ExpectOutputAndSaveRefused(const QString& box, const QString& name)
    {
        const QString pdf = ProgramFolder() + name + ".pdf";
        const QString laser = ProgramFolder() + "laser.txt";
        const QString scaleFile = ProgramFolder() + "Scales/Neue-Skala.skl";
        QFile::remove(laser);
        QFile::remove(scaleFile);
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        App().SetPrinter(std::move(printer));
        EXPECT_TRUE(SetLaserStandInFile(laser));
        auto* device = Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE);
        const struct
        {
            const char* name;
            std::function<void()> command;
        } commands[] = {
            {"Drucker",
             [&] {
                 PickInList(device, QStringLiteral("Drucker"));
                 Click(CPageScaleScale::IDC_OUTPUT);
             }},
            {"Foba Laser",
             [&] {
                 PickInList(device, QStringLiteral("Foba Laser"));
                 Click(CPageScaleScale::IDC_OUTPUT);
             }},
            {"Speichern", [&] { Click(CPageScaleScale::IDC_SAVE); }},
        };
        for (const auto& command : commands) {
            SCOPED_TRACE(command.name);
            const std::size_t boxes = m_notifier.boxes.size();
            command.command();
            ASSERT_EQ(m_notifier.boxes.size(), boxes + 1);
            EXPECT_EQ(m_notifier.boxes.back().text, box);
            EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Warnung"));
        }
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(QFile::exists(laser));
        EXPECT_FALSE(QFile::exists(scaleFile));
    }
    // Saves the order through the page's "Speichern" and reads the file back.
    COrderDocument SaveAndReload(const QString& name)
    {
        const QString path = ProgramFolder() + name;
        m_notifier.fileAnswers.push_back(path);
        Click(CPageScaleScale::IDC_SAVE);
        COrderDocument reloaded;
        EXPECT_TRUE(reloaded.LoadXml(path)) << name.toStdString();
        return reloaded;
    }
};

TEST_F(PageScaleScaleTest, FirstVisitAsksAndMakesOneScale)
{
    Start();
    ShowScalePage();
    ASSERT_EQ(Water().ScaleCount(), 1);
    EXPECT_EQ(Water().Scales[0].Data[0].Calculation, -1);
    EXPECT_EQ(Control<QLabel>(CPageScaleScale::IDC_SERIES_LABEL)->text(), QStringLiteral("von 1"));
    EXPECT_EQ(Control<QLineEdit>(CPageScaleScale::IDC_SERIES_INDEX)->text(), QStringLiteral("1"));
    // The definitions of "Scales", without suffix, sorted; no folders, no other files.
    QStringList names;
    auto* definitions = Control<QComboBox>(CPageScaleScale::IDC_DEFINITION);
    for (int i = 0; i < definitions->count(); ++i)
        names << definitions->itemText(i);
    EXPECT_EQ(names, QStringList({"Arc", "Expert", "Horizontal", "Static", "Vertical"}));
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1)->currentText(), QStringLiteral("nur Skala"));
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE)->currentText(), QStringLiteral("Foba Laser"));
    // One scale only: the navigation says how to make a series.
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_TRUE(m_notifier.boxes.back().text.startsWith(QStringLiteral("Es ist noch keine Skalenserie")));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Information"));
    // A second visit does not ask again; leaving stores and empties the editor.
    ClickCommand(0x3F01);
    EXPECT_EQ(Editor().Scale().Layers().size(), 0u);
    ClickCommand(0x3F07);
    EXPECT_EQ(Water().ScaleCount(), 1);
    EXPECT_EQ(Editor().ActScaleSeries(), 0);
}

TEST_F(PageScaleScaleTest, DefinitionAndConversionFillFlowsVariablesAndTicks)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    CGridCtrl* points = Page().PointGrid();
    ASSERT_EQ(points->columnCount(), 2);
    ASSERT_EQ(points->rowCount(), 12);
    EXPECT_EQ(points->GetItemText(0, 0), QStringLiteral("400,0"));
    EXPECT_EQ(points->GetItemText(4, 0), QStringLiteral("2000,0"));
    for (int row = 5; row < 12; ++row)
        EXPECT_TRUE(points->GetItemText(row, 0).isEmpty()) << row;
    EXPECT_FALSE(points->item(0, 0)->flags() & Qt::ItemIsEditable) << "flows come from the conversion";
    EXPECT_TRUE(points->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(Variable("KOM_NO"), "6/4711.001");
    EXPECT_EQ(Variable("TAG_NO"), "FI 101");
    EXPECT_EQ(Variable("MEDIUM"), "Wasser");
    EXPECT_EQ(Variable("FLOW_DIM"), "l/h");
    // The fields grid shows the values under their friendly names; the name column is hidden.
    CGridCtrl* fields = Page().FieldsGrid();
    EXPECT_TRUE(fields->isColumnHidden(0));
    const int tagRow = RowOf(fields, QStringLiteral("TAG_NO"));
    EXPECT_EQ(fields->GetItemText(tagRow, 1), QStringLiteral("Messstellennummer"));
    EXPECT_EQ(fields->GetItemText(tagRow, 2), QStringLiteral("FI 101"));

    // SKT values typed: the graduation appears.
    const QString skt[] = {"0", "25", "50", "75", "100"};
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(points, row, 1, skt[row]);
    const CScaleLayer* ticks = Editor().Scale().FindLayer("_DYNAMIC1_");
    ASSERT_NE(ticks, nullptr);
    EXPECT_GT(ticks->Objects().size(), 10u);
    EXPECT_EQ(Editor().Scale().DynamicData(1).points[0].skt, 100.0) << "sorted by falling flow";
    ASSERT_EQ(Water().Scales[0].Data[0].Skt.size(), 5u);
    EXPECT_EQ(Water().Scales[0].Data[0].Q[4], 2000.0);
    Page().View()->repaint();
    // At 800 pixels the grids' last columns stay in view.
    EXPECT_LE(Dialog().width(), 800);
    ExpectColumnsInView(fields);
    ExpectColumnsInView(Page().LayersGrid());
    SaveScreenshot(QStringLiteral("ostrel-scale-editor"));
    SaveGrab(points, QStringLiteral("ostrel-scale-editor-points"));
    SaveGrab(fields, QStringLiteral("ostrel-scale-editor-fields"));

    // "nur Skala" makes the flows editable and fills nothing.
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("nur Skala"));
    EXPECT_TRUE(points->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(Water().Scales[0].Data[0].Calculation, -1);

    // A gas referring to the normal state shows the normal density unit and flow unit.
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Luft"));
    EXPECT_EQ(Variable("MEDIUM"), "Luft");
    EXPECT_EQ(FromCp1252(Variable("FLOW_DIM")), QStringLiteral("Nm³/h"));
    EXPECT_EQ(g_orderDocument.Calculations[1].Flows[0].VolumeReference, 1);
    EXPECT_EQ(points->GetItemText(4, 0), QStringLiteral("50,0"));

    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Arc"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), QStringLiteral("Wasser 20 C"));
    EXPECT_EQ(points->columnCount(), 4);
    EXPECT_TRUE(QString::fromStdString(Variable("DENSITY")).endsWith(QStringLiteral(" kg/Nm3")));
    EXPECT_EQ(g_orderDocument.Calculations[1].Media[0].DensityReference, 1);
    EXPECT_EQ(points->GetItemText(0, 2), QStringLiteral("400,0"));
    EXPECT_EQ(Variable("YEAR"), std::to_string(QDate::currentDate().year()));
}

TEST_F(PageScaleScaleTest, SeriesNavigationInheritanceAndResizing)
{
    Start();
    // The manual series: the series dialog opens at once and offers one scale.
    WhenModal<CScaleEditSeriesDlg>([](CScaleEditSeriesDlg* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::number(CScaleEditSeriesDlg::IDC_CURRENT))->text(),
                  QStringLiteral("0"));
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::number(CScaleEditSeriesDlg::IDC_NEW))->text(),
                  QStringLiteral("1"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    ShowScalePage(CNewScaleChoiceDlg::IDC_MANUAL);
    // Make three.
    ASSERT_EQ(Water().ScaleCount(), 1);
    SetSeriesCount(QStringLiteral("3"));
    ASSERT_EQ(Water().ScaleCount(), 3);
    EXPECT_EQ(Control<QLabel>(CPageScaleScale::IDC_SERIES_LABEL)->text(), QStringLiteral("von 3"));

    // Without a definition the series cannot be walked.
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    EXPECT_EQ(m_notifier.boxes.back().text, QStringLiteral("Bitte wählen Sie zuerst eine Skalendefinitionsdatei aus."));
    EXPECT_EQ(Editor().ActScaleSeries(), 0);

    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_SUBDIVISIONS1), QStringLiteral("5"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("TAG_NO")), 2, QStringLiteral("FI 7"));
    EXPECT_EQ(Variable("TAG_NO"), "FI 7");
    const std::size_t boxes = m_notifier.boxes.size();
    Click(CPageScaleScale::IDC_PREV_SCALE);
    EXPECT_EQ(Editor().ActScaleSeries(), 0);
    EXPECT_EQ(m_notifier.boxes.size(), boxes) << "the first scale of a series says nothing";

    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 1);
    // The second scale takes the first one's choices, flows and typed texts.
    const ScaleSeriesEntry& second = Water().Scales[1];
    EXPECT_EQ(second.Data[0].Calculation, 0);
    EXPECT_EQ(second.Data[0].Subdivisions, 5);
    EXPECT_TRUE(second.Data[0].Skt.empty()) << "the conversion's flows, nothing read at them yet";
    EXPECT_TRUE(second.Variables.empty()) << "nothing typed for it: it follows the first scale and the order";
    EXPECT_EQ(Variable("KOM_NO"), "6/4711.002");
    EXPECT_EQ(Variable("TAG_NO"), "FI 7");
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1)->currentText(), QStringLiteral("Wasser 20 C"));
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_SUBDIVISIONS1)->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->isEnabled());
    EXPECT_EQ(PointColumn(0), Rows({"400,0", "800,0", "1200,0", "1600,0", "2000,0"}));
    EXPECT_EQ(PointColumn(1), Rows({}));

    // The index field: 7 goes to the last scale, 0 to the first.
    TypeInto(Control<QLineEdit>(CPageScaleScale::IDC_SERIES_INDEX), QStringLiteral("7"));
    EXPECT_EQ(Editor().ActScaleSeries(), 2);
    EXPECT_EQ(Variable("KOM_NO"), "6/4711.003");
    EXPECT_EQ(Control<QLineEdit>(CPageScaleScale::IDC_SERIES_INDEX)->text(), QStringLiteral("3"));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    EXPECT_EQ(Editor().ActScaleSeries(), 2);
    TypeInto(Control<QLineEdit>(CPageScaleScale::IDC_SERIES_INDEX), QStringLiteral("0"));
    EXPECT_EQ(Editor().ActScaleSeries(), 0);
    EXPECT_EQ(Variable("TAG_NO"), "FI 7");

    // Shrinking asks how many go; the entries keep their places.
    m_notifier.answers.push_back(IDYES);
    SetSeriesCount(QStringLiteral("2"));
    EXPECT_EQ(m_notifier.boxes.back().text,
              QStringLiteral("Es werden 1 Skalen gelöscht.\nSoll der Vorgang fortgesetzt werden?"));
    ASSERT_EQ(Water().ScaleCount(), 2);
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    EXPECT_EQ(Variable("KOM_NO"), "6/4711.002");
    Click(CPageScaleScale::IDC_PREV_SCALE);
    SetSeriesCount(QStringLiteral("3"));
    ASSERT_EQ(Water().ScaleCount(), 3);
    EXPECT_TRUE(Water().Scales[2].Variables.empty());
    EXPECT_EQ(Water().Scales[2].Data[0].Calculation, -1);
    for (const char* count : {"0", "201"}) {
        SetSeriesCount(QString::fromLatin1(count), true);
        EXPECT_EQ(
            m_notifier.boxes.back().text,
            QStringLiteral("Die Anzahl der Skalen ist ungültig.\nBitte geben Sie eine Zahl zwischen 1 und 200 ein."));
        EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Warnung"));
        EXPECT_EQ(Water().ScaleCount(), 3);
    }

    // Clearing the inputs: No keeps everything, Yes starts again with the choice.
    m_notifier.answers.push_back(IDNO);
    Click(CPageScaleScale::IDC_CLEAR_INPUTS);
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Bestätigung"));
    EXPECT_EQ(Water().ScaleCount(), 3);
    m_notifier.answers.push_back(IDYES);
    WhenModal<CNewScaleChoiceDlg>([](CNewScaleChoiceDlg* dialog) { dialog->OnOK(); });
    Click(CPageScaleScale::IDC_CLEAR_INPUTS);
    EXPECT_EQ(Water().ScaleCount(), 1);
    EXPECT_TRUE(Water().Scales[0].Variables.empty());
    EXPECT_EQ(Control<QLabel>(CPageScaleScale::IDC_SERIES_LABEL)->text(), QStringLiteral("von 1"));
}

TEST_F(PageScaleScaleTest, SeriesEntriesAreDeepCopiesThatKeepTheirPlaces)
{
    CalculationRecord conversion;
    conversion.Scales.resize(3);
    for (int i = 0; i < 3; ++i) {
        ScaleSeriesEntry::Init(&conversion.Scales[std::size_t(i)]);
        CopyFixedText(conversion.Scales[std::size_t(i)].ScaleDefinitionFile, "Horizontal");
        conversion.Scales[std::size_t(i)].Variables["KOM_NO"] = ScaleText{std::to_string(i)};
        conversion.Scales[std::size_t(i)].Data[1].Q = {double(i)};
    }
    const std::vector<ScaleSeriesEntry> before = conversion.Scales;
    ASSERT_TRUE(ResizeScaleSeries(&conversion, 3, 5));
    ASSERT_EQ(conversion.ScaleCount(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(conversion.Scales[std::size_t(i)].Variables, before[std::size_t(i)].Variables);
        EXPECT_EQ(conversion.Scales[std::size_t(i)].Data[1].Q, before[std::size_t(i)].Data[1].Q);
    }
    EXPECT_EQ(conversion.Scales[4].Data[0].Subdivisions, -1);
    EXPECT_TRUE(conversion.Scales[4].Variables.empty());

    std::vector<ScaleSeriesEntry> copy(2);
    CopyScaleSeriesEntries(copy.data(), conversion.Scales.data(), 2);
    copy[1].Variables["KOM_NO"] = ScaleText{"changed"};
    EXPECT_EQ(conversion.Scales[1].Variables["KOM_NO"].Value, "1");
    EXPECT_STREQ(copy[1].ScaleDefinitionFile, "Horizontal");
}

// Before the order leaves the program, a block loses its points where the conversion it
// shows has results of other inputs, or the points are not among its support points: a later
// scale's block that names none goes by the first scale's, and a scale of its own keeps its
// typed flows.
// SKT values read against results of other inputs than their conversion's own are not
// dropped when the order leaves: the file keeps them with the run they were read against, and
// the values of the results it holds beside their flows; a scale of its own keeps its flows.
TEST_F(PageScaleScaleTest, PointsReadAtFlowsOfOtherInputsLeaveWithTheirRun)
{
    COrderDocument order = TestOrder();
    const auto entry = [](int block1, int block2, std::vector<double> flows = {400, 2000}) {
        ScaleSeriesEntry scale;
        ScaleSeriesEntry::Init(&scale);
        scale.Data[0].Calculation = block1;
        scale.Data[1].Calculation = block2;
        for (ScaleData& block : scale.Data) {
            block.Q = flows;
            block.Skt = {0, 100};
        }
        return scale;
    };
    order.Calculations[0].Scales = {entry(0, 1), entry(-1, -1), entry(1, 0), entry(0, 0, {500, 2000})};
    order.Calculations[1].Scales = {entry(-1, 1)};
    // The order loaded: its SKT values were read against the results it holds.
    CResultsValidity validity;
    validity.Reset(order);
    TakeScalePointsAsReadAgainstTheirResults(order, validity);
    const ScaleRun airRun = validity.Run(order, 1);
    // Air's results now belong to another maximum flow and leave as not calculated; water's
    // are current.
    order.Calculations[1].Flows[0].MaxFlow.Value *= 2.0;
    EXPECT_TRUE(validity.DropResultsOfOtherInputs(order));
    ASSERT_TRUE(order.SaveXml(ProgramFolder() + "other-runs.xml", false));
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(ProgramFolder() + "other-runs.xml"));
    const struct
    {
        int owner;
        int scale;
        int block;
        bool beside; // beside the flows of the results the order holds (or its own), else with its run
        bool own = false;
    } expected[] = {
        {0, 0, 0, true}, {0, 0, 1, false}, {0, 1, 0, true}, {0, 1, 1, false},      {0, 2, 0, false},
        {0, 2, 1, true}, {0, 3, 0, true},  {0, 3, 1, true}, {1, 0, 0, true, true}, {1, 0, 1, true, true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << e.owner << "/" << e.scale << "/" << e.block);
        const ScaleData& block = saved.Calculations[std::size_t(e.owner)].Scales[std::size_t(e.scale)].Data[e.block];
        const std::vector<double> flows =
            e.owner == 0 && e.scale == 3 ? std::vector<double>{500, 2000} : std::vector<double>{400, 2000};
        // A scale of its own keeps its pairs as its own, of no run.
        EXPECT_EQ(e.own ? block.Own.Skt : block.Skt, e.beside ? (std::vector<double>{0, 100}) : std::vector<double>());
        if (e.own) {
            EXPECT_TRUE(block.Skt.empty());
            EXPECT_EQ(block.Own.Q, flows);
        }
        ASSERT_EQ(block.OtherRuns.size(), e.beside ? 0u : 1u);
        if (!e.beside) {
            EXPECT_TRUE(SameRun(block.OtherRuns[0].Run, airRun));
            EXPECT_EQ(block.OtherRuns[0].Q, flows);
            EXPECT_EQ(block.OtherRuns[0].Skt, (std::vector<double>{0, 100}));
        }
    }
}

TEST_F(PageScaleScaleTest, ObjectsLayersAndFieldsAreEditedInTheGrids)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    EXPECT_FALSE(Page().PropertiesGrid()->isVisible());

    // The KOM_NO text of the frame.
    DoubleClickScale(9600, 300);
    CGridCtrl* properties = Page().PropertiesGrid();
    ASSERT_TRUE(properties->isVisible());
    EXPECT_EQ(properties->GetItemText(RowOf(properties, QStringLiteral("_TYPE_")), 2), QStringLiteral("TEXT"));
    EXPECT_EQ(properties->GetItemText(RowOf(properties, QStringLiteral("_VARIABLE_")), 2), QStringLiteral("KOM_NO"));
    EXPECT_EQ(properties->GetItemText(RowOf(properties, QStringLiteral("_X_")), 2), QStringLiteral("76,00"));
    EXPECT_TRUE(properties->isColumnHidden(0));
    auto* text = dynamic_cast<CScaleText*>(Editor().Scale().GetSelectedObject());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_variable, "KOM_NO");
    SaveScreenshot(QStringLiteral("ostrel-scale-editor-selected"));
    SaveGrab(properties, QStringLiteral("ostrel-scale-editor-properties"));

    TypeIntoCell(properties, RowOf(properties, QStringLiteral("_X_")), 2, QStringLiteral("1.234"));
    EXPECT_EQ(text->m_x, 123);
    TypeIntoCell(properties, RowOf(properties, QStringLiteral("_Y_")), 2, QStringLiteral("-0.019"));
    EXPECT_EQ(text->m_y, -2);
    // A length typed is kept as typed, not a hundredth less.
    for (const auto& [typed, hundredths] : {std::pair{"2,3", 230}, std::pair{"4,35", 435}, std::pair{"0,29", 29}}) {
        TypeIntoCell(properties, RowOf(properties, QStringLiteral("_HEIGHT_")), 2, QString::fromLatin1(typed));
        EXPECT_EQ(text->m_height, hundredths) << typed;
    }
    TypeIntoCell(properties, RowOf(properties, QStringLiteral("_WIDTH_")), 2, QStringLiteral("123456789"));
    EXPECT_EQ(text->m_width, 4000) << "a length beyond 100 m is refused";
    EXPECT_EQ(properties->GetItemText(RowOf(properties, QStringLiteral("_WIDTH_")), 2), QStringLiteral("40,00"));
    ChooseInCell(properties, RowOf(properties, QStringLiteral("_ALIGN_")), 2, QStringLiteral("zentriert"));
    EXPECT_EQ(text->m_align, ALIGN_CENTER);
    ChooseInCell(properties, RowOf(properties, QStringLiteral("_ORIENTATION_")), 2, QStringLiteral("Gedreht (180°)"));
    EXPECT_EQ(text->m_orientation, 180);

    // A tick of the generated layer shows its values read-only.
    const CScaleLayer* ticks = Editor().Scale().FindLayer("_DYNAMIC1_");
    ASSERT_NE(ticks, nullptr);
    const CScaleObject* tick = nullptr;
    for (const auto& object : ticks->Objects())
        if (object->GetType() == "LINE")
            tick = object.get();
    ASSERT_NE(tick, nullptr);
    PostWindowMessage(&Page(), WM_SCALE_OBJECT_SELECTED, 0, (LPARAM(ticks->m_id) << 16) | tick->m_id);
    ProcessEvents();
    EXPECT_EQ(properties->GetItemText(RowOf(properties, QStringLiteral("_LAYER_")), 2),
              QStringLiteral("Skalenstriche 1"));
    EXPECT_FALSE(properties->item(RowOf(properties, QStringLiteral("_X1_")), 2)->flags() & Qt::ItemIsEditable);

    // A double-click on empty space hides the properties.
    DoubleClickScale(-400, -400);
    EXPECT_FALSE(properties->isVisible());

    // Layers: "Ja"/"Nein" switch on a double-click in columns 1 and 2, not in column 0.
    CGridCtrl* layers = Page().LayersGrid();
    const int frame = RowOf(layers, QStringLiteral("Rahmen"));
    EXPECT_EQ(layers->GetItemText(frame, 1), QStringLiteral("Ja"));
    RowOf(layers, QStringLiteral("Skalenstriche 1"));
    Q_EMIT layers->cellDoubleClicked(frame, 0);
    EXPECT_TRUE(Editor().Scale().FindLayer("Rahmen")->m_visible);
    Q_EMIT layers->cellDoubleClicked(frame, 1);
    EXPECT_FALSE(Editor().Scale().FindLayer("Rahmen")->m_visible);
    EXPECT_EQ(layers->GetItemText(frame, 1), QStringLiteral("Nein"));
    Q_EMIT layers->cellDoubleClicked(frame, 2);
    EXPECT_FALSE(Editor().Scale().FindLayer("Rahmen")->m_printable);
    SaveGrab(layers, QStringLiteral("ostrel-scale-editor-layers"));

    // A field the scale does not declare is kept in the series entry only.
    ScaleGrid& fieldModel = Editor().fields;
    fieldModel.rows.push_back({ScaleGridCell{QStringLiteral("TEST_PRESSURE"), true, false, {}}, ScaleGridCell{},
                               ScaleGridCell{QStringLiteral("16 bar"), false, false, {}}});
    Editor().OnFieldEdited(fieldModel.RowCount() - 1);
    EXPECT_FALSE(Editor().Scale().FindVariable("TEST_PRESSURE", nullptr));
    EXPECT_EQ(Water().Scales[0].Variables.at("TEST_PRESSURE").Value, "16 bar");
}

TEST_F(PageScaleScaleTest, AVariableAboveTheUsersLevelIsReadOnly)
{
    Start();
    ShowScalePage();
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Expert"));
    CGridCtrl* fields = Page().FieldsGrid();
    EXPECT_FALSE(fields->item(RowOf(fields, QStringLiteral("TEST_PRESSURE")), 2)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(fields->item(RowOf(fields, QStringLiteral("TAG_NO")), 2)->flags() & Qt::ItemIsEditable);
    g_orderDocument.AccessLevel = ACCESS_EXPERT;
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Expert"));
    EXPECT_TRUE(fields->item(RowOf(fields, QStringLiteral("TEST_PRESSURE")), 2)->flags() & Qt::ItemIsEditable);
}

TEST_F(PageScaleScaleTest, SaveWritesTheScaleAndTheOrderWithItsSeries)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    const QString orderPath = ProgramFolder() + "order.xml";
    m_notifier.fileAnswers.push_back(orderPath);
    Click(CPageScaleScale::IDC_SAVE);
    EXPECT_TRUE(QFile::exists(ProgramFolder() + "Scales/Neue-Skala.skl"));
    CScale saved;
    EXPECT_TRUE(saved.LoadFile(ProgramFolder() + "Scales/Neue-Skala.skl"));
    EXPECT_NE(saved.FindLayer("_DYNAMIC1_"), nullptr);
    // The save command stored the page, which goes on showing the scale.
    EXPECT_NE(Editor().Scale().FindLayer("_DYNAMIC1_"), nullptr);

    COrderDocument reloaded;
    ASSERT_TRUE(reloaded.LoadXml(orderPath));
    ASSERT_EQ(reloaded.Calculations[0].ScaleCount(), 1);
    const ScaleSeriesEntry& entry = reloaded.Calculations[0].Scales[0];
    EXPECT_STREQ(entry.ScaleDefinitionFile, "Horizontal");
    EXPECT_EQ(entry.Data[0].Calculation, 0);
    EXPECT_EQ(entry.Data[0].Skt, (std::vector<double>{0, 100}));
    EXPECT_EQ(entry.Data[0].Q, (std::vector<double>{400, 2000}));
    // Only what was typed for the scale: the order gives KOM_NO.
    EXPECT_EQ(entry.Variables.count("KOM_NO"), 0u);

    // A scale file that cannot be written is reported; the order is saved all the same.
    ClickCommand(0x3F01);
    ClickCommand(0x3F07);
    ProcessEvents();
    EXPECT_EQ(Editor().definition.SelectedText(), QStringLiteral("Horizontal"));
    QFile::remove(orderPath);
    QFile::remove(ProgramFolder() + "Scales/Neue-Skala.skl");
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + "Scales/Neue-Skala.skl/inside"));
    m_notifier.fileAnswers.push_back(orderPath);
    Click(CPageScaleScale::IDC_SAVE);
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Warnung"));
    EXPECT_TRUE(m_notifier.boxes.back().text.contains(QStringLiteral("Neue-Skala.skl")));
    EXPECT_TRUE(QFile::exists(orderPath));
}

TEST_F(PageScaleScaleTest, PrintsOnThePrinterAndMarksWithTheLaser)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(row * 25));
    auto* device = Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE);

    // The laser without a marking system.
    SetLaserStandInFile(QString());
    Click(CPageScaleScale::IDC_OUTPUT);
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_TRUE(m_notifier.boxes.back().text.startsWith(QStringLiteral("Die Foba-Schnittstelle konnte nicht")));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Fehler"));

    // The stand-in gets the command text with the configured placement.
    const QString commands = ProgramFolder() + "laser.txt";
    ASSERT_TRUE(SetLaserStandInFile(commands));
    g_programConfig.FobaXAlign = ALIGN_CENTER;
    // The parameter set goes out once per program run.
    g_lastLaserParameterSet.clear();
    const std::size_t boxes = m_notifier.boxes.size();
    Click(CPageScaleScale::IDC_OUTPUT);
    EXPECT_EQ(m_notifier.boxes.size(), boxes);
    const QByteArray sent = m_programFolder.Read("laser.txt");
    QFile golden(QStringLiteral(OSR_SOURCE_DIR "/calibration/tests/data/scale-horizontal-laser.txt"));
    if (!golden.open(QIODevice::ReadOnly)) {
        QFile actual(QStringLiteral(OSR_ARTIFACT_DIR "/scale-horizontal-laser.txt"));
        EXPECT_TRUE(actual.open(QIODevice::WriteOnly) && actual.write(sent) == sent.size());
        FAIL() << "no golden command text; this run's is in the test artifacts";
    }
    EXPECT_EQ(sent.toStdString(), golden.readAll().toStdString());
    EXPECT_TRUE(sent.contains("#trigger 1"));

    // A failing marking system reaches the user with its description.
    QFile::remove(commands);
    ASSERT_TRUE(QDir().mkpath(commands + "/inside"));
    Click(CPageScaleScale::IDC_OUTPUT);
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Fehler"));
    EXPECT_TRUE(m_notifier.boxes.back().text.contains(commands)) << m_notifier.boxes.back().text.toStdString();

    // The printer of the program prints without asking.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString pdf = ProgramFolder() + "scale.pdf";
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    App().SetPrinter(std::move(printer));
    PickInList(device, QStringLiteral("Drucker"));
    Click(CPageScaleScale::IDC_OUTPUT);
    const QString text = PdfText(pdf);
    for (const char* label : {"6/4711.001", "FI 101", "Wasser", "l/h", "2000"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(label))) << label << "\n" << text.toStdString();
}

// On an X server of the test's own, the marking system slow to take the scale (its command
// file a pipe that is read only now and then): "Ausgabe" clicked again on the display while the
// first output waits marks the scale once.
TEST_F(PageScaleScaleTest, AnOutputClickGivenWhileTheLaserTakesTheScaleMarksOnce)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    // SKT values read for the flows the scale shows, so that it goes out.
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog()));
    auto* output = Control<QPushButton>(CPageScaleScale::IDC_OUTPUT);
    ASSERT_NE(output, nullptr);
    const QPoint at = output->mapToGlobal(output->rect().center());
    CXInput person(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(person.IsOpen());
    const QString file = ProgramFolder() + "laser.txt";
    ASSERT_TRUE(SetLaserStandInFile(file));
    // The marking system takes its first command while the window thread waits for it: the
    // person clicks "Ausgabe" again then, and the display has the click before the wait ends.
    bool clicked = false;
    SetLaserStandInBeforeCommand([&] {
        if (!std::exchange(clicked, true))
            person.Click(at);
    });
    Click(CPageScaleScale::IDC_OUTPUT);
    // Input is read in the order it was given: once this one arrived, the click before it was read.
    auto* device = Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE);
    CClickCounter counter;
    QWidget* sentinel = QApplication::widgetAt(device->mapToGlobal(QPoint(-4, device->height() / 2)));
    ASSERT_NE(sentinel, nullptr);
    sentinel->installEventFilter(&counter);
    person.Click(device->mapToGlobal(QPoint(-4, device->height() / 2)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.clicks == 1; }, 120000));
    ProcessEvents();
    SetLaserStandInBeforeCommand({});
    SetLaserStandInFile(QString());
    EXPECT_TRUE(clicked);
    QFile marks(file);
    ASSERT_TRUE(marks.open(QIODevice::ReadOnly));
    const QByteArray marked = marks.readAll();
    EXPECT_EQ(marked.count("#trigger 1"), 1) << marked.toStdString();
}

TEST_F(PageScaleScaleTest, TheEnglishModuleHasEveryScaleText)
{
    CStringTable english;
    ASSERT_EQ(CStringModule::Load(QStringLiteral(OSR_BIN_DIR "/ostrel_en.lng"), english), 0);
    // The generation's and output's texts, registered at the program's start.
    for (const unsigned id : {158u, 225u, 260u, 261u, 298u, 315u, 60101u, 60102u}) {
        EXPECT_TRUE(english.Contains(id)) << id;
        EXPECT_NE(LoadResString(id), QStringLiteral("?")) << id;
    }
    QFile german(QStringLiteral(OSR_SOURCE_DIR "/calibration/strings/ostrel_de.txt"));
    ASSERT_TRUE(german.open(QIODevice::ReadOnly));
    CStringTable table;
    ASSERT_TRUE(CStringModule::ParseTable(german.readAll(), table));
    for (unsigned id = 111; id <= 62099; ++id)
        if (table.Contains(id)) {
            EXPECT_TRUE(english.Contains(id)) << id;
        }
}

TEST_F(PageScaleScaleTest, ChoosingTheAirConversionChangesNothingTheCalculationReads)
{
    ASSERT_TRUE(StartMainWindow());
    COrderDocument air;
    ASSERT_TRUE(air.LoadXml(QStringLiteral(OSR_TEST_DATA_DIR "/SelectionOrderAir.xml")));
    // The air the selection program hands over: 2.393586 kg/m³ at operating conditions (20 °C,
    // 1 bar gauge, Z 0.999295), q max in m³/h at normal conditions.
    ASSERT_EQ(air.Calculations[0].Media[0].DensityReference, 2);
    ASSERT_EQ(air.Calculations[0].Flows[0].VolumeReference, 1);
    UseOrder(air);
    Dialog().ShowLoadedOrder();
    ProcessEvents();
    const QString beforePath = ProgramFolder() + "air-before.xml";
    m_notifier.fileAnswers.push_back(beforePath);
    TriggerMenu(ID_FILE_SAVE);
    const COrderDocument before = WithoutScalesAndRevisions(g_orderDocument);

    ShowScalePage();
    const QString conversion = QStringLiteral("Standard-Umrechnung");
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Arc"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), conversion);
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), conversion);
    // The scale shows the gas density at normal conditions, worked out from the order: by
    // hand 2.393586 × 1.013 / 2.013 × 293 / 273 × 0.999295 = 1.291854 kg/Nm³; and the flow
    // in normal m³/h, as the order has it.
    EXPECT_EQ(Variable("MEDIUM"), "Luft");
    EXPECT_EQ(FromCp1252(Variable("DENSITY")), QStringLiteral("1,291854 kg/Nm3"));
    EXPECT_EQ(FromCp1252(Variable("FLOW_DIM")), QStringLiteral("Nm³/h"));
    Page().View()->repaint();
    SaveScreenshot(QStringLiteral("ostrel-scale-editor-air"));
    EXPECT_EQ(OrderDifference(before, WithoutScalesAndRevisions(g_orderDocument), OrderStore::Memory), "");

    // Left and saved: the file holds the order as it was, now with its scale.
    ClickCommand(0x3F01);
    const QString afterPath = ProgramFolder() + "air-after.xml";
    m_notifier.fileAnswers.push_back(afterPath);
    TriggerMenu(ID_FILE_SAVE);
    COrderDocument savedBefore;
    COrderDocument savedAfter;
    ASSERT_TRUE(savedBefore.LoadXml(beforePath));
    ASSERT_TRUE(savedAfter.LoadXml(afterPath));
    EXPECT_EQ(OrderDifference(WithoutScalesAndRevisions(savedBefore), WithoutScalesAndRevisions(savedAfter),
                              OrderStore::OrderFile),
              "");
    EXPECT_EQ(savedAfter.Calculations[0].Media[0].DensityReference, 2);
    EXPECT_EQ(savedAfter.Calculations[0].Flows[0].MaxFlow.NormValue,
              savedBefore.Calculations[0].Flows[0].MaxFlow.NormValue);
    ASSERT_EQ(savedAfter.Calculations[0].ScaleCount(), 1);
    EXPECT_STREQ(savedAfter.Calculations[0].Scales[0].ScaleDefinitionFile, "Arc");
}

TEST_F(PageScaleScaleTest, LeavingThroughTheMainToolBarKeepsTheEntry)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Vertical"), QStringLiteral("Wasser 20 C"));
    ClickCommand(0x3F01);
    ClickCommand(0x3F07);
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->currentText(), QStringLiteral("Vertical"));

    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("TAG_NO")), 2, QStringLiteral("FI 9"));
    // Out through the main tool bar: the page has stored what it showed.
    ClickCommand(0x3F01);
    {
        const ScaleSeriesEntry& entry = Water().Scales[0];
        EXPECT_STREQ(entry.ScaleDefinitionFile, "Horizontal");
        EXPECT_EQ(entry.Data[0].Skt, (std::vector<double>{0, 100}));
        EXPECT_EQ(entry.Variables.at("TAG_NO").Value, "FI 9");
    }
    ClickCommand(0x3F07);
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->currentText(), QStringLiteral("Horizontal"));
    // The SKT values come back beside the flows they were typed at.
    EXPECT_EQ(PointColumn(1), Rows({"0,0", "", "", "", "100,0"}));
    EXPECT_EQ(Variable("TAG_NO"), "FI 9");

    // Saved from the menu while the page is shown, then left: the emptied editor does not
    // overwrite the entry.
    const QString path = ProgramFolder() + "order.xml";
    m_notifier.fileAnswers.push_back(path);
    TriggerMenu(ID_FILE_SAVE);
    ClickCommand(0x3F01);
    EXPECT_STREQ(Water().Scales[0].ScaleDefinitionFile, "Horizontal");
    EXPECT_EQ(Water().Scales[0].Data[0].Skt, (std::vector<double>{0, 100}));

    // Reopened: the entry is whole.
    ASSERT_TRUE(App().LoadOrderFile(path));
    ProcessEvents();
    ClickCommand(0x3F07);
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->currentText(), QStringLiteral("Horizontal"));
    EXPECT_EQ(PointColumn(1), Rows({"0,0", "", "", "", "100,0"}));
    EXPECT_EQ(Variable("TAG_NO"), "FI 9");
}

// A field's text goes onto the plate, the laser's text, the scale file and the production
// database as Windows-1252: a character none of them can hold is refused as it is typed or
// pasted into the field's cell, with a tip naming the field, and the cell edits on.
TEST_F(PageScaleScaleTest, AFieldRefusesACharacterTheScaleCannotHoldWhereItIsTyped)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    CGridCtrl* fields = Page().FieldsGrid();
    const int row = RowOf(fields, QStringLiteral("TAG_NO"));
    const QString name = fields->GetItemText(row, 1);
    QApplication::setActiveWindow(fields->window());
    fields->setFocus();
    fields->setCurrentCell(row, 2);
    QTest::keyClick(fields, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(fields->indexWidget(fields->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    const QString kept = TypeAndPasteRefusing(
        editor, QString::fromUtf8("H₂O Δp \U0001F600"),
        '"' + name +
            QString::fromUtf8("\" kann nur Zeichen des Zeichensatzes Windows-1252 (Westeuropa) aufnehmen.\nDas "
                              "Zeichen, das gerade eingegeben wurde, gehört nicht dazu."));
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(kept, QStringLiteral("HO p "));
    EXPECT_EQ(Variable("TAG_NO"), ToCp1252(kept));
    EXPECT_TRUE(m_notifier.boxes.empty());
    ClickCommand(0x3F01);
    EXPECT_EQ(Water().Scales[0].Variables.at("TAG_NO").Value, ToCp1252(kept));
}

TEST_F(PageScaleScaleTest, ASeriesIsWalkedBackAfterThePageWasLeftOnItsLastScale)
{
    StartManualSeries(QStringLiteral("3"));
    ASSERT_EQ(Water().ScaleCount(), 3);
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 2);
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("TAG_NO")), 2, QStringLiteral("FI 3"));

    ClickCommand(0x3F01);
    ClickCommand(0x3F07);
    ASSERT_EQ(Editor().ActScaleSeries(), 2);
    // The third scale comes back with the series' definition and its own values.
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->currentText(), QStringLiteral("Horizontal"));
    EXPECT_FALSE(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->isEnabled());
    EXPECT_NE(Editor().Scale().FindLayer("_DYNAMIC1_"), nullptr);
    EXPECT_EQ(Variable("TAG_NO"), "FI 3");
    EXPECT_EQ(Variable("KOM_NO"), "6/4711.003");

    const std::size_t boxes = m_notifier.boxes.size();
    Click(CPageScaleScale::IDC_PREV_SCALE);
    EXPECT_EQ(Editor().ActScaleSeries(), 1);
    EXPECT_EQ(Variable("KOM_NO"), "6/4711.002");
    Click(CPageScaleScale::IDC_PREV_SCALE);
    EXPECT_EQ(Editor().ActScaleSeries(), 0);
    EXPECT_EQ(m_notifier.boxes.size(), boxes) << m_notifier.boxes.back().text.toStdString();
    EXPECT_TRUE(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->currentText(), QStringLiteral("Horizontal"));
    EXPECT_EQ(Page().PointGrid()->GetItemText(4, 1), QStringLiteral("100,0"));
    EXPECT_EQ(Water().Scales[2].Variables.at("TAG_NO").Value, "FI 3");
    EXPECT_STREQ(Water().Scales[2].ScaleDefinitionFile, "Horizontal");
}

TEST_F(PageScaleScaleTest, WithoutAPrinterTheScaleGoesToAPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(row * 25));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE), QStringLiteral("Drucker"));

    // Cancelling the file choice is a quiet cancel.
    m_notifier.fileAnswers.push_back(QString());
    Click(CPageScaleScale::IDC_OUTPUT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.back().text.toStdString();

    m_notifier.fileAnswers.push_back(ProgramFolder() + "skala");
    Click(CPageScaleScale::IDC_OUTPUT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.back().text.toStdString();
    const QString text = PdfText(ProgramFolder() + "skala.pdf");
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    QFile::remove(QStringLiteral(OSR_ARTIFACT_DIR "/scale-without-printer.pdf"));
    QFile::copy(ProgramFolder() + "skala.pdf", QStringLiteral(OSR_ARTIFACT_DIR "/scale-without-printer.pdf"));
    for (const char* label : {"6/4711.001", "FI 101", "Wasser", "l/h", "2000"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(label))) << label << "\n" << text.toStdString();
}

TEST_F(PageScaleScaleTest, CraftedSeriesTextsOfAModuleNeverFormat)
{
    Start();
    ShowScalePage();
    CStringTable module;
    ASSERT_EQ(CStringModule::Load(QStringLiteral(OSR_BIN_DIR "/ostrel_en.lng"), module), 0);
    const struct
    {
        const char* seriesOf; // 307, the program fills in the count
        const char* invalid;  // 309, the two limits
        const char* drop;     // 310, the number of scales dropped
        bool own;             // the module's texts are shown
    } cases[] = {
        {"of %d", "Between %d and %d.", "%d scales go.", true},
        {"of %d %s%s%s%s%s%s%s%s%s%s", "Between %d and %d %s%n.", "%d %d scales go.", false}, // too many
        {"of", "Between %d.", "Scales go.", false},                                           // too few
        {"of %s", "Between %s and %s.", "%f scales go.", false},                              // wrong kinds
        {"%n of %d", "Between %d and %n.", "%n scales go.", false},                           // "%n"
    };
    struct Restore
    {
        ~Restore() { SetCurrentResourceModule(nullptr); }
    } restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seriesOf);
        module.Set(307, QString::fromLatin1(c.seriesOf));
        module.Set(309, QString::fromLatin1(c.invalid));
        module.Set(310, QString::fromLatin1(c.drop));
        SetCurrentResourceModule(&module);

        SetSeriesCount(QStringLiteral("3"));
        ASSERT_EQ(Water().ScaleCount(), 3);
        EXPECT_EQ(Control<QLabel>(CPageScaleScale::IDC_SERIES_LABEL)->text(), c.own ? "of 3" : "von 3");
        SetSeriesCount(QStringLiteral("0"), true);
        EXPECT_EQ(m_notifier.boxes.back().text,
                  c.own
                      ? QStringLiteral("Between 1 and 200.")
                      : QStringLiteral(
                            "Die Anzahl der Skalen ist ungültig.\nBitte geben Sie eine Zahl zwischen 1 und 200 ein."));
        m_notifier.answers.push_back(IDYES);
        SetSeriesCount(QStringLiteral("1"));
        EXPECT_EQ(m_notifier.boxes.back().text,
                  c.own ? QStringLiteral("2 scales go.")
                        : QStringLiteral("Es werden 2 Skalen gelöscht.\nSoll der Vorgang fortgesetzt werden?"));
        ASSERT_EQ(Water().ScaleCount(), 1);
    }
}

namespace {

std::string VariableOf(const ScaleSeriesEntry& entry, const char* name)
{
    const auto found = entry.Variables.find(name);
    return found == entry.Variables.end() ? std::string() : found->second.Value;
}

} // namespace

TEST_F(PageScaleScaleTest, StoringThePageKeepsTheScaleItShows)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("TAG_NO")), 2, QStringLiteral("FI 9"));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(ProgramFolder() + "report.pdf");
    App().SetPrinter(std::move(printer));
    m_programFolder.Write(QStringLiteral("broken.xml"), "no order");

    // Every command that stores the shown page before it goes on, then "Speichern" again.
    const struct
    {
        const char* name;
        std::function<void()> store;
    } commands[] = {
        {"Speichern",
         [this] {
             m_notifier.fileAnswers.push_back(ProgramFolder() + "button.xml");
             Click(CPageScaleScale::IDC_SAVE);
         }},
        {"File > Save",
         [this] {
             m_notifier.fileAnswers.push_back(ProgramFolder() + "menu.xml");
             TriggerMenu(ID_FILE_SAVE);
         }},
        {"File > Print", [this] { TriggerMenu(ID_FILE_PRINT); }},
        {"Laden of a file that is no order",
         [this] {
             m_notifier.fileAnswers.push_back(ProgramFolder() + "broken.xml");
             Click(CPageScaleScale::IDC_LOAD);
         }},
    };
    int run = 0;
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        command.store();
        EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION)->currentText(), QStringLiteral("Horizontal"));
        // The grid as typed: not even reloaded.
        EXPECT_EQ(PointColumn(1), Rows({"0", "", "", "", "100"}));
        EXPECT_EQ(Variable("TAG_NO"), "FI 9");
        const COrderDocument saved = SaveAndReload(QStringLiteral("again-%1.xml").arg(++run));
        ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
        const ScaleSeriesEntry& entry = saved.Calculations[0].Scales[0];
        EXPECT_STREQ(entry.ScaleDefinitionFile, "Horizontal");
        EXPECT_EQ(entry.Data[0].Skt, (std::vector<double>{0, 100}));
        EXPECT_EQ(entry.Data[0].Q, (std::vector<double>{400, 2000}));
        EXPECT_EQ(VariableOf(entry, "TAG_NO"), "FI 9");
    }
}

TEST_F(PageScaleScaleTest, ASeriesSavedFromThePageIsWalkedWithEveryScaleKept)
{
    StartManualSeries(QStringLiteral("3"));
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("99"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("19"));
    m_notifier.fileAnswers.push_back(ProgramFolder() + "series.xml");
    TriggerMenu(ID_FILE_SAVE);

    Click(CPageScaleScale::IDC_NEXT_SCALE);
    Click(CPageScaleScale::IDC_PREV_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 1);
    EXPECT_EQ(PointColumn(1), Rows({"99,0", "", "", "", "19,0"}));
    Click(CPageScaleScale::IDC_PREV_SCALE);
    EXPECT_EQ(PointColumn(1), Rows({"0,0", "", "", "", "100,0"}));
    const COrderDocument saved = SaveAndReload(QStringLiteral("walked.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 3);
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[0].Skt, (std::vector<double>{0, 100}));
    EXPECT_EQ(saved.Calculations[0].Scales[1].Data[0].Skt, (std::vector<double>{99, 19}));
    EXPECT_TRUE(saved.Calculations[0].Scales[2].Data[0].Skt.empty());
}

TEST_F(PageScaleScaleTest, EachScaleShowsTheConversionsItWasMadeFor)
{
    // An order file with a two-block scale of water on both blocks, opened in a program that
    // has shown no scale yet.
    COrderDocument order = OrderWithOil();
    ScaleSeriesEntry arc;
    ScaleSeriesEntry::Init(&arc);
    CopyFixedText(arc.ScaleDefinitionFile, "Arc");
    for (ScaleData& block : arc.Data) {
        block.Calculation = 0;
        block.Subdivisions = 1;
        block.Q = {400, 2000};
        block.Skt = {0, 100};
    }
    order.Calculations[0].Scales = {arc};
    Start(order);
    ClickCommand(0x3F07);
    const QStringList water = Rows({"400,0", "800,0", "1200,0", "1600,0", "2000,0"});
    const QStringList oil = Rows({"900,0", "700,0", "500,0", "300,0", "100,0"});
    const QStringList skt = Rows({"0,0", "", "", "", "100,0"});
    EXPECT_EQ(Variable("MEDIUM"), "Wasser");
    EXPECT_EQ(PointColumn(0), water);
    EXPECT_EQ(PointColumn(1), skt);

    auto* conversion1 = Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1);
    PickInList(conversion1, QStringLiteral("Oel 40 C"));
    EXPECT_EQ(Variable("MEDIUM"), "Oel");
    EXPECT_EQ(PointColumn(0), oil);
    EXPECT_EQ(PointColumn(1), Rows({})) << "water's SKT values are none of oil's";
    EXPECT_EQ(PointColumn(2), water) << "the second block keeps its conversion";
    EXPECT_EQ(PointColumn(3), skt);

    // A second scale for water: each scale shows its own conversion when walked to.
    SetSeriesCount(QStringLiteral("2"));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    PickInList(conversion1, QStringLiteral("Wasser 20 C"));
    Click(CPageScaleScale::IDC_PREV_SCALE);
    EXPECT_EQ(conversion1->currentText(), QStringLiteral("Oel 40 C"));
    EXPECT_EQ(Variable("MEDIUM"), "Oel");
    EXPECT_EQ(PointColumn(0), oil);
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    EXPECT_EQ(conversion1->currentText(), QStringLiteral("Wasser 20 C"));
    EXPECT_EQ(Variable("MEDIUM"), "Wasser");
    EXPECT_EQ(PointColumn(0), water);
    // Read on both blocks: a scale without a value read in its run is not saved.
    for (const int column : {1, 3}) {
        TypeIntoCell(Page().PointGrid(), 0, column, QStringLiteral("0"));
        TypeIntoCell(Page().PointGrid(), 4, column, QStringLiteral("100"));
    }
    const COrderDocument saved = SaveAndReload(QStringLiteral("conversions.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 2);
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[0].Calculation, 2);
    EXPECT_TRUE(saved.Calculations[0].Scales[0].Data[0].Q.empty());
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[1].Q, (std::vector<double>{400, 2000}));
    EXPECT_EQ(saved.Calculations[0].Scales[1].Data[0].Calculation, 0);

    // The first scale as "nur Skala" takes typed flows after a walk to a scale with a
    // conversion and back.
    Click(CPageScaleScale::IDC_PREV_SCALE);
    PickInList(conversion1, QStringLiteral("nur Skala"));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    Click(CPageScaleScale::IDC_PREV_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 0);
    TypeIntoCell(Page().PointGrid(), 0, 0, QStringLiteral("950"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("5"));
    EXPECT_EQ(Page().PointGrid()->GetItemText(0, 0), QStringLiteral("950"));
    ClickCommand(0x3F01);
    EXPECT_EQ(Water().Scales[0].Data[0].Calculation, -1);
    EXPECT_EQ(Water().Scales[0].Data[0].Own.Q, (std::vector<double>{950}));
    EXPECT_EQ(Water().Scales[0].Data[0].Own.Skt, (std::vector<double>{5}));
}

TEST_F(PageScaleScaleTest, TheScaleShowsAndPrintsTheOrderAsItIsNow)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    const QString skt[] = {"0", "25", "50", "75", "100"};
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, skt[row]);

    // Kom.Nr. and tag changed on the order page; the medium became ethanol and the order
    // was calculated again in 1:10 steps for q max 1500 l/h.
    ClickCommand(0x3F01);
    TypeInto(Child<QLineEdit>(&Dialog().PageOrder(), CPageOrder::IDC_COMISSION_NO), QStringLiteral("100101"));
    TypeInto(Child<QLineEdit>(&Dialog().PageOrder(), CPageOrder::IDC_TAG_NO), QStringLiteral("FI 202"));
    CopyFixedText(Water().Media[0].Name, "Ethanol");
    ClickCommand(kOperatingMediumPage);
    TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW), QStringLiteral("1500"));
    CalculateTenPercentSteps();
    ClickCommand(0x3F07);
    EXPECT_EQ(Variable("KOM_NO"), "6/100101.001");
    EXPECT_EQ(Variable("TAG_NO"), "FI 202");
    EXPECT_EQ(Variable("MEDIUM"), "Ethanol");
    EXPECT_EQ(PointColumn(0),
              Rows({"1500,0", "1350,0", "1200,0", "1050,0", "900,0", "750,0", "600,0", "450,0", "300,0", "150,0"}));
    // The SKT values were read at 400 ... 2000 l/h of water: they are read again.
    EXPECT_EQ(PointColumn(1), Rows({}));
    for (int row = 0; row < 10; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 10 * row));
    EXPECT_EQ(Page().FieldsGrid()->GetItemText(RowOf(Page().FieldsGrid(), QStringLiteral("MEDIUM")), 2),
              QStringLiteral("Ethanol"));
    Page().View()->repaint();
    SaveScreenshot(QStringLiteral("ostrel-scale-editor-order-changed"));

    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString pdf = ProgramFolder() + "scale.pdf";
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    App().SetPrinter(std::move(printer));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_OUTPUT_DEVICE), QStringLiteral("Drucker"));
    Click(CPageScaleScale::IDC_OUTPUT);
    const QString text = PdfText(pdf);
    for (const char* label : {"6/100101.001", "FI 202", "Ethanol", "1500"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(label))) << label << "\n" << text.toStdString();
    for (const char* label : {"4711", "FI 101", "Wasser"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(label))) << label << "\n" << text.toStdString();

    // A tag typed on the scale is the scale's own and stays when the order's changes.
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("TAG_NO")), 2, QStringLiteral("FI 9"));
    ClickCommand(0x3F01);
    TypeInto(Child<QLineEdit>(&Dialog().PageOrder(), CPageOrder::IDC_TAG_NO), QStringLiteral("FI 303"));
    ClickCommand(0x3F07);
    EXPECT_EQ(Variable("TAG_NO"), "FI 9");
}

// An update program installs a device database by a rename while the scale page is open (the
// device types renamed): the page shown again reads the device texts of the new file.
TEST_F(PageScaleScaleTest, TheScaleReadsTheDeviceTextsOfTheDatabaseInstalledMeanwhile)
{
    Start();
    ShowScalePage();
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
    const std::string type = Variable("TYPE");
    ASSERT_FALSE(type.empty());
    ASSERT_EQ(InstallChangedCopy(ProgramFolder() + "OSR32DB.mdb",
                                 "UPDATE Mas_Type SET Description = Description || ' 2027';"),
              QString());
    ClickCommand(0x3F01);
    ClickCommand(0x3F07);
    EXPECT_EQ(Variable("TYPE"), type + " 2027");

    // Another while the page stays shown: the printer and the laser put out the new file's text.
    const QString skt[] = {"0", "25", "50", "75", "100"};
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, skt[row]);
    ASSERT_EQ(InstallChangedCopy(ProgramFolder() + "OSR32DB.mdb",
                                 "UPDATE Mas_Type SET Description = Description || '/2028';"),
              QString());
    const Output output = PutOut(QStringLiteral("scale-2028"));
    const QString expected = FromCp1252(type) + QStringLiteral(" 2027/2028");
    EXPECT_TRUE(output.paper.contains(expected)) << output.paper.toStdString();
    EXPECT_TRUE(output.laser.contains(expected)) << output.laser.join('|').toStdString();
    EXPECT_EQ(Variable("TYPE"), type + " 2027/2028");
    EXPECT_EQ(PointColumn(1), Rows({"0,0", "25,0", "50,0", "75,0", "100,0"}));
}

TEST_F(PageScaleScaleTest, MinimisingTheWindowKeepsThePageAtWork)
{
    StartManualSeries(QStringLiteral("2"));
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));

    Dialog().showMinimized();
    ProcessEvents();
    Dialog().showNormal();
    ProcessEvents();
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 1);
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    ClickCommand(0x3F01);
    EXPECT_EQ(Water().Scales[1].Data[0].Skt, (std::vector<double>{100}));
    EXPECT_EQ(Water().Scales[1].Data[0].Q, (std::vector<double>{2000}));
}

// A scale takes its flows only from results of the order as it is now. Results of an
// earlier maximum flow, also those a stopped run left, and those of the conversion on the
// second block give no flow and no mark on the screen, on paper, to the laser or in the
// saved files, whether the scale was made before the change or after it; the page says
// which conversion to calculate, and the run's flows come once it is.
TEST_F(PageScaleScaleTest, AScaleTakesNoFlowsFromResultsOfEarlierInputs)
{
    Start();
    const struct
    {
        const char* name;
        const char* definition;
        int block;       // water's block
        bool madeBefore; // the scale made, its SKT values typed, before the change
        bool stoppedRun; // a run for the new maximum flow stopped half-way
    } cases[] = {
        {"made before the maximum flow changed", "Vertical", 0, true, false},
        {"made after the maximum flow changed", "Vertical", 0, false, false},
        {"a run stopped half-way", "Vertical", 0, true, true},
        {"the second block", "Arc", 1, true, false},
    };
    const QStringList earlier = {"2000", "1800", "1600", "1400", "1200"};
    const QString notice = QStringLiteral("Die Umrechnung \"Wasser 20 C\" muss zuerst berechnet werden.");
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        const int flowColumn = 2 * c.block;
        const int sktColumn = flowColumn + 1;
        const auto makeScale = [&] {
            ShowScalePage();
            PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QString::fromLatin1(c.definition));
            PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1),
                       c.block == 1 ? QStringLiteral("Luft") : QStringLiteral("Wasser 20 C"));
            if (c.block == 1) {
                PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), QStringLiteral("Wasser 20 C"));
                // Air read, so that only water's block has something to say.
                for (int row = 0; row < 5; ++row)
                    TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 20 * row));
            }
        };
        ClickCommand(kOrderPage);
        UseOrder(TestOrder());
        Dialog().ShowLoadedOrder();
        ProcessEvents();
        // The 1:10 steps of 2000 l/h; SKT values typed beside the first five.
        CalculateTenPercentSteps();
        ASSERT_EQ(Water().Results.NumData, 10);
        if (c.madeBefore) {
            makeScale();
            ASSERT_EQ(Page().PointGrid()->GetItemText(0, flowColumn), QStringLiteral("2000,0"));
            for (int row = 0; row < 5; ++row)
                TypeIntoCell(Page().PointGrid(), row, sktColumn, QString::number(100 - 20 * row));
            ASSERT_TRUE(GeneratedTexts(Editor().Scale()).contains(QStringLiteral("2000")));
        }
        // Then 1500 l/h typed as the maximum flow.
        ClickCommand(kOperatingMediumPage);
        TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW), QStringLiteral("1500"));
        if (c.stoppedRun) {
            ClickCommand(kResultsPage);
            m_fakeCore->LoseTransport(RPC_E_DISCONNECTED, 30);
            ClickOnResultsPage(CPageResults::IDC_CALCULATE);
            m_fakeCore->ClearSwitches();
            ASSERT_EQ(Water().Results.NumData, 10) << "the stopped run left the earlier results";
        }
        if (c.madeBefore)
            ClickCommand(kScalePage);
        else
            makeScale();

        if (c.block == 1) {
            EXPECT_EQ(PointColumn(0), Rows({"10,0", "20,0", "30,0", "40,0", "50,0"})) << "air's results are current";
        }
        EXPECT_EQ(PointColumn(flowColumn), Rows({}));
        EXPECT_FALSE(Page().PointGrid()->item(0, sktColumn)->flags() & Qt::ItemIsEditable)
            << "no SKT value without a flow";
        auto* label = Control<QLabel>(CPageScaleScale::IDC_POINTS_NOTICE);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), notice);
        SaveGrab(&Dialog(), QStringLiteral("ostrel-scale-page-conversion-to-calculate-%1").arg(c.block + 1));
        for (const ScaleReferencePoint& point : Editor().Scale().DynamicData(c.block + 1).points)
            EXPECT_LT(point.flow, 0.0);
        if (run == 1) {
            Page().View()->repaint();
            SaveScreenshot(QStringLiteral("ostrel-scale-editor-calculate-first"));
        }

        for (const QString& flow : earlier)
            EXPECT_FALSE(GeneratedTexts(Editor().Scale()).contains(flow)) << flow.toStdString();
        // A scale without graduation goes nowhere: printer, laser and "Speichern" say why.
        ExpectOutputAndSaveRefused(notice, QStringLiteral("stale-%1").arg(run));
        const QString path = ProgramFolder() + QStringLiteral("stale-%1.xml").arg(run);
        m_notifier.fileAnswers.push_back(path);
        TriggerMenu(ID_FILE_SAVE);
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(path));
        EXPECT_EQ(saved.Calculations[0].Flows[0].MaxFlow.Value, 1500.0);
        EXPECT_EQ(saved.Calculations[0].Results.NumData, 0);
        ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
        const ScaleData& block = saved.Calculations[0].Scales[0].Data[c.block];
        EXPECT_TRUE(block.Q.empty());
        EXPECT_TRUE(block.Skt.empty());
        // The values read at 2000 l/h stay with that run.
        ASSERT_EQ(block.OtherRuns.size(), c.madeBefore ? 1u : 0u);
        if (c.madeBefore) {
            EXPECT_EQ(block.OtherRuns[0].Q, (std::vector<double>{2000, 1800, 1600, 1400, 1200}));
            EXPECT_EQ(block.OtherRuns[0].Skt, (std::vector<double>{100, 80, 60, 40, 20}));
        }
        if (c.block == 1) {
            EXPECT_EQ(saved.Calculations[1].Results.NumData, 5);
        }

        // Calculated for 1500 l/h: the run's flows; the values read at 2000 l/h are to be read
        // again.
        CalculateTenPercentSteps();
        ASSERT_EQ(Water().Results.NumData, 10);
        ClickCommand(kScalePage);
        EXPECT_EQ(Page().PointGrid()->GetItemText(0, flowColumn), QStringLiteral("1500,0"));
        EXPECT_EQ(Page().PointGrid()->GetItemText(9, flowColumn), QStringLiteral("150,0"));
        EXPECT_TRUE(Page().PointGrid()->item(0, sktColumn)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(Page().PointGrid()->GetItemText(0, sktColumn), QString());
        EXPECT_TRUE(label->isVisible()) << "nothing read in this run yet";
    }
}

// A text typed for the first scale of a series, such as its rest point's, stays with it
// when the page is left, the series walked and the order opened again: on the screen, on
// paper, to the laser and in the file; the second scale keeps its own.
TEST_F(PageScaleScaleTest, EveryScaleKeepsTheTextsTypedForIt)
{
    StartManualSeries(QStringLiteral("2"));
    ChooseScale(QStringLiteral("Vertical"), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("0"));
    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    const auto type = [this](const QString& text) {
        TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("RP1")), 2, text);
    };
    // The field of the rest point and the rest point's label in the drawing.
    const auto expectShown = [this](const char* text) {
        CGridCtrl* fields = Page().FieldsGrid();
        const int row = RowOf(fields, QStringLiteral("RP1"));
        ASSERT_GE(row, 0) << "the field is listed";
        EXPECT_EQ(fields->GetItemText(row, 1), QStringLiteral("Ruhepunkt 1"));
        EXPECT_EQ(fields->GetItemText(row, 2), QString::fromLatin1(text));
        EXPECT_TRUE(GeneratedTexts(Editor().Scale()).contains(QString::fromLatin1(text)));
        EXPECT_FALSE(GeneratedTexts(Editor().Scale()).contains(QStringLiteral("RP")));
    };
    type(QStringLiteral("NULL"));
    expectShown("NULL");
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    expectShown("NULL");
    type(QStringLiteral("N2"));
    const QString path = ProgramFolder() + "rest-points.xml";

    const struct
    {
        const char* name;
        std::function<void()> away;
    } ways[] = {
        {"walked back", [this] { Click(CPageScaleScale::IDC_PREV_SCALE); }},
        {"the page left",
         [this] {
             ClickCommand(kOrderPage);
             ClickCommand(kScalePage);
         }},
        {"walked 1 > 2 > 1",
         [this] {
             Click(CPageScaleScale::IDC_NEXT_SCALE);
             Click(CPageScaleScale::IDC_PREV_SCALE);
         }},
        {"the order opened again",
         [this, path] {
             m_notifier.fileAnswers.push_back(path);
             TriggerMenu(ID_FILE_SAVE);
             ASSERT_TRUE(App().LoadOrderFile(path));
             ProcessEvents();
             ClickCommand(kScalePage);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.away();
        ASSERT_EQ(Editor().ActScaleSeries(), 0);
        expectShown("NULL");
    }

    const Output output = PutOut(QStringLiteral("rest-point"));
    EXPECT_TRUE(output.paper.contains(QRegularExpression(QStringLiteral("\\bNULL\\b")))) << output.paper.toStdString();
    EXPECT_FALSE(output.paper.contains(QRegularExpression(QStringLiteral("\\bRP\\b")))) << output.paper.toStdString();
    EXPECT_TRUE(output.laser.contains(QStringLiteral("NULL")));
    EXPECT_FALSE(output.laser.contains(QStringLiteral("RP")));
    const COrderDocument saved = SaveAndReload(QStringLiteral("rest-points-again.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 2);
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], "RP1"), "NULL");
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[1], "RP1"), "N2");
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    expectShown("N2");
}

// An SKT value belongs to the flow, and the run, it was read against. After a run on other
// inputs (another maximum flow; a medium at 40 °C or of another density, which keep the
// operating flows) or with another conversion for the scale, no SKT value is shown, drawn,
// printed, marked or saved, and the page says to read them again; a run on the same inputs
// keeps them, also when the inputs come back to those they were read against.
TEST_F(PageScaleScaleTest, SktValuesStayWithTheRunTheyWereReadAgainst)
{
    Start();
    const QStringList readAt =
        Rows({"2000,0", "1800,0", "1600,0", "1400,0", "1200,0", "1000,0", "800,0", "600,0", "400,0", "200,0"});
    const QStringList skt = Rows({"100,0", "90,0", "80,0", "70,0", "60,0", "50,0", "40,0", "30,0", "20,0", "10,0"});
    // Within the device's range: the core refuses water above about 2100 l/h.
    const QStringList atMaxFlow1900 =
        Rows({"1900,0", "1710,0", "1520,0", "1330,0", "1140,0", "950,0", "760,0", "570,0", "380,0", "190,0"});
    const auto typeOnMedium = [this](int control, const QString& text) {
        ClickCommand(kOperatingMediumPage);
        TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), control), text);
    };
    const auto toMaxFlow1900AndBack = [&](bool reopened) {
        typeOnMedium(CPageSubstance::IDC_MAX_FLOW, QStringLiteral("1900"));
        CalculateTenPercentSteps();
        ClickCommand(kScalePage);
        ASSERT_EQ(PointColumn(1), Rows({}));
        if (reopened) {
            // Saved and opened again meanwhile: the values read at 2000 l/h came along.
            const QString path = ProgramFolder() + "skt-1900.xml";
            m_notifier.fileAnswers.push_back(path);
            TriggerMenu(ID_FILE_SAVE);
            ASSERT_TRUE(App().LoadOrderFile(path));
            ProcessEvents();
        }
        typeOnMedium(CPageSubstance::IDC_MAX_FLOW, QStringLiteral("2000"));
        CalculateTenPercentSteps();
    };
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool kept;
        bool sameInputs;
        const char* conversion; // the block's conversion afterwards
        QStringList flows;
    } cases[] = {
        {"calculated again on the same inputs", [&] { CalculateTenPercentSteps(); }, true, true, "Wasser 20 C", readAt},
        {"q max 1900 l/h",
         [&] {
             typeOnMedium(CPageSubstance::IDC_MAX_FLOW, QStringLiteral("1900"));
             CalculateTenPercentSteps();
         },
         false, false, "Wasser 20 C", atMaxFlow1900},
        // Typed alone, the temperature moves neither a flow nor a float position of the
        // liquid, whose density and viscosity are typed: the same run.
        {"40 °C typed alone",
         [&] {
             typeOnMedium(CPageSubstance::IDC_TEMPERATURE, QStringLiteral("40"));
             CalculateTenPercentSteps();
         },
         true, false, "Wasser 20 C", readAt},
        {"40 °C with the density of water there, 0,9922",
         [&] {
             typeOnMedium(CPageSubstance::IDC_TEMPERATURE, QStringLiteral("40"));
             typeOnMedium(CPageSubstance::IDC_DENSITY, QStringLiteral("0,9922"));
             CalculateTenPercentSteps();
         },
         false, false, "Wasser 20 C", readAt},
        {"density 0,8",
         [&] {
             typeOnMedium(CPageSubstance::IDC_DENSITY, QStringLiteral("0,8"));
             CalculateTenPercentSteps();
         },
         false, false, "Wasser 20 C", readAt},
        {"q max 1900 l/h and back to 2000 l/h", [&] { toMaxFlow1900AndBack(false); }, true, true, "Wasser 20 C",
         readAt},
        {"q max 1900 l/h, saved and opened again, back to 2000 l/h", [&] { toMaxFlow1900AndBack(true); }, true, true,
         "Wasser 20 C", readAt},
        {"the scale's conversion switched",
         [&] {
             ClickCommand(kScalePage);
             PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Luft"));
         },
         false, true, "Luft", Rows({"10,0", "20,0", "30,0", "40,0", "50,0"})},
        // The same flows spelled in another unit are the same run.
        {"the reference's flow unit l/h -> m³/h, calculated again",
         [&] {
             ClickCommand(kReferenceMediumPage);
             PickInList(Child<QComboBox>(&Dialog().PageSubstance(), CPageSubstance::IDC_FLOW_UNIT),
                        QString::fromUtf8("m³/h"));
             CalculateTenPercentSteps();
         },
         true, false, "Wasser 20 C", readAt},
        // An update that installs the same database again, as the update program does: a copy
        // renamed over the installed file. The program opens it anew; its data are the same.
        {"the same device database installed again byte for byte, calculated again",
         [&] {
             const QString installed = ProgramFolder() + "OSR32DB.mdb";
             const QString copy = ProgramFolder() + "OSR32DB.mdb.neu";
             QFile::remove(copy);
             ASSERT_TRUE(QFile::copy(installed, copy));
             ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);
             CalculateTenPercentSteps();
         },
         true, true, "Wasser 20 C", readAt},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        ClickCommand(kOrderPage);
        UseOrder(TestOrder());
        Dialog().ShowLoadedOrder();
        ProcessEvents();
        CalculateTenPercentSteps();
        ShowScalePage();
        ChooseScale(QStringLiteral("Vertical"), QStringLiteral("Wasser 20 C"));
        ASSERT_EQ(PointColumn(0), readAt);
        for (int row = 0; row < 10; ++row)
            TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 10 * row));
        ASSERT_TRUE(GeneratedTexts(Editor().Scale()).contains(QStringLiteral("2000")));
        const std::vector<double> inputs = CResultsValidity::Inputs(g_orderDocument, 0);

        c.change();
        ClickCommand(kScalePage);
        const bool sameConversion = QString::fromUtf8(c.conversion) == QStringLiteral("Wasser 20 C");
        if (sameConversion) {
            EXPECT_EQ(CResultsValidity::Same(inputs, CResultsValidity::Inputs(g_orderDocument, 0)), c.sameInputs);
        }
        EXPECT_EQ(PointColumn(0), c.flows);
        EXPECT_EQ(PointColumn(1), c.kept ? skt : Rows({}));
        EXPECT_TRUE(Page().PointGrid()->item(0, 1)->flags() & Qt::ItemIsEditable) << "to be read again";
        auto* label = Control<QLabel>(CPageScaleScale::IDC_POINTS_NOTICE);
        const QString notice = QStringLiteral("Die SKT-Werte wurden nicht bei der jetzigen Berechnung der Umrechnung "
                                              "\"%1\" abgelesen und müssen neu abgelesen werden.")
                                   .arg(QString::fromUtf8(c.conversion));
        EXPECT_EQ(label->isVisible(), !c.kept);
        EXPECT_EQ(label->text(), c.kept ? QString() : notice);
        if (run == 2)
            SaveGrab(&Dialog(), QStringLiteral("ostrel-scale-page-skt-values-to-read-again"));

        // The flow marks: those the SKT values were read at where they are kept, none else.
        QStringList marks;
        for (const QString& flow : c.flows + readAt)
            if (!flow.isEmpty() && !marks.contains(flow.chopped(2)))
                marks << flow.chopped(2);
        for (const QString& mark : marks) {
            SCOPED_TRACE(mark.toStdString());
            EXPECT_EQ(GeneratedTexts(Editor().Scale()).contains(mark), c.kept && readAt.contains(mark + ",0"));
        }
        COrderDocument saved;
        if (c.kept) {
            const Output output = PutOut(QStringLiteral("skt-%1").arg(run));
            saved = SaveAndReload(QStringLiteral("skt-%1.xml").arg(run));
            CScale file;
            EXPECT_TRUE(file.LoadFile(ProgramFolder() + "Scales/Neue-Skala.skl"));
            for (const QString& mark : marks) {
                SCOPED_TRACE(mark.toStdString());
                const bool shown = readAt.contains(mark + ",0");
                EXPECT_EQ(GeneratedTexts(file).contains(mark), shown);
                EXPECT_EQ(output.laser.contains(mark), shown);
                // Small numbers may stand in other texts on paper.
                if (mark.size() > 2) {
                    EXPECT_EQ(output.paper.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(mark))), shown)
                        << output.paper.toStdString();
                }
            }
        } else {
            // A plate without graduation would be lost: printer, laser and "Speichern" say why.
            ExpectOutputAndSaveRefused(notice, QStringLiteral("skt-%1").arg(run));
            const QString path = ProgramFolder() + QStringLiteral("skt-%1.xml").arg(run);
            m_notifier.fileAnswers.push_back(path);
            TriggerMenu(ID_FILE_SAVE);
            ASSERT_TRUE(saved.LoadXml(path));
        }
        ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
        const ScaleData& block = saved.Calculations[0].Scales[0].Data[0];
        const std::vector<double> typed = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
        const std::vector<double> typedAt = {2000, 1800, 1600, 1400, 1200, 1000, 800, 600, 400, 200};
        EXPECT_EQ(block.Skt, c.kept ? typed : std::vector<double>());
        EXPECT_EQ(block.Q.size(), block.Skt.size());
        // Values of another run are saved with it and the flows they were read at, never
        // beside the flows of the results the order holds.
        ASSERT_EQ(block.OtherRuns.size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_EQ(block.OtherRuns[0].Q, typedAt);
            EXPECT_EQ(block.OtherRuns[0].Skt, typed);
        }

        // Read again: the notice goes, and the value is saved beside the flow it was read at;
        // those read against the other run stay with theirs.
        if (!c.kept) {
            TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("100"));
            EXPECT_FALSE(label->isVisible());
            const COrderDocument again = SaveAndReload(QStringLiteral("skt-%1-again.xml").arg(run));
            const ScaleData& read = again.Calculations[0].Scales[0].Data[0];
            EXPECT_EQ(read.Q, (std::vector<double>{c.flows[0].chopped(2).toDouble()}));
            EXPECT_EQ(read.Skt, (std::vector<double>{100}));
            ASSERT_EQ(read.OtherRuns.size(), 1u);
            EXPECT_EQ(read.OtherRuns[0].Skt, typed);
        }
    }
}

// A text typed in the fields grid for a field the page fills from the order stays the
// scale's through a series walk, leaving the page and opening the order again, on paper, to
// the laser and in the file; a field nobody typed follows the order as it is now.
TEST_F(PageScaleScaleTest, ATextTypedForAFieldTheOrderFillsStaysTheScales)
{
    StartManualSeries(QStringLiteral("2"));
    ChooseScale(QStringLiteral("Vertical"), QStringLiteral("Wasser 20 C"));
    const auto field = [this](const char* name) {
        CGridCtrl* fields = Page().FieldsGrid();
        return fields->GetItemText(RowOf(fields, QString::fromLatin1(name)), 2);
    };
    const QString density = field("DENSITY");
    ASSERT_FALSE(density.isEmpty());
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QStringLiteral("MEDIUM")), 2,
                 QStringLiteral("Wasser VE"));
    EXPECT_EQ(Variable("MEDIUM"), "Wasser VE");

    // The second scale takes the first one's texts; walked back, the first keeps its own.
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 1);
    EXPECT_EQ(Variable("MEDIUM"), "Wasser VE");
    Click(CPageScaleScale::IDC_PREV_SCALE);
    EXPECT_EQ(Variable("MEDIUM"), "Wasser VE");
    EXPECT_EQ(field("MEDIUM"), QStringLiteral("Wasser VE"));

    // The medium's density changed: the field nobody typed shows it.
    ClickCommand(kOperatingMediumPage);
    TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_DENSITY), QStringLiteral("0,8"));
    CalculateTenPercentSteps();
    ClickCommand(kScalePage);
    EXPECT_EQ(Variable("MEDIUM"), "Wasser VE");
    EXPECT_NE(field("DENSITY"), density);
    EXPECT_TRUE(field("DENSITY").startsWith(QStringLiteral("0,8"))) << field("DENSITY").toStdString();
    const QString changedDensity = field("DENSITY");

    // Saved and opened again.
    const QString path = ProgramFolder() + "typed-medium.xml";
    m_notifier.fileAnswers.push_back(path);
    TriggerMenu(ID_FILE_SAVE);
    ASSERT_TRUE(App().LoadOrderFile(path));
    ProcessEvents();
    ClickCommand(kScalePage);
    ASSERT_EQ(Editor().ActScaleSeries(), 0);
    EXPECT_EQ(field("MEDIUM"), QStringLiteral("Wasser VE"));
    EXPECT_EQ(field("DENSITY"), changedDensity);
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    EXPECT_EQ(Variable("MEDIUM"), "Wasser VE");
    Click(CPageScaleScale::IDC_PREV_SCALE);

    // Read at the flows of the density the order has now.
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 10 * row));
    const Output output = PutOut(QStringLiteral("typed-medium"));
    EXPECT_TRUE(output.paper.contains(QStringLiteral("Wasser VE"))) << output.paper.toStdString();
    EXPECT_TRUE(output.laser.contains(QStringLiteral("Wasser VE")));
    const COrderDocument saved = SaveAndReload(QStringLiteral("typed-medium-again.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 2);
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], "MEDIUM"), "Wasser VE");
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[1], "MEDIUM"), "") << "the first scale's, followed";
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], "DENSITY"), "") << "the order's, not the scale's";
}

// An order of the earlier layout stored the text of every field of a scale, also of those the
// order fills (its program filled them anew at every showing): opened, its medium changed and
// calculated, the plate on paper and to the laser shows the medium and density of the order,
// not the copies of the time. Saved, the order keeps only texts typed for the scale.
TEST_F(PageScaleScaleTest, AnOrderOfTheEarlierLayoutShowsTheMediumOfTheOrderNow)
{
    COrderDocument order = TestOrder();
    ScaleSeriesEntry scale;
    ScaleSeriesEntry::Init(&scale);
    CopyFixedText(scale.ScaleDefinitionFile, "Vertical");
    scale.Data[0].Calculation = 0;
    scale.Data[0].Subdivisions = 1;
    scale.Variables = {{"TYPE", ScaleText{"RA 99", false}},
                       {"FLOW_DIM", ScaleText{"l/h", false}},
                       {"DENSITY", ScaleText{"0,9982 kg/l", false}},
                       {"MEDIUM", ScaleText{"Wasser", false}}};
    order.Calculations[0].Scales = {scale};
    const QString path = ProgramFolder() + "earlier-layout.xml";
    ASSERT_TRUE(order.SaveXml(path, false));
    ASSERT_FALSE(m_programFolder.Read(QStringLiteral("earlier-layout.xml")).contains("typed="))
        << "copies of every field, as the earlier layout kept them";

    ASSERT_TRUE(StartMainWindow());
    ASSERT_TRUE(App().LoadOrderFile(path));
    ProcessEvents();
    ClickCommand(kOperatingMediumPage);
    CPageSubstance& medium = Dialog().PageSubstance();
    TypeInto(Child<QLineEdit>(&medium, CPageSubstance::IDC_NAME), QStringLiteral("Spiritus"));
    TypeInto(Child<QLineEdit>(&medium, CPageSubstance::IDC_DENSITY), QStringLiteral("0,8"));
    CalculateTenPercentSteps();
    ASSERT_EQ(GetFixedText(Water().Media[0].Name), QStringLiteral("Spiritus"));
    ClickCommand(kScalePage);
    ASSERT_EQ(Editor().ActScaleSeries(), 0);
    EXPECT_EQ(Variable("MEDIUM"), "Spiritus");
    const QString density = FromCp1252(Variable("DENSITY"));
    EXPECT_TRUE(density.startsWith(QStringLiteral("0,8"))) << density.toStdString();
    EXPECT_NE(Variable("TYPE"), "RA 99");

    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 10 * row));
    const Output output = PutOut(QStringLiteral("earlier-layout"));
    for (const QString& shown : {QStringLiteral("Spiritus"), density}) {
        EXPECT_TRUE(output.paper.contains(shown)) << shown.toStdString() << "\n" << output.paper.toStdString();
        EXPECT_TRUE(output.laser.contains(shown)) << shown.toStdString();
    }
    for (const QString& copy : {QStringLiteral("Wasser"), QStringLiteral("0,9982"), QStringLiteral("RA 99")}) {
        EXPECT_FALSE(output.paper.contains(copy)) << copy.toStdString();
        EXPECT_FALSE(output.laser.join(QLatin1Char('\n')).contains(copy)) << copy.toStdString();
    }
    const COrderDocument saved = SaveAndReload(QStringLiteral("earlier-layout-saved.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
    for (const auto& [name, text] : saved.Calculations[0].Scales[0].Variables)
        EXPECT_TRUE(text.Typed) << name;
    for (const char* name : {"TYPE", "FLOW_DIM", "DENSITY", "MEDIUM"})
        EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], name), "") << name << ": the order's, not the scale's";
}

namespace {

// Air at 300 m³/h in the operating state lies above the gas device's range: the core refuses
// the largest points of the first division series. A scale is offered no flow of theirs and
// takes no SKT value beside them; the points with a result are offered as ever.
TEST_F(PageScaleScaleTest, APointTheCoreRefusedIsOfferedToNoScale)
{
    COrderDocument air;
    ASSERT_TRUE(air.LoadXml(QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrderAir.xml")));
    Start(air);
    ClickCommand(kOperatingMediumPage);
    PickInList(Child<QComboBox>(&Dialog().PageSubstance(), CPageSubstance::IDC_VOLUME_REFERENCE),
               QStringLiteral("betrieb"));
    ClickCommand(kResultsPage);
    Dialog().PageResults().SeriesList()->setCurrentRow(0);
    ProcessEvents();
    const CalculationResults& results = g_orderDocument.Calculations[0].Results;
    ASSERT_GT(results.NumData, 4);
    EXPECT_EQ(results.FlowSubstance[0], 300.0) << "the flow asked for stays with the refused point";

    ShowScalePage();
    ChooseScale(QStringLiteral("Vertical"), QStringLiteral("Luft 20 C 1 bar"));
    QStringList offered = Rows({"", "", ""});
    for (int row = 3; row < results.NumData; ++row)
        offered[row] = FormatDouble(results.FlowSubstance[std::size_t(row)]);
    EXPECT_EQ(PointColumn(0), offered);
    EXPECT_EQ(offered[3], QStringLiteral("225,0"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(bool(Page().PointGrid()->item(row, 1)->flags() & Qt::ItemIsEditable), row == 3) << row;
    TypeIntoCell(Page().PointGrid(), 3, 1, QStringLiteral("100"));
    const COrderDocument saved = SaveAndReload(QStringLiteral("refused.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[0].Q, std::vector<double>{225.0});
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[0].Skt, std::vector<double>{100.0});
}

} // namespace

namespace {

std::vector<double> Numbers(std::initializer_list<double> values)
{
    return values;
}

} // namespace

// Every reading keeps where it came from: typed for a scale of its own, or read against one
// run of a conversion. Whatever the switches of the page, its definition and its series, each
// comes back, after leaving the page, a save and a reopen, under its own origin and only where
// it belongs; no plate (laser text, paper, the scale file) marks a flow it was not read at.
TEST_F(PageScaleScaleTest, EveryReadingKeepsItsOriginThroughEverySwitch)
{
    const QStringList water = Rows({"400,0", "800,0", "1200,0", "1600,0", "2000,0"});
    const QStringList waterSkt = Rows({"10,0", "20,0", "30,0", "40,0", "50,0"});
    const QStringList own = Rows({"1000,0", "500,0", "100,0"});
    const QStringList ownSkt = Rows({"100,0", "50,0", "10,0"});
    const auto typeColumn = [this](int column, const QStringList& texts) {
        for (int row = 0; row < texts.size(); ++row)
            if (!texts[row].isEmpty())
                TypeIntoCell(Page().PointGrid(), row, column, texts[row]);
    };
    const auto typeOwn = [&](int block = 0) {
        typeColumn(2 * block, own);
        typeColumn(2 * block + 1, ownSkt);
    };
    const auto conversion1 = [this](const char* name) {
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QString::fromUtf8(name));
    };
    const auto definition = [this](const char* name) {
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QString::fromUtf8(name));
    };
    const auto startOne = [this](const char* conversion) {
        Start();
        ShowScalePage();
        ChooseScale(QStringLiteral("Vertical"), QString::fromUtf8(conversion));
    };
    const auto startTwo = [this] {
        StartManualSeries(QStringLiteral("2"));
        ChooseScale(QStringLiteral("Vertical"), QStringLiteral("nur Skala"));
    };
    // An order of the earlier layout: SKT values beside flows, no results; the maximum flow's
    // tenths are 200 ... 2000 l/h, among them the flows the values sit beside.
    const auto startEarlierLayout = [this] {
        COrderDocument order = TestOrder();
        order.Calculations[0].Results.Allocate(0);
        ScaleSeriesEntry scale;
        ScaleSeriesEntry::Init(&scale);
        CopyFixedText(scale.ScaleDefinitionFile, "Vertical");
        scale.Data[0].Calculation = 0;
        scale.Data[0].Subdivisions = 1;
        scale.Data[0].Q = {400, 800};
        scale.Data[0].Skt = {10, 20};
        order.Calculations[0].Scales = {scale};
        const QString path = ProgramFolder() + "earlier-points.xml";
        ASSERT_TRUE(order.SaveXml(path, false));
        QByteArray text = m_programFolder.Read(QStringLiteral("earlier-points.xml"));
        text.replace("<scalevariables typed=\"1\">", "<scalevariables>");
        text.replace("<scalevariables typed=\"1\" />", "<scalevariables />");
        text.replace("<ownvariables />", "");
        ASSERT_FALSE(text.contains("points=")) << text.toStdString();
        ASSERT_FALSE(text.contains("sktrun")) << text.toStdString();
        m_programFolder.Write(QStringLiteral("earlier-points.xml"), text);
        ASSERT_TRUE(StartMainWindow());
        ASSERT_TRUE(App().LoadOrderFile(path));
        ProcessEvents();
        ClickCommand(kOperatingMediumPage);
        TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_DENSITY), QStringLiteral("0,8"));
        CalculateTenPercentSteps();
        ClickCommand(kScalePage);
    };
    const QStringList tenths =
        Rows({"2000,0", "1800,0", "1600,0", "1400,0", "1200,0", "1000,0", "800,0", "600,0", "400,0", "200,0"});

    const struct
    {
        const char* name;
        std::function<void()> steps;
        int scale; // the scale looked at after reopening
        QStringList flows, skt;
        std::vector<double> ownSkt;   // the file: the scale's own pairs of block 1
        std::vector<double> runSkt;   // the file: values read against the conversion's run
        std::vector<double> otherSkt; // the file: values of no run known
        std::function<void()> back;   // after reopening: the mode switched back
        QStringList flowsBack, sktBack;
    } cases[] = {
        {"own -> conversion -> own",
         [&] {
             startOne("nur Skala");
             typeOwn();
             conversion1("Wasser 20 C");
             EXPECT_EQ(PointColumn(1), Rows({}));
             conversion1("nur Skala");
         },
         0,
         own,
         ownSkt,
         Numbers({100, 50, 10}),
         {},
         {},
         [&] { conversion1("Wasser 20 C"); },
         water,
         Rows({})},
        {"own -> conversion",
         [&] {
             startOne("nur Skala");
             typeOwn();
             conversion1("Wasser 20 C");
         },
         0,
         water,
         Rows({}),
         Numbers({100, 50, 10}),
         {},
         {},
         [&] { conversion1("nur Skala"); },
         own,
         ownSkt},
        {"conversion -> own -> conversion, SKT read for the run",
         [&] {
             startOne("Wasser 20 C");
             typeColumn(1, waterSkt);
             conversion1("nur Skala");
             EXPECT_EQ(PointColumn(0), Rows({}));
             EXPECT_EQ(PointColumn(1), Rows({}));
             conversion1("Wasser 20 C");
             EXPECT_EQ(PointColumn(1), waterSkt);
         },
         0,
         water,
         waterSkt,
         {},
         Numbers({10, 20, 30, 40, 50}),
         {},
         [&] { conversion1("nur Skala"); },
         Rows({}),
         Rows({})},
        {"own, SKT read for the run in between, own again",
         [&] {
             startOne("nur Skala");
             typeOwn();
             conversion1("Wasser 20 C");
             typeColumn(1, waterSkt);
             conversion1("nur Skala");
         },
         0,
         own,
         ownSkt,
         Numbers({100, 50, 10}),
         Numbers({10, 20, 30, 40, 50}),
         {},
         [&] { conversion1("Wasser 20 C"); },
         water,
         waterSkt},
        {"own, definition Vertical -> Horizontal -> Vertical",
         [&] {
             startOne("nur Skala");
             typeOwn();
             definition("Horizontal");
             EXPECT_EQ(PointColumn(1), ownSkt);
             definition("Vertical");
         },
         0,
         own,
         ownSkt,
         Numbers({100, 50, 10}),
         {},
         {},
         {},
         {},
         {}},
        {"a later scale of a series of its own",
         [&] {
             startTwo();
             typeOwn();
             Click(CPageScaleScale::IDC_NEXT_SCALE);
             // The first scale's flows, to be read anew.
             EXPECT_EQ(PointColumn(0), own);
             EXPECT_EQ(PointColumn(1), Rows({}));
             typeColumn(1, Rows({"90,0", "45,0", "9,0"}));
         },
         1,
         own,
         Rows({"90,0", "45,0", "9,0"}),
         Numbers({90, 45, 9}),
         {},
         {},
         {},
         {},
         {}},
        {"scale 1 switched to a conversion, scale 2 untouched since",
         [&] {
             startTwo();
             typeOwn();
             Click(CPageScaleScale::IDC_NEXT_SCALE);
             typeColumn(1, Rows({"90,0", "45,0", "9,0"}));
             Click(CPageScaleScale::IDC_PREV_SCALE);
             conversion1("Wasser 20 C");
         },
         1,
         water,
         Rows({}),
         Numbers({90, 45, 9}),
         {},
         {},
         {},
         {},
         {}},
        // Read at 0,9982 kg/l, a detour through "nur Skala" while the density becomes 0,8 and the
        // tenths are calculated: the values stay with the run they were read against.
        {"a detour through a scale of its own while the density changes",
         [&] {
             startOne("Wasser 20 C");
             typeColumn(1, waterSkt);
             conversion1("nur Skala");
             ClickCommand(kOperatingMediumPage);
             TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_DENSITY), QStringLiteral("0,8"));
             CalculateTenPercentSteps();
             ClickCommand(kScalePage);
             conversion1("Wasser 20 C");
             EXPECT_EQ(PointColumn(1), Rows({}));
         },
         0,
         tenths,
         Rows({}),
         {},
         Numbers({10, 20, 30, 40, 50}),
         {},
         {},
         {},
         {}},
        {"an order of the earlier layout calculated anew",
         startEarlierLayout,
         0,
         tenths,
         Rows({}),
         {},
         {},
         Numbers({10, 20}),
         {},
         {},
         {}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        c.steps();
        if (::testing::Test::HasFatalFailure())
            return;
        // Left, saved and opened again.
        ClickCommand(kOrderPage);
        const QString path = ProgramFolder() + QStringLiteral("origin-%1.xml").arg(run);
        m_notifier.fileAnswers.push_back(path);
        TriggerMenu(ID_FILE_SAVE);
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(path));
        ASSERT_GT(saved.Calculations[0].ScaleCount(), c.scale);
        const ScaleData& block = saved.Calculations[0].Scales[std::size_t(c.scale)].Data[0];
        EXPECT_EQ(block.Own.Skt, c.ownSkt);
        std::vector<double> ofRun, ofNone;
        for (const ScaleReading& reading : block.OtherRuns) {
            std::vector<double>& of = reading.Run.Empty() ? ofNone : ofRun;
            of.insert(of.end(), reading.Skt.begin(), reading.Skt.end());
        }
        if (!block.Skt.empty()) {
            EXPECT_FALSE(block.SktRun.Empty()) << "plain points are read against the file's results";
            ofRun.insert(ofRun.end(), block.Skt.begin(), block.Skt.end());
        }
        EXPECT_EQ(ofRun, c.runSkt);
        EXPECT_EQ(ofNone, c.otherSkt);

        ASSERT_TRUE(App().LoadOrderFile(path));
        ProcessEvents();
        ClickCommand(kScalePage);
        if (c.scale > 0)
            Click(CPageScaleScale::IDC_NEXT_SCALE);
        ASSERT_EQ(Editor().ActScaleSeries(), c.scale);
        EXPECT_EQ(PointColumn(0), c.flows);
        EXPECT_EQ(PointColumn(1), c.skt);

        // Marked only beside the flows the values were read at.
        QStringList marked;
        for (int row = 0; row < c.skt.size(); ++row)
            if (!c.skt[row].isEmpty())
                marked << c.flows[row].chopped(2);
        QStringList everyFlow;
        for (const QString& flow : own + water + tenths)
            if (!flow.isEmpty() && !everyFlow.contains(flow.chopped(2)))
                everyFlow << flow.chopped(2);
        if (!marked.isEmpty()) {
            const Output output = PutOut(QStringLiteral("origin-%1").arg(run));
            Click(CPageScaleScale::IDC_SAVE);
            CScale file;
            EXPECT_TRUE(file.LoadFile(ProgramFolder() + "Scales/Neue-Skala.skl"));
            for (const QString& mark : everyFlow) {
                SCOPED_TRACE(mark.toStdString());
                const bool shown = marked.contains(mark);
                EXPECT_EQ(GeneratedTexts(Editor().Scale()).contains(mark), shown);
                EXPECT_EQ(GeneratedTexts(file).contains(mark), shown);
                EXPECT_EQ(output.laser.contains(mark), shown);
                if (mark.size() > 2) {
                    EXPECT_EQ(output.paper.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(mark))), shown)
                        << output.paper.toStdString();
                }
            }
        } else {
            for (const QString& mark : everyFlow)
                EXPECT_FALSE(GeneratedTexts(Editor().Scale()).contains(mark)) << mark.toStdString();
        }
        if (c.back) {
            SCOPED_TRACE("switched back after reopening");
            c.back();
            EXPECT_EQ(PointColumn(0), c.flowsBack);
            EXPECT_EQ(PointColumn(1), c.sktBack);
        }
        ClickCommand(kOrderPage);
    }
}

// A two-block scale switched to a definition of one block and back keeps block 2's readings;
// the file keeps them beside the flows they were read at, and so does the scale file.
TEST_F(PageScaleScaleTest, TheSecondBlockKeepsItsReadingsThroughADefinitionOfOneBlock)
{
    Start();
    ShowScalePage();
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Arc"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Wasser 20 C"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), QStringLiteral("Luft"));
    ASSERT_EQ(Page().PointGrid()->columnCount(), 4);
    const QStringList skt1 = Rows({"10,0", "20,0", "30,0"});
    const QStringList skt2 = Rows({"15,0", "25,0", "35,0"});
    for (int row = 0; row < 3; ++row) {
        TypeIntoCell(Page().PointGrid(), row, 1, skt1[row]);
        TypeIntoCell(Page().PointGrid(), row, 3, skt2[row]);
    }
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Vertical"));
    ASSERT_EQ(Page().PointGrid()->columnCount(), 2);
    ClickCommand(kOrderPage);
    ClickCommand(kScalePage);
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Arc"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), QStringLiteral("Luft"));
    EXPECT_EQ(PointColumn(1), skt1);
    EXPECT_EQ(PointColumn(3), skt2);

    const COrderDocument saved = SaveAndReload(QStringLiteral("two-blocks.xml"));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[1].Skt, Numbers({15, 25, 35}));
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[1].Q, Numbers({10, 20, 30}));
    CScale file;
    ASSERT_TRUE(file.LoadFile(ProgramFolder() + "Scales/Neue-Skala.skl"));
    EXPECT_TRUE(GeneratedTexts(file).contains(QStringLiteral("50")) == false) << "no mark beside a flow not read";
    EXPECT_TRUE(GeneratedTexts(file).contains(QStringLiteral("30")));
}

// A scale's texts keep where they came from: a scale made its own keeps the order's texts it
// showed as its own, and the year it was made, through a save and a reopen a year later, on
// paper and to the laser; texts typed for a scale of its own stay its own and never show
// beside the flows of a conversion chosen afterwards, which shows the order's.
TEST_F(PageScaleScaleTest, EveryTextKeepsItsOriginAndTheYearTheScaleWasMade)
{
    Start();
    Editor().Today = [] { return QDate(2026, 11, 30); };
    ShowScalePage();
    ChooseScale(QStringLiteral("Static"), QStringLiteral("Wasser 20 C"));
    const char* const names[] = {"TYPE", "FLOW_DIM", "DENSITY", "MEDIUM"};
    std::map<std::string, std::string> order;
    for (const char* name : names) {
        order[name] = Variable(name);
        ASSERT_FALSE(order[name].empty()) << name;
    }
    EXPECT_EQ(Variable("YEAR"), "2026");
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("nur Skala"));
    for (const char* name : names)
        EXPECT_EQ(Variable(name), order[name]) << name << ": kept on screen";

    const auto reopen = [this](const QString& name, int year) {
        ClickCommand(kOrderPage);
        const QString path = ProgramFolder() + name;
        m_notifier.fileAnswers.push_back(path);
        TriggerMenu(ID_FILE_SAVE);
        COrderDocument saved;
        EXPECT_TRUE(saved.LoadXml(path));
        EXPECT_TRUE(App().LoadOrderFile(path));
        ProcessEvents();
        Editor().Today = [year] { return QDate(year, 1, 2); };
        ClickCommand(kScalePage);
        return saved;
    };
    COrderDocument saved = reopen(QStringLiteral("own-texts.xml"), 2027);
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
    const ScaleSeriesEntry& scale = saved.Calculations[0].Scales[0];
    EXPECT_EQ(scale.Year, "2026");
    for (const char* name : names) {
        EXPECT_EQ(scale.OwnVariables.count(name), 0u) << name << ": the order's, kept nowhere";
        EXPECT_EQ(Variable(name), order[name]) << name;
    }
    EXPECT_EQ(Variable("YEAR"), "2026");
    Output output = PutOut(QStringLiteral("own-texts"));
    for (const char* name : names)
        EXPECT_TRUE(output.laser.contains(FromCp1252(order[name]))) << name;
    EXPECT_TRUE(output.laser.contains(QStringLiteral("2026")));
    EXPECT_FALSE(output.laser.contains(QStringLiteral("2027")));
    EXPECT_TRUE(output.paper.contains(QStringLiteral("2026"))) << output.paper.toStdString();

    // Typed for the scale of its own, then a conversion chosen: the order's texts show.
    CGridCtrl* fields = Page().FieldsGrid();
    TypeIntoCell(fields, RowOf(fields, QStringLiteral("MEDIUM")), 2, QStringLiteral("Oel"));
    TypeIntoCell(fields, RowOf(fields, QStringLiteral("DENSITY")), 2, QStringLiteral("0,85 kg/l"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Wasser 20 C"));
    EXPECT_EQ(Variable("MEDIUM"), order["MEDIUM"]);
    EXPECT_EQ(Variable("DENSITY"), order["DENSITY"]);
    saved = reopen(QStringLiteral("own-texts-water.xml"), 2028);
    EXPECT_EQ(Variable("MEDIUM"), order["MEDIUM"]);
    EXPECT_EQ(Variable("DENSITY"), order["DENSITY"]);
    EXPECT_EQ(Variable("YEAR"), "2026");
    output = PutOut(QStringLiteral("own-texts-water"));
    EXPECT_FALSE(output.laser.contains(QStringLiteral("Oel")));
    EXPECT_FALSE(output.laser.contains(QStringLiteral("0,85 kg/l")));
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], "MEDIUM"), "") << "the order's, not typed over it";
    EXPECT_EQ(saved.Calculations[0].Scales[0].OwnVariables.at("MEDIUM").Value, "Oel");
    // Its own again: its own texts come back.
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("nur Skala"));
    EXPECT_EQ(Variable("MEDIUM"), "Oel");
    EXPECT_EQ(Variable("DENSITY"), "0,85 kg/l");
}

// A definition without graduation ("Static") goes out whatever SKT values the scale keeps of
// another run; a rest-point label typed for the scale stays through a change of definition.
TEST_F(PageScaleScaleTest, AStaticPlateGoesOutAndATypedRestPointLabelStays)
{
    Start();
    CalculateTenPercentSteps();
    ShowScalePage();
    ChooseScale(QStringLiteral("Vertical"), QStringLiteral("Wasser 20 C"));
    CGridCtrl* fields = Page().FieldsGrid();
    TypeIntoCell(fields, RowOf(fields, QStringLiteral("RP1")), 2, QStringLiteral("Null"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Horizontal"));
    EXPECT_EQ(Variable("RP1"), "Null");
    EXPECT_TRUE(GeneratedTexts(Editor().Scale()).contains(QStringLiteral("Null")));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Vertical"));
    EXPECT_EQ(Variable("RP1"), "Null");
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("100"));

    ClickCommand(kOperatingMediumPage);
    TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_DENSITY), QStringLiteral("0,8"));
    CalculateTenPercentSteps();
    ClickCommand(kScalePage);
    ASSERT_FALSE(Control<QLabel>(CPageScaleScale::IDC_POINTS_NOTICE)->text().isEmpty()) << "to be read again";
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_DEFINITION), QStringLiteral("Static"));
    EXPECT_TRUE(Control<QLabel>(CPageScaleScale::IDC_POINTS_NOTICE)->text().isEmpty());
    const std::size_t boxes = m_notifier.boxes.size();
    const Output output = PutOut(QStringLiteral("static"));
    EXPECT_EQ(m_notifier.boxes.size(), boxes);
    EXPECT_FALSE(output.laser.isEmpty());
}

// Every text of a scale carries its origin field by field. A text typed (an emptied field too)
// is what the preview shows, the laser marks, the printer prints and the scale file holds, and
// what the order file keeps as typed, whatever the file's layout and the scale's mode; a text
// nobody typed follows the order, the conversion and the first scale as they are now, and is
// kept nowhere. Each case ends on one scale: shown, put out, saved with "Speichern", opened
// again and shown and marked once more.
TEST_F(PageScaleScaleTest, EveryScaleTextGoesOutAsItsOriginSays)
{
    const auto field = [this](const char* name, const QString& text) {
        TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QString::fromLatin1(name)), 2, text);
    };
    const auto conversion1 = [this](const char* name) {
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QString::fromUtf8(name));
    };
    // SKT values read for the flows the scale shows, so that it goes out.
    const auto readSkt = [this] {
        for (int row = 0; row < 5; ++row)
            TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
    };
    // Flows and SKT values of a scale of its own.
    const auto typeOwnPoints = [this] {
        for (int row = 0; row < 3; ++row) {
            TypeIntoCell(Page().PointGrid(), row, 0, QString::number(1000 - 400 * row));
            TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 40 * row));
        }
    };
    const auto next = [this] { Click(CPageScaleScale::IDC_NEXT_SCALE); };
    const auto previous = [this] { Click(CPageScaleScale::IDC_PREV_SCALE); };
    // Kom.Nr. and tag corrected on the order page.
    const auto correctOrder = [this](const char* comission, const char* tag) {
        ClickCommand(kOrderPage);
        TypeInto(Child<QLineEdit>(&Dialog().PageOrder(), CPageOrder::IDC_COMISSION_NO), QString::fromLatin1(comission));
        TypeInto(Child<QLineEdit>(&Dialog().PageOrder(), CPageOrder::IDC_TAG_NO), QString::fromLatin1(tag));
        ClickCommand(kScalePage);
    };
    // An order of the earlier layout: one "Horizontal" scale on "Wasser 20 C" (own: "nur
    // Skala"), its texts copies of every field it showed, no mark of any.
    const auto openEarlierLayout = [this](bool own) {
        COrderDocument order = OrderWithOil();
        ScaleSeriesEntry scale;
        ScaleSeriesEntry::Init(&scale);
        CopyFixedText(scale.ScaleDefinitionFile, "Horizontal");
        scale.Data[0].Calculation = own ? -1 : 0;
        scale.Data[0].Subdivisions = 1;
        scale.Variables = {{"TYPE", ScaleText{"RA 99", false}},
                           {"KOM_NO", ScaleText{"6/4711.001", false}},
                           {"TAG_NO", ScaleText{"FI 101", false}},
                           {"MEDIUM", ScaleText{"Wasser", false}},
                           {"FLOW_DIM", ScaleText{"l/h", false}}};
        order.Calculations[0].Scales = {scale};
        const QString path = ProgramFolder() + "earlier-texts.xml";
        ASSERT_TRUE(order.SaveXml(path, false));
        QByteArray text = m_programFolder.Read(QStringLiteral("earlier-texts.xml"));
        text.replace("<ownvariables />", "");
        ASSERT_TRUE(text.contains("<scalevariables>")) << text.toStdString();
        ASSERT_FALSE(text.contains("typed=")) << text.toStdString();
        m_programFolder.Write(QStringLiteral("earlier-texts.xml"), text);
        ASSERT_TRUE(StartMainWindow());
        ASSERT_TRUE(App().LoadOrderFile(path));
        ProcessEvents();
        ClickCommand(kScalePage);
    };
    // The order saved through the main window and opened again, the scale page shown.
    const auto reopen = [this](const QString& name) {
        ClickCommand(kOrderPage);
        const QString path = ProgramFolder() + name;
        m_notifier.fileAnswers.push_back(path);
        TriggerMenu(ID_FILE_SAVE);
        ASSERT_TRUE(App().LoadOrderFile(path));
        ProcessEvents();
        ClickCommand(kScalePage);
    };
    const auto startSeries = [&](const char* count) {
        StartManualSeries(QString::fromLatin1(count), OrderWithOil());
        ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
        readSkt();
    };

    using Texts = std::map<std::string, std::string>;
    const struct
    {
        const char* name;
        std::function<void()> steps;
        int scale;       // the scale looked at
        Texts shown;     // every output and the scale file
        Texts typed;     // the order file: the texts typed for the scale, in the mode it shows
        QStringList off; // on no plate
        // After the order was opened again: a switch back, and what the scale shows then.
        std::function<void()> back = [] {};
        Texts shownBack = {};
    } cases[] = {
        {"typed on an order of the earlier layout",
         [&] {
             openEarlierLayout(false);
             readSkt();
             field("MEDIUM", QStringLiteral("Wasser-X"));
             field("TAG_NO", QStringLiteral("FI 101-X"));
         },
         0,
         {{"MEDIUM", "Wasser-X"}, {"TAG_NO", "FI 101-X"}, {"KOM_NO", "6/4711.001"}, {"FLOW_DIM", "l/h"}},
         {{"MEDIUM", "Wasser-X"}, {"TAG_NO", "FI 101-X"}},
         {"RA 99"}},
        {"typed on a scale of its own of the earlier layout, saved by this build and opened again",
         [&] {
             openEarlierLayout(true);
             typeOwnPoints();
             reopen(QStringLiteral("earlier-own.xml"));
             conversion1("Wasser 20 C");
             readSkt();
             field("MEDIUM", QStringLiteral("Wasser-X"));
         },
         0,
         {{"MEDIUM", "Wasser-X"}, {"TAG_NO", "FI 101"}, {"KOM_NO", "6/4711.001"}},
         {{"MEDIUM", "Wasser-X"}},
         {"Wasser", "RA 99"}},
        {"typed beside a conversion, then the conversion changed",
         [&] {
             startSeries("1");
             field("MEDIUM", QStringLiteral("Wasser-X"));
             conversion1("Oel 40 C");
             readSkt();
         },
         0,
         {{"MEDIUM", "Oel"}, {"TAG_NO", "FI 101"}},
         {{"MEDIUM", "Wasser-X"}},
         {"Wasser-X", "Wasser"},
         [&] { conversion1("Wasser 20 C"); },
         {{"MEDIUM", "Wasser-X"}}},
        {"a field the order fills emptied",
         [&] {
             startSeries("1");
             field("TAG_NO", QString());
         },
         0,
         {{"TAG_NO", ""}, {"KOM_NO", "6/4711.001"}, {"MEDIUM", "Wasser"}},
         {{"TAG_NO", ""}},
         {"FI 101"}},
        {"the order corrected between the scales, switched to and from \"nur Skala\"",
         [&] {
             startSeries("3");
             conversion1("nur Skala");
             typeOwnPoints();
             next();
             correctOrder("4712", "FI 202");
             conversion1("Wasser 20 C");
             readSkt();
             next();
             previous();
             conversion1("nur Skala");
             typeOwnPoints();
         },
         1,
         {{"KOM_NO", "6/4712.002"}, {"TAG_NO", "FI 202"}, {"MEDIUM", "Wasser"}},
         {},
         {"6/4711.001", "6/4711.002", "6/4712.001", "FI 101"}},
        {"the first scale switched to \"nur Skala\", then the order corrected",
         [&] {
             startSeries("1");
             conversion1("nur Skala");
             typeOwnPoints();
             correctOrder("4712", "FI 202");
         },
         0,
         {{"KOM_NO", "6/4712.001"}, {"TAG_NO", "FI 202"}, {"MEDIUM", "Wasser"}},
         {},
         {"6/4711.001", "FI 101"},
         [&] { conversion1("Wasser 20 C"); },
         {{"KOM_NO", "6/4712.001"}, {"TAG_NO", "FI 202"}}},
        {"a later scale of its own follows the first one onto a conversion after the order was corrected",
         [&] {
             startSeries("2");
             conversion1("nur Skala");
             typeOwnPoints();
             next();
             typeOwnPoints();
             previous();
             correctOrder("4712", "FI 202");
             conversion1("Wasser 20 C");
             readSkt();
             next();
             readSkt();
         },
         1,
         {{"KOM_NO", "6/4712.002"}, {"TAG_NO", "FI 202"}, {"MEDIUM", "Wasser"}},
         {},
         {"6/4711.002", "FI 101"},
         [&] { conversion1("nur Skala"); },
         {{"KOM_NO", "6/4712.002"}, {"TAG_NO", "FI 202"}}},
        {"a later scale first shown as \"nur Skala\" after the order was corrected",
         [&] {
             startSeries("3");
             conversion1("nur Skala");
             typeOwnPoints();
             correctOrder("4712", "FI 202");
             next();
             next();
             typeOwnPoints();
         },
         2,
         {{"KOM_NO", "6/4712.003"}, {"TAG_NO", "FI 202"}},
         {},
         {"6/4711.003", "FI 101"}},
        {"a text of the first scale and a later scale's copy",
         [&] {
             startSeries("2");
             field("TAG_NO", QStringLiteral("FI 7"));
             field("MEDIUM", QStringLiteral("Wasser-X"));
             next();
             readSkt();
             previous();
             field("TAG_NO", QStringLiteral("FI 8"));
             next();
         },
         1,
         {{"TAG_NO", "FI 8"}, {"MEDIUM", "Wasser-X"}, {"KOM_NO", "6/4711.002"}},
         {},
         {"FI 7", "FI 101"}},
        {"a later scale's copy beside another conversion",
         [&] {
             startSeries("2");
             field("MEDIUM", QStringLiteral("Wasser-X"));
             next();
             conversion1("Oel 40 C");
             readSkt();
         },
         1,
         {{"MEDIUM", "Oel"}, {"TAG_NO", "FI 101"}, {"KOM_NO", "6/4711.002"}},
         {},
         {"Wasser-X"}},
        {"a later scale nobody typed for",
         [&] {
             startSeries("2");
             next();
             readSkt();
         },
         1,
         {{"TAG_NO", "FI 101"}, {"KOM_NO", "6/4711.002"}, {"MEDIUM", "Wasser"}},
         {},
         {}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.steps();
        ASSERT_EQ(Editor().ActScaleSeries(), c.scale);
        const auto expectShown = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const auto& [name, text] : c.shown)
                EXPECT_EQ(Variable(name.c_str()), text) << name;
            const Output output = PutOut(QStringLiteral("texts-%1").arg(++run));
            EXPECT_FALSE(output.laser.isEmpty()) << "the plate goes out";
            for (const auto& [name, text] : c.shown) {
                if (text.empty())
                    continue;
                EXPECT_TRUE(output.laser.contains(FromCp1252(text))) << name << " " << text;
                EXPECT_TRUE(output.paper.contains(FromCp1252(text))) << name << " " << text << "\n"
                                                                     << output.paper.toStdString();
            }
            for (const QString& text : c.off) {
                EXPECT_FALSE(output.laser.contains(text)) << text.toStdString();
                EXPECT_FALSE(output.paper.contains(QRegularExpression(QRegularExpression::escape(text) + "(?![-\\d])")))
                    << text.toStdString() << "\n"
                    << output.paper.toStdString();
            }
        };
        expectShown("put out");
        const bool own = Editor().ScaleOnly() != 0;
        const COrderDocument saved = SaveAndReload(QStringLiteral("texts-%1.xml").arg(run));
        CScale file;
        ASSERT_TRUE(file.LoadFile(ProgramFolder() + "Scales/Neue-Skala.skl"));
        for (const auto& [name, text] : c.shown)
            EXPECT_EQ(FileText(file, name), text) << name << ": the scale file";
        ASSERT_GT(saved.Calculations[0].ScaleCount(), c.scale);
        const ScaleSeriesEntry& entry = saved.Calculations[0].Scales[std::size_t(c.scale)];
        Texts typed;
        for (const auto& [name, text] : own ? entry.OwnVariables : entry.Variables) {
            EXPECT_TRUE(text.Typed) << name;
            typed[name] = text.Value;
        }
        EXPECT_EQ(typed, c.typed) << "the order file";

        ASSERT_TRUE(App().LoadOrderFile(ProgramFolder() + QStringLiteral("texts-%1.xml").arg(run)));
        ProcessEvents();
        ClickCommand(kScalePage);
        if (Editor().ActScaleSeries() != c.scale) {
            Click(CPageScaleScale::IDC_PREV_SCALE);
            TypeInto(Control<QLineEdit>(CPageScaleScale::IDC_SERIES_INDEX), QString::number(c.scale + 1));
        }
        ASSERT_EQ(Editor().ActScaleSeries(), c.scale);
        expectShown("opened again");
        c.back();
        for (const auto& [name, text] : c.shownBack)
            EXPECT_EQ(Variable(name.c_str()), text) << name << ": switched back";
    }
}

// A later scale of its own follows the first scale onto a conversion: its own pairs hide, and
// until a value is read in the conversion's run the page says so and no plate or scale file
// goes out; its own pairs come back with "nur Skala".
TEST_F(PageScaleScaleTest, AScaleShownForAConversionWithoutAReadingOfItsRunGoesNowhere)
{
    StartManualSeries(QStringLiteral("2"));
    ChooseScale(QStringLiteral("Vertical"), QStringLiteral("nur Skala"));
    const auto typeOwn = [this] {
        for (int row = 0; row < 3; ++row) {
            TypeIntoCell(Page().PointGrid(), row, 0, QString::number(1000 - 400 * row));
            TypeIntoCell(Page().PointGrid(), row, 1, QString::number(100 - 40 * row));
        }
    };
    typeOwn();
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ScaleOnly(), 1);
    typeOwn();
    Click(CPageScaleScale::IDC_PREV_SCALE);
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Wasser 20 C"));
    TypeIntoCell(Page().PointGrid(), 0, 1, QStringLiteral("10"));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 1);
    EXPECT_EQ(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1)->currentText(), QStringLiteral("Wasser 20 C"));
    EXPECT_EQ(PointColumn(1), Rows({})) << "its own pairs are none of the run's";

    const QString notice = QStringLiteral("Die SKT-Werte wurden nicht bei der jetzigen Berechnung der Umrechnung "
                                          "\"Wasser 20 C\" abgelesen und müssen neu abgelesen werden.");
    auto* label = Control<QLabel>(CPageScaleScale::IDC_POINTS_NOTICE);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), notice);
    ExpectOutputAndSaveRefused(notice, QStringLiteral("follows"));

    TypeIntoCell(Page().PointGrid(), 4, 1, QStringLiteral("100"));
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(PutOut(QStringLiteral("follows-read")).laser.isEmpty());
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("nur Skala"));
    EXPECT_EQ(PointColumn(1), Rows({"100,0", "60,0", "20,0"}));
}

// A text or an SKT value typed into a cell whose editor is still open when the user goes on
// (another page, the next scale, an output, saving) is what that step works on.
TEST_F(PageScaleScaleTest, ACellStillBeingEditedGoesToTheScaleBeforeTheNextStep)
{
    // Typed into the cell, the editor left open.
    const auto typeOpen = [](CGridCtrl* grid, int row, int column, const QString& text) {
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<CGridCellEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
    };
    const auto typeTag = [&] {
        CGridCtrl* fields = Page().FieldsGrid();
        typeOpen(fields, RowOf(fields, QStringLiteral("TAG_NO")), 2, QStringLiteral("FI 77"));
    };
    const auto tagOfFirstScale = [this] {
        const auto& texts = Water().Scales[0].Variables;
        return texts.count("TAG_NO") ? texts.at("TAG_NO").Value : std::string("-");
    };
    const struct
    {
        const char* name;
        std::function<void()> check;
    } cases[] = {
        {"the order page shown",
         [&] {
             typeTag();
             ClickCommand(kOrderPage);
             EXPECT_EQ(tagOfFirstScale(), "FI 77");
             ClickCommand(kScalePage);
             EXPECT_EQ(Variable("TAG_NO"), "FI 77");
         }},
        {"the next scale and back",
         [&] {
             typeTag();
             Click(CPageScaleScale::IDC_NEXT_SCALE);
             ASSERT_EQ(Editor().ActScaleSeries(), 1);
             EXPECT_EQ(Variable("TAG_NO"), "FI 77") << "the later scale follows the first";
             Click(CPageScaleScale::IDC_PREV_SCALE);
             EXPECT_EQ(Variable("TAG_NO"), "FI 77");
             EXPECT_EQ(tagOfFirstScale(), "FI 77");
         }},
        {"put out",
         [&] {
             typeTag();
             const Output output = PutOut(QStringLiteral("open-cell"));
             EXPECT_TRUE(output.laser.contains(QStringLiteral("FI 77"))) << output.laser.join('|').toStdString();
             EXPECT_TRUE(output.paper.contains(QStringLiteral("FI 77")));
         }},
        {"an SKT value put out",
         [&] {
             for (int row = 0; row < 4; ++row)
                 TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
             typeOpen(Page().PointGrid(), 4, 1, QStringLiteral("97"));
             const Output output = PutOut(QStringLiteral("open-skt"));
             EXPECT_FALSE(output.laser.isEmpty());
             EXPECT_EQ(Water().Scales[0].Data[0].Skt, (std::vector<double>{10, 20, 30, 40, 97}));
         }},
        {"another conversion chosen",
         [&] {
             CGridCtrl* fields = Page().FieldsGrid();
             typeOpen(fields, RowOf(fields, QStringLiteral("MEDIUM")), 2, QStringLiteral("Wasser-X"));
             PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Luft"));
             EXPECT_EQ(Variable("MEDIUM"), "Luft");
             PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Wasser 20 C"));
             EXPECT_EQ(Variable("MEDIUM"), "Wasser-X") << "typed beside the conversion it was typed at";
         }},
        {"the order saved from the menu",
         [&] {
             typeTag();
             const QString path = ProgramFolder() + "open-cell.xml";
             m_notifier.fileAnswers.push_back(path);
             TriggerMenu(ID_FILE_SAVE);
             COrderDocument saved;
             ASSERT_TRUE(saved.LoadXml(path));
             EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], "TAG_NO"), "FI 77");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartManualSeries(QStringLiteral("2"));
        ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("Wasser 20 C"));
        for (int row = 0; row < 5; ++row)
            TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
        c.check();
    }
}

// A text of no conversion is the scale's in either mode: the one typed last shows in both. A
// text typed as what gives the field gives it now follows that again: the order corrected
// later, the first scale's text changed later, shows.
TEST_F(PageScaleScaleTest, TheTextTypedLastShowsAndATextTypedAsGivenFollowsAgain)
{
    StartManualSeries(QStringLiteral("2"));
    ChooseScale(QStringLiteral("Horizontal"), QStringLiteral("nur Skala"));
    CGridCtrl* fields = Page().FieldsGrid();
    const auto field = [&](const char* name, const char* text) {
        TypeIntoCell(fields, RowOf(fields, QString::fromLatin1(name)), 2, QString::fromLatin1(text));
    };
    const auto conversion1 = [this](const char* name) {
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QString::fromLatin1(name));
    };
    const auto correctOrder = [this](const char* tag) {
        ClickCommand(kOrderPage);
        TypeInto(Child<QLineEdit>(&Dialog().PageOrder(), CPageOrder::IDC_TAG_NO), QString::fromLatin1(tag));
        ClickCommand(kScalePage);
    };
    field("TAG_NO", "FI 7");
    conversion1("Wasser 20 C");
    EXPECT_EQ(Variable("TAG_NO"), "FI 7");
    field("TAG_NO", "FI 8");
    conversion1("nur Skala");
    EXPECT_EQ(Variable("TAG_NO"), "FI 8") << "typed last, beside the conversion";

    // Typed back to the order's text, in either mode: the scale follows the order again.
    field("TAG_NO", "FI 101");
    conversion1("Wasser 20 C");
    EXPECT_EQ(Variable("TAG_NO"), "FI 101");
    correctOrder("FI 202");
    EXPECT_EQ(Variable("TAG_NO"), "FI 202");
    conversion1("nur Skala");
    EXPECT_EQ(Variable("TAG_NO"), "FI 202");
    // Emptied, then typed as the order has it.
    field("TAG_NO", "");
    EXPECT_EQ(Variable("TAG_NO"), "");
    field("TAG_NO", "FI 202");
    correctOrder("FI 303");
    EXPECT_EQ(Variable("TAG_NO"), "FI 303");
    EXPECT_EQ(Water().Scales[0].Variables.count("TAG_NO") + Water().Scales[0].OwnVariables.count("TAG_NO"), 0u);

    // A later scale typed as the first scale's text follows the first one's later text.
    conversion1("Wasser 20 C");
    field("TAG_NO", "FI 7");
    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    ASSERT_EQ(Editor().ActScaleSeries(), 1);
    EXPECT_EQ(Variable("TAG_NO"), "FI 7");
    field("TAG_NO", "FI 9");
    field("TAG_NO", "FI 7");
    Click(CPageScaleScale::IDC_PREV_SCALE);
    field("TAG_NO", "FI 8");
    Click(CPageScaleScale::IDC_NEXT_SCALE);
    EXPECT_EQ(Variable("TAG_NO"), "FI 8");

    // A medium typed as the conversion gives it follows the conversion.
    field("MEDIUM", "Wasser-X");
    field("MEDIUM", "Wasser");
    CopyFixedText(Water().Media[0].Name, "Wasser 2");
    conversion1("Wasser 20 C");
    EXPECT_EQ(Variable("MEDIUM"), "Wasser 2");

    for (int row = 0; row < 5; ++row)
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
    const COrderDocument saved = SaveAndReload(QStringLiteral("typed-as-given.xml"));
    ASSERT_EQ(saved.CalculationCount(), 2);
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 2);
    EXPECT_EQ(VariableOf(saved.Calculations[0].Scales[0], "TAG_NO"), "FI 8");
    const ScaleSeriesEntry& later = saved.Calculations[0].Scales[1];
    for (const auto* texts : {&later.Variables, &later.OwnVariables})
        for (const char* name : {"TAG_NO", "MEDIUM"})
            EXPECT_EQ(texts->count(name), 0u) << name << ": kept nowhere";
}

// An "Arc" scale of its own in the series of the air conversion shows the air's texts on both
// blocks while its second block has no conversion of its own.
TEST_F(PageScaleScaleTest, AScaleOfItsOwnShowsItsSeriesConversionOnBothBlocks)
{
    COrderDocument order = TestOrder();
    order.CurrentCalculation = 1;
    Start(order);
    ShowScalePage();
    ChooseScale(QStringLiteral("Arc"), QStringLiteral("nur Skala"));
    EXPECT_EQ(FromCp1252(Variable("FLOW_DIM")), QStringLiteral("Nm³/h"));
    EXPECT_EQ(FromCp1252(Variable("FLOW_DIM2")), QStringLiteral("Nm³/h"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("Luft"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), QStringLiteral("Wasser 20 C"));
    EXPECT_EQ(Variable("FLOW_DIM2"), "l/h");
    // Its own again: the second block keeps the conversion chosen for it.
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QStringLiteral("nur Skala"));
    EXPECT_EQ(Variable("FLOW_DIM2"), "l/h");
}

// An order of the earlier layout with two scales, opened, changed and saved three times, then
// opened and saved once more: each scale keeps one text per field typed and one reading per run,
// and a round without a change writes the scales as the round before did.
TEST_F(PageScaleScaleTest, ThreeRoundsOfOpenChangeAndSaveDoubleNothing)
{
    COrderDocument order = OrderWithOil();
    ScaleSeriesEntry first;
    ScaleSeriesEntry::Init(&first);
    CopyFixedText(first.ScaleDefinitionFile, "Horizontal");
    first.Data[0].Calculation = 0;
    first.Data[0].Subdivisions = 1;
    first.Data[0].Q = {400, 800, 1200};
    first.Data[0].Skt = {10, 20, 30};
    first.Variables = {{"TYPE", ScaleText{"RA 99", false}},    {"KOM_NO", ScaleText{"6/4711.001", false}},
                       {"TAG_NO", ScaleText{"FI 101", false}}, {"MEDIUM", ScaleText{"Wasser", false}},
                       {"YEAR", ScaleText{"2019", false}},     {"FLOW_DIM", ScaleText{"l/h", false}}};
    ScaleSeriesEntry second = first;
    second.Variables["KOM_NO"] = ScaleText{"6/4711.002", false};
    second.Variables["TAG_NO"] = ScaleText{"", false};
    order.Calculations[0].Scales = {first, second};
    ASSERT_TRUE(order.SaveXml(ProgramFolder() + "round-0.xml", false));
    QByteArray text = m_programFolder.Read(QStringLiteral("round-0.xml"));
    text.replace("<ownvariables />", "");
    text.replace(" typed=\"1\"", "");
    m_programFolder.Write(QStringLiteral("round-0.xml"), text);

    const auto readSkt = [this](int factor) {
        for (int row = 0; row < 5; ++row)
            TypeIntoCell(Page().PointGrid(), row, 1, QString::number(factor * (row + 1)));
    };
    const auto field = [this](const char* name, const char* value) {
        TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), QString::fromLatin1(name)), 2,
                     QString::fromLatin1(value));
    };
    const auto conversion1 = [this](const char* name) {
        PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION1), QString::fromLatin1(name));
    };
    const std::function<void()> changes[] = {
        [&] {
            field("MEDIUM", "Wasser-X");
            readSkt(10);
            Click(CPageScaleScale::IDC_NEXT_SCALE);
            readSkt(11);
        },
        [&] {
            conversion1("nur Skala");
            field("TAG_NO", "FI 5");
        },
        [&] { conversion1("Wasser 20 C"); },
        [] {},
    };
    ASSERT_TRUE(StartMainWindow());
    QByteArray scales[5];
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(App().LoadOrderFile(ProgramFolder() + QStringLiteral("round-%1.xml").arg(round - 1)));
        ProcessEvents();
        ClickCommand(kScalePage);
        ASSERT_EQ(Editor().ActScaleSeries(), 0);
        changes[round - 1]();
        ClickCommand(kOrderPage);
        const QString name = QStringLiteral("round-%1.xml").arg(round);
        m_notifier.fileAnswers.push_back(ProgramFolder() + name);
        TriggerMenu(ID_FILE_SAVE);
        const QByteArray saved = m_programFolder.Read(name);
        scales[round] = saved.mid(saved.indexOf("<scales>"), saved.indexOf("</scales>") - saved.indexOf("<scales>"));
        EXPECT_EQ(scales[round].count("<point "), 10) << scales[round].toStdString();
        EXPECT_EQ(scales[round].count("<sktrun "), round == 2 ? 1 : 0) << scales[round].toStdString();
        COrderDocument reopened;
        ASSERT_TRUE(reopened.LoadXml(ProgramFolder() + name));
        ASSERT_EQ(reopened.Calculations[0].ScaleCount(), 2);
        const ScaleSeriesEntry& one = reopened.Calculations[0].Scales[0];
        const ScaleSeriesEntry& two = reopened.Calculations[0].Scales[1];
        EXPECT_EQ(one.Variables, (std::map<std::string, ScaleText>{{"MEDIUM", ScaleText{"Wasser-X", true, 0}}}));
        const std::map<std::string, ScaleText> own =
            round >= 2 ? std::map<std::string, ScaleText>{{"TAG_NO", ScaleText{"FI 5", true, -1}}}
                       : std::map<std::string, ScaleText>{};
        EXPECT_EQ(one.OwnVariables, own);
        EXPECT_TRUE(two.Variables.empty() && two.OwnVariables.empty());
        EXPECT_EQ(one.Year, "2019");
        EXPECT_EQ(two.Year, "2019");
    }
    EXPECT_EQ(scales[4], scales[3]);
}

// The year emptied by the user is an empty text wherever the scale goes: on the plate, in the
// order file and after the page was left or the order opened again, not the year of that day.
TEST_F(PageScaleScaleTest, AnEmptiedYearStaysEmpty)
{
    Start();
    CalculateTenPercentSteps();
    Editor().Today = [] { return QDate(2026, 11, 30); };
    ShowScalePage();
    ChooseScale(QStringLiteral("Arc"), QStringLiteral("Wasser 20 C"));
    PickInList(Control<QComboBox>(CPageScaleScale::IDC_CONVERSION2), QStringLiteral("Wasser 20 C"));
    for (int row = 0; row < 10; ++row) {
        TypeIntoCell(Page().PointGrid(), row, 1, QString::number(10 * (row + 1)));
        TypeIntoCell(Page().PointGrid(), row, 3, QString::number(10 * (row + 1)));
    }
    EXPECT_EQ(Variable("YEAR"), "2026");
    TypeIntoCell(Page().FieldsGrid(), RowOf(Page().FieldsGrid(), "YEAR"), 2, "");
    EXPECT_EQ(Variable("YEAR"), "");
    Editor().Today = [] { return QDate(2027, 1, 2); };
    ClickCommand(kOrderPage);
    ClickCommand(kScalePage);
    EXPECT_EQ(Variable("YEAR"), "") << "left and shown again";
    const COrderDocument saved = SaveAndReload(QStringLiteral("year.xml"));
    EXPECT_EQ(saved.Calculations[0].Scales[0].Year, std::optional<std::string>(""));
    ASSERT_TRUE(App().LoadOrderFile(ProgramFolder() + "year.xml"));
    ProcessEvents();
    ClickCommand(kScalePage);
    EXPECT_EQ(Variable("YEAR"), "") << "opened again";
    const Output output = PutOut(QStringLiteral("year"));
    EXPECT_FALSE(output.laser.isEmpty());
    for (const QString& year : {QStringLiteral("2026"), QStringLiteral("2027")}) {
        EXPECT_FALSE(output.laser.contains(year));
        EXPECT_FALSE(output.paper.contains(year));
    }
}
