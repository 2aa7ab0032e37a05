#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>

#include "AccessWords.h"
#include "CommonFilesTestSupport.h"
#include "FillStatic.h"
#include "FixedText.h"
#include "GridCtrl.h"
#include "LoadDataDlg.h"
#include "LoginDlg.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "OrderComparison.h"
#include "OrderDocument.h"
#include "Process.h"
#include "RenameConversionDlg.h"
#include "ScaleSeriesDlgs.h"
#include "StringModule.h"
#include "SubstanceDlg.h"
#include "TextCodec.h"
#include "WidgetInput.h"

namespace {

enum PageCommandId {
    ORDER = 0x3F01,
    CONVERSIONS = 0x3F02,
    SUBSTANCE = 0x3F03,
    REFERENCE = 0x3F04,
    DEVICE = 0x3F05,
    RESULTS = 0x3F06,
    SCALE = 0x3F07,
    TRANSMITTER = 0x3F08,
    SETTINGS = 0x3F09
};

class PagesTest : public CMainWindowFixture
{
protected:
    CalculationRecord& Current() { return *g_orderDocument.GetCurrentCalculation(); }
    CTestFolder m_files;
};

} // namespace

TEST_F(PagesTest, AnOrderFilledInComposesItsSerialNumber)
{
    ASSERT_TRUE(StartMainWindow());
    CPageOrder& page = Dialog().PageOrder();
    ASSERT_TRUE(page.isVisible());
    // A new order: position 001, the year's digit, revision 0.
    EXPECT_EQ(Child<QLineEdit>(&page, CPageOrder::IDC_POSITION_NO)->text(), "001");

    TypeInto(Child<QLineEdit>(&page, CPageOrder::IDC_COMISSION_NO), "1234567"); // at most 6 characters
    TypeInto(Child<QLineEdit>(&page, CPageOrder::IDC_POSITION_NO), "7");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageOrder::IDC_POSITION_NO)->text(), "007");
    TypeInto(Child<QLineEdit>(&page, CPageOrder::IDC_SUB_POSITION_NO), "4");
    TypeInto(Child<QLineEdit>(&page, CPageOrder::IDC_REVISION_INDEX), "0");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageOrder::IDC_SERIAL_NO)->text(), "41234560070");
    TypeInto(Child<QLineEdit>(&page, CPageOrder::IDC_TAG_NO), "FIC-4711-ABCDEFGHIJ");

    // Enter moves on in a field, and makes a new line in the remarks.
    auto* remarks = Child<QPlainTextEdit>(&page, CPageOrder::IDC_REMARKS);
    remarks->setFocus();
    QTest::keyClicks(remarks, "Erste Zeile");
    QTest::keyClick(remarks, Qt::Key_Return);
    QTest::keyClicks(remarks, "Zweite Zeile");
    EXPECT_EQ(remarks->toPlainText(), "Erste Zeile\nZweite Zeile");
    auto* position = Child<QLineEdit>(&page, CPageOrder::IDC_POSITION_NO);
    position->setFocus();
    QTest::keyClick(position, Qt::Key_Return);
    EXPECT_TRUE(Child<QLineEdit>(&page, CPageOrder::IDC_SUB_POSITION_NO)->hasFocus());
    SaveScreenshot("order-page");

    ClickCommand(CONVERSIONS); // leaving the page stores it
    const OrderHeader& header = g_orderDocument.Header;
    EXPECT_EQ(FixedTextBytes(header.ComissionNo), "123456");
    EXPECT_EQ(FixedTextBytes(header.PositionNo), "007");
    EXPECT_EQ(FixedTextBytes(header.SerialNo), "41234560070");
    EXPECT_EQ(FixedTextBytes(header.TagNo), "FIC-4711-ABCDEF"); // cut to the field
    EXPECT_EQ(FixedTextBytes(header.Remarks), "Erste Zeile\nZweite Zeile");
    EXPECT_TRUE(m_notifier.boxes.empty());

    // A pasted number the production database could not store is reported when it is left.
    ClickCommand(ORDER);
    auto* comission = Child<QLineEdit>(&page, CPageOrder::IDC_COMISSION_NO);
    comission->setFocus();
    comission->setText(QString::fromUtf8("12Ж"));
    QTest::keyClick(comission, Qt::Key_Tab);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.contains(QString::fromUtf8("412Ж0070")));
}

// A text typed longer than the order keeps it stops in its control where the order cuts it,
// counted in characters of one Windows-1252 byte each; the saved file holds what the
// controls show.
TEST_F(PagesTest, ATextStopsInItsControlWhereTheOrderCutsIt)
{
    ASSERT_TRUE(StartMainWindow());
    const QString wide = QString::fromUtf8("Öl mit Ü, ° und \"<&>\" ");
    const struct
    {
        int page;
        int id;
        QString typed;
        int kept;
        std::function<QString(const COrderDocument&)> saved;
    } cases[] = {
        {SUBSTANCE, CPageSubstance::IDC_NAME, wide + QString(60, 'n'), 63,
         [](const COrderDocument& order) { return GetFixedText(order.Calculations.at(0).Media[0].Name); }},
        {SUBSTANCE, CPageSubstance::IDC_FORMULA, wide + QString(20, 'f'), 31,
         [](const COrderDocument& order) { return GetFixedText(order.Calculations.at(0).Media[0].Formula); }},
        {ORDER, CPageOrder::IDC_COMISSION_NO, "12345678", 6,
         [](const COrderDocument& order) { return GetFixedText(order.Header.ComissionNo); }},
        {ORDER, CPageOrder::IDC_TAG_NO, wide, 15,
         [](const COrderDocument& order) { return GetFixedText(order.Header.TagNo); }},
        {ORDER, CPageOrder::IDC_REMARKS, wide + QString(500, 'r'), 511,
         [](const COrderDocument& order) { return GetFixedText(order.Header.Remarks); }},
    };
    const auto shown = [](QWidget* control) {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
            return edit->toPlainText();
        return qobject_cast<QLineEdit*>(control)->text();
    };
    QStringList texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ClickCommand(c.page);
        QWidget* control = Child<QWidget>(Dialog().GetVisiblePage(), c.id);
        ASSERT_NE(control, nullptr);
        TypeInto(control, c.typed);
        EXPECT_EQ(shown(control), c.typed.left(c.kept));
        texts << shown(control);
    }
    // A paste into the remarks keeps what fits at the cursor.
    auto* remarks = Child<QPlainTextEdit>(&Dialog().PageOrder(), CPageOrder::IDC_REMARKS);
    remarks->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText(QStringLiteral("vorn "));
    remarks->paste();
    EXPECT_EQ(remarks->toPlainText(), texts.back());
    EXPECT_EQ(remarks->textCursor().position(), 0);

    // A conversion renamed to a longer name.
    ClickCommand(CONVERSIONS);
    WhenModal<CRenameConversionDlg>([&](CRenameConversionDlg* dialog) {
        dialog->Edit()->selectAll();
        QTest::keyClicks(dialog->Edit(), wide + QString(60, 'k'));
        EXPECT_EQ(dialog->Edit()->text(), (wide + QString(60, 'k')).left(63));
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    QTreeWidget* list = Dialog().PageCalculation().List();
    DoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ProcessEvents();
    const QString conversion = list->topLevelItem(0)->text(1);
    EXPECT_EQ(conversion, (wide + QString(60, 'k')).left(63));

    m_notifier.fileAnswers.push_back(m_files.File("long.xml"));
    TriggerMenu(ID_FILE_SAVE);
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(m_files.File("long.xml")));
    for (int index = 0; index < std::ssize(cases); ++index) {
        SCOPED_TRACE(cases[index].id);
        EXPECT_EQ(cases[index].saved(saved), texts[index]);
    }
    EXPECT_EQ(GetFixedText(saved.Calculations.at(0).Name), conversion);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

namespace {

// Typed and pasted into a field; the tip names the field. What the field took is returned.
QString TypeAndPasteNaming(QWidget* field, const QString& text, const QString& fieldName)
{
    return TypeAndPasteRefusing(field, text,
                                '"' + fieldName +
                                    QString::fromUtf8("\" kann nur Zeichen des Zeichensatzes Windows-1252 (Westeuropa) "
                                                      "aufnehmen.\nDas Zeichen, das gerade eingegeben wurde, gehört "
                                                      "nicht dazu."));
}

QString Shown(QWidget* control)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return edit->toPlainText();
    return qobject_cast<QLineEdit*>(control)->text();
}

const QString kSamples[] = {QString::fromUtf8("Δp "), QString::fromUtf8("H₂O "), QString::fromUtf8("Ω "),
                            QString::fromUtf8("\U0001F600")};

} // namespace

// Every text field of the program refuses, as it is typed or pasted, a character the order
// (its file, the production database, the print) cannot hold, with a tip naming the field and
// no box; the order saved holds what the fields show, with no "?" in place of a character.
TEST_F(PagesTest, EveryTextFieldRefusesACharacterTheOrderCannotHoldWhereItIsTyped)
{
    ASSERT_TRUE(StartMainWindow());
    const struct
    {
        int page;
        int id;
        const char* name;
        std::function<QString(const COrderDocument&)> saved;
    } cases[] = {
        {ORDER, CPageOrder::IDC_TAG_NO, "Tag Nr.",
         [](const COrderDocument& order) { return GetFixedText(order.Header.TagNo); }},
        {ORDER, CPageOrder::IDC_REMARKS, "Besondere Hinweise",
         [](const COrderDocument& order) { return GetFixedText(order.Header.Remarks); }},
        {SUBSTANCE, CPageSubstance::IDC_NAME, "Name",
         [](const COrderDocument& order) { return GetFixedText(order.Calculations.at(0).Media[0].Name); }},
        {SUBSTANCE, CPageSubstance::IDC_FORMULA, "Formel",
         [](const COrderDocument& order) { return GetFixedText(order.Calculations.at(0).Media[0].Formula); }},
    };
    QStringList shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickCommand(c.page);
        QWidget* control = Child<QWidget>(Dialog().GetVisiblePage(), c.id);
        ASSERT_NE(control, nullptr);
        QApplication::setActiveWindow(control->window());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QString kept;
        for (const QString& sample : kSamples)
            kept += TypeAndPasteNaming(control, sample, QString::fromUtf8(c.name));
        EXPECT_EQ(Shown(control), kept);
        shown << Shown(control);
    }

    // The dialogs: a conversion's new name, the serial number to read from the database.
    ClickCommand(CONVERSIONS);
    QString conversion;
    WhenModal<CRenameConversionDlg>([&](CRenameConversionDlg* dialog) {
        dialog->Edit()->selectAll();
        QTest::keyClick(dialog->Edit(), Qt::Key_Delete);
        for (const QString& sample : kSamples)
            conversion += TypeAndPasteNaming(dialog->Edit(), sample, QStringLiteral("Name der Umrechnung"));
        EXPECT_EQ(dialog->Edit()->text(), conversion);
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    QTreeWidget* list = Dialog().PageCalculation().List();
    DoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ProcessEvents();
    EXPECT_EQ(list->topLevelItem(0)->text(1), conversion);

    CLoadDataDlg load(&Dialog());
    WhenModal<CLoadDataDlg>([](CLoadDataDlg* dialog) {
        QString serial;
        for (const QString& sample : kSamples)
            serial += TypeAndPasteNaming(dialog->Edit(), sample, QStringLiteral("Seriennummer / Auftragsnummer"));
        EXPECT_EQ(dialog->Edit()->text(), serial);
        dialog->reject();
    });
    EXPECT_EQ(load.Run(), QString());
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();

    m_notifier.fileAnswers.push_back(m_files.File("typed.xml"));
    TriggerMenu(ID_FILE_SAVE);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(m_files.File("typed.xml")));
    for (int index = 0; index < std::ssize(cases); ++index) {
        SCOPED_TRACE(cases[index].name);
        EXPECT_EQ(cases[index].saved(saved), shown[index]);
    }
    EXPECT_EQ(GetFixedText(saved.Calculations.at(0).Name), conversion);
    QFile file(m_files.File("typed.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains('?'));
}

// The login name goes into every revision: a character the order cannot hold is refused as it
// is typed; one in a name the system gave is refused when the user confirms.
TEST_F(PagesTest, TheLoginNameRefusesACharacterTheOrderCannotHold)
{
    CLoginDlg dialog;
    QString typed;
    WhenModal<CLoginDlg>([&](CLoginDlg* login) {
        login->UserNameEdit()->selectAll();
        QTest::keyClick(login->UserNameEdit(), Qt::Key_Delete);
        for (const QString& sample : kSamples)
            typed += TypeAndPasteNaming(login->UserNameEdit(), sample, QStringLiteral("Benutzername"));
        QTest::keyClick(login->UserNameEdit(), Qt::Key_Return);
    });
    QString user = QStringLiteral("Pr\u00FCfer");
    QString password;
    ASSERT_EQ(dialog.Run(user, password), 1);
    EXPECT_EQ(user, typed);

    // Given, not typed: the name stays until it is one the order holds.
    CLoginDlg given;
    WhenModal<CLoginDlg>([](CLoginDlg* login) {
        EXPECT_EQ(login->UserNameEdit()->text(), QString::fromUtf8("Łukasz Żak"));
        QTest::keyClick(login->UserNameEdit(), Qt::Key_Return);
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().startsWith(QStringLiteral("\"Benutzername\"")))
            << QToolTip::text().toStdString();
        login->UserNameEdit()->setText(QStringLiteral("Lukasz Zak"));
        QTest::keyClick(login->UserNameEdit(), Qt::Key_Return);
    });
    user = QString::fromUtf8("Łukasz Żak");
    ASSERT_EQ(given.Run(user, password), 1);
    EXPECT_EQ(user, QStringLiteral("Lukasz Zak"));
    EXPECT_TRUE(m_notifier.boxes.empty());
}

// A substance database whose formula for water is "H₂O": taking water over from the dialog
// is refused with a box naming the field, and the page and the order keep the medium they
// had, with no "?" for the character; a formula the order holds is taken over as it is.
TEST_F(PagesTest, ASubstanceWhoseTextsTheOrderCannotHoldIsNotTakenOver)
{
    const QString database = ProgramFolder() + "Messstoffdatenbank.mdb";
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Messstoffdatenbank.mdb"), database));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    const ProcessOutcome changed = RunProcess(
        QStringLiteral("sqlite3"),
        {database, QString::fromUtf8("UPDATE Key_MDB_Master SET Chem_Formel = 'H₂O' WHERE Chem_Formel = 'H2O';")},
        30000);
    ASSERT_EQ(changed.exitCode, 0) << changed.output.toStdString();
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_FORMULA), "C2H6O2");
    TakeOverSubstance(page, "Was", "25", "1");
    ASSERT_EQ(m_notifier.boxes.size(), 1u) << m_notifier.Texts().join(" | ").toStdString();
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(QString::fromUtf8("\"Formel\" kann nur Zeichen")))
        << m_notifier.boxes[0].text.toStdString();
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text(), "Was");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_FORMULA)->text(), "C2H6O2");
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(GetFixedText(Current().Media[0].Name), "Was");
    EXPECT_EQ(GetFixedText(Current().Media[0].Formula), "C2H6O2");

    m_notifier.boxes.clear();
    ClickCommand(SUBSTANCE);
    TakeOverSubstance(page, "Luft", "20", "1");
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text(), "Luft");
}

TEST_F(PagesTest, ConversionsAreAddedRenamedAndSelected)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& substance = Dialog().PageSubstance();
    TypeInto(Child<QLineEdit>(&substance, CPageSubstance::IDC_TEMPERATURE), "80");
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(Current().Media[0].Temperature.Value, 80.0);

    CPageCalculation& page = Dialog().PageCalculation();
    QTreeWidget* list = page.List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Standard-Umrechnung");

    QTest::mouseClick(page.NewButton(), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(g_orderDocument.CurrentCalculation, 1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_EQ(Current().Media[0].Temperature.Value, 80.0); // media taken over
    EXPECT_EQ(Current().Results.NumData, 0);

    // A double click renames; the status bar shows the new name.
    WhenModal<CRenameConversionDlg>([](CRenameConversionDlg* dialog) {
        QTest::keyClicks(dialog->Edit(), "Heißwasser");
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    const QRect row1 = list->visualItemRect(list->topLevelItem(1));
    DoubleClick(list->viewport(), row1.center());
    ProcessEvents();
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[1].Name), QString::fromUtf8("Heißwasser"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QString::fromUtf8("Heißwasser"));
    SaveScreenshot("conversions-page");

    // Renaming cancelled changes nothing; a click on empty space does nothing.
    WhenModal<CRenameConversionDlg>([](CRenameConversionDlg* dialog) { dialog->reject(); });
    DoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ProcessEvents();
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].Name), "Standard-Umrechnung");
    DoubleClick(list->viewport(), QPoint(10, list->viewport()->height() - 5));
    ProcessEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Enter on the current row renames it too.
    WhenModal<CRenameConversionDlg>([](CRenameConversionDlg* dialog) {
        dialog->Edit()->selectAll();
        QTest::keyClicks(dialog->Edit(), "Kaltwasser");
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    QApplication::setActiveWindow(list->window());
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[1].Name), QString::fromUtf8("Kaltwasser"));

    // A click on a row makes its conversion current; the substance page then shows it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    ProcessEvents();
    EXPECT_EQ(g_orderDocument.CurrentCalculation, 0);
    ClickCommand(SUBSTANCE);
    TypeInto(Child<QLineEdit>(&substance, CPageSubstance::IDC_TEMPERATURE), "60");
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(g_orderDocument.Calculations[0].Media[0].Temperature.Value, 60.0);
    EXPECT_EQ(g_orderDocument.Calculations[1].Media[0].Temperature.Value, 80.0);
}

TEST_F(PagesTest, AnExpertChoosesTheDeviceThroughTheWholeCascade)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, "experte"));
    ASSERT_TRUE(StartMainWindow({}, QString::fromUtf8("Prüfer"), "experte"));
    ASSERT_EQ(g_orderDocument.AccessLevel, 1);
    // The substance page completes the units of the new order's medium.
    ClickCommand(SUBSTANCE);
    ClickCommand(DEVICE);
    CPageDevice& page = Dialog().PageDevice();
    auto* types = Child<QListWidget>(&page, CPageDevice::IDC_TYPES);
    ASSERT_EQ(types->count(), 5);
    EXPECT_FALSE(types->item(0)->icon().isNull());
    EXPECT_TRUE(Child<QWidget>(&page, CPageDevice::IDC_EXPERT_GROUP)->isVisible());

    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(1)).center());
    ProcessEvents();
    const DeviceSelection& device = g_orderDocument.Device;
    EXPECT_EQ(device.DeviceTypeId, 2);
    EXPECT_EQ(device.ConeSize, 2); // the only cone size is chosen at once
    EXPECT_EQ(Child<QComboBox>(&page, CPageDevice::IDC_CONE_SIZE)->currentText(), "DN25");

    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_CONE), "Messkonus K25-1");
    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_FLOAT), QString::fromUtf8("Schwebekörper S25 schwer"));
    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_FLOAT_MATERIAL), "Edelstahl 1.4404");
    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_INDICATOR), "Digitalanzeige LCD");
    EXPECT_EQ(Child<QComboBox>(&page, CPageDevice::IDC_TRANSMITTER)->currentText(), "Transmitter 0-20 mA");
    ProcessEvents();
    // Each list is as wide as its longest entry needs.
    for (int id : {CPageDevice::IDC_TRANSMITTER, CPageDevice::IDC_FLOAT, CPageDevice::IDC_INDICATOR}) {
        auto* list = Child<QComboBox>(&page, id);
        EXPECT_GE(list->width(), list->sizeHint().width()) << id;
    }
    EXPECT_EQ(device.DeviceDataId, 201);
    EXPECT_EQ(device.TenPercentScale, 1);
    // The standard data of the device, shown and not editable.
    EXPECT_EQ(Child<QComboBox>(&page, CPageDevice::IDC_ALPHA_RU_TABLE)->currentText(), "ARU_MA25_K1");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_DIAMETER)->text(), "23,5");
    EXPECT_FALSE(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS)->isEnabled());
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes[0].text.toStdString();
    SaveScreenshot("device-page");
    // The expert controls stand on a face-coloured area.
    auto* face = Child<QWidget>(&page, CPageDevice::IDC_EXPERT_GROUP)->findChild<CFillStatic*>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Fill, 1);
    EXPECT_EQ(face->grab().toImage().pixelColor(1, 1), face->palette().color(QPalette::Button));

    // Own float data: the check box off, a mass typed, stored when the page is left.
    QTest::mouseClick(Child<QCheckBox>(&page, CPageDevice::IDC_USE_STANDARD_DATA), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS)->isEnabled());
    TypeInto(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS), "30,5");
    ClickCommand(ORDER);
    EXPECT_EQ(device.UseStandardData, 0);
    EXPECT_EQ(device.FloatMass, 30.5);
    ClickCommand(DEVICE);
    EXPECT_EQ(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS)->text(), "30,5");
    EXPECT_EQ(Child<QComboBox>(&page, CPageDevice::IDC_INDICATOR)->currentText(), "Digitalanzeige LCD");
    // What reads as no finite number is refused with a box, and the mass before stays.
    for (const char* typed : {"nan", "inf", "-Infinity", "1e999"}) {
        SCOPED_TRACE(typed);
        m_notifier.boxes.clear();
        TypeInto(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS), typed);
        ClickCommand(ORDER);
        ASSERT_FALSE(m_notifier.boxes.empty());
        for (const auto& box : m_notifier.boxes)
            EXPECT_EQ(box.text, "Geben Sie eine Zahl ein.");
        EXPECT_EQ(device.FloatMass, 30.5);
        ClickCommand(DEVICE);
    }
    m_notifier.boxes.clear();
    TypeInto(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS), "30,5");
    ClickCommand(ORDER);
    ClickCommand(DEVICE);
    EXPECT_TRUE(m_notifier.boxes.empty());

    // Another cone empties the lists below it.
    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_CONE), "Messkonus K25-2");
    EXPECT_EQ(device.FloatId, -1);
    EXPECT_EQ(device.DeviceDataId, 0);
    EXPECT_EQ(Child<QComboBox>(&page, CPageDevice::IDC_INDICATOR)->count(), 0);
}

TEST_F(PagesTest, TabGoesThroughTheMediumFieldsAsTheyStand)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    using P = CPageSubstance;
    const int expected[] = {P::IDC_AGGREGATE,         P::IDC_NAME,
                            P::IDC_SELECT_BY_NAME,    P::IDC_FORMULA,
                            P::IDC_SELECT_BY_FORMULA, P::IDC_TEMPERATURE,
                            P::IDC_TEMPERATURE_UNIT,  P::IDC_PRESSURE,
                            P::IDC_PRESSURE_UNIT,     P::IDC_PRESSURE_REFERENCE,
                            P::IDC_DENSITY,           P::IDC_DENSITY_UNIT,
                            P::IDC_DENSITY_REFERENCE, P::IDC_DENSITY_DISPLAY,
                            P::IDC_VISCOSITY,         P::IDC_VISCOSITY_UNIT,
                            P::IDC_COMPRESSIBILITY,   P::IDC_FLOW_TYPE,
                            P::IDC_MAX_FLOW,          P::IDC_FLOW_UNIT,
                            P::IDC_VOLUME_REFERENCE};
    const auto reachable = [&page](const QWidget* widget) {
        return widget && page.isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
               (widget->focusPolicy() & Qt::TabFocus);
    };
    QStringList wanted;
    for (int id : expected)
        if (reachable(Child<QWidget>(&page, id)))
            wanted << QString::number(id);
    QStringList reached;
    QWidget* start = Child<QWidget>(&page, P::IDC_AGGREGATE);
    for (QWidget* widget = start; reached.size() < wanted.size();) {
        if (reachable(widget) && !widget->objectName().isEmpty())
            reached << widget->objectName();
        widget = widget->nextInFocusChain();
        if (widget == start)
            break;
    }
    EXPECT_EQ(reached, wanted);
}

// Own float data of more digits than the device page shows: the page shown and left without
// typing keeps every bit; what is typed is what the order takes.
TEST_F(PagesTest, TheDevicePageShownAndLeftKeepsTheFloatDataAsItWas)
{
    ASSERT_TRUE(StartMainWindow({}, QString::fromUtf8("Prüfer"), "experte"));
    ClickCommand(SUBSTANCE);
    ClickCommand(DEVICE);
    CPageDevice& page = Dialog().PageDevice();
    auto* types = Child<QListWidget>(&page, CPageDevice::IDC_TYPES);
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(1)).center());
    ProcessEvents();
    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_CONE), "Messkonus K25-1");
    PickInList(Child<QComboBox>(&page, CPageDevice::IDC_FLOAT), QString::fromUtf8("Schwebekörper S25 schwer"));
    QTest::mouseClick(Child<QCheckBox>(&page, CPageDevice::IDC_USE_STANDARD_DATA), Qt::LeftButton, {}, QPoint(6, 10));
    ClickCommand(ORDER);
    DeviceSelection& device = g_orderDocument.Device;
    ASSERT_EQ(device.UseStandardData, 0);
    const double diameter = 23.456789012345678;
    const double mass = 0.1 + 0.2;
    const double density = 7.9300000000000006;
    device.FloatDiameter = diameter;
    device.FloatMass = mass;
    device.FloatDensity = density;
    for (int round = 0; round < 2; ++round) {
        ClickCommand(DEVICE);
        ClickCommand(ORDER);
    }
    EXPECT_EQ(device.FloatDiameter, diameter);
    EXPECT_EQ(device.FloatMass, mass);
    EXPECT_EQ(device.FloatDensity, density);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();

    ClickCommand(DEVICE);
    TypeInto(Child<QLineEdit>(&page, CPageDevice::IDC_FLOAT_MASS), "0,3");
    ClickCommand(ORDER);
    EXPECT_EQ(device.FloatMass, 0.3);
    EXPECT_EQ(device.FloatDiameter, diameter);
}

TEST_F(PagesTest, ANormalUserDoesNotSeeTheExpertGroup)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(DEVICE);
    EXPECT_FALSE(Child<QWidget>(&Dialog().PageDevice(), CPageDevice::IDC_EXPERT_GROUP)->isVisible());
}

// Numbers of more digits than the medium pages show (six decimals), typed or from a file:
// the pages shown and left without typing change no bit of the order.
TEST_F(PagesTest, AMediumPageShownAndLeftKeepsEveryNumberAsItWas)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME), "Sole");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_TEMPERATURE), "20,123456789");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_PRESSURE), "1");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_DENSITY), "0,99823456");
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_VISCOSITY_UNIT), "Pa.s");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_VISCOSITY), "0,00001837");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "1234,56789012");
    ClickCommand(CONVERSIONS);
    ASSERT_EQ(Current().Media[0].Viscosity.Value, 0.00001837);
    ASSERT_EQ(Current().Media[0].Density.Value, 0.99823456);
    ASSERT_EQ(Current().Flows[0].MaxFlow.Value, 1234.56789012);
    const COrderDocument typed = g_orderDocument;
    for (int round = 0; round < 2; ++round) {
        ClickCommand(SUBSTANCE);
        ClickCommand(REFERENCE);
        ClickCommand(CONVERSIONS);
    }
    EXPECT_EQ(OrderDifference(typed, g_orderDocument, OrderStore::Memory), "");

    // The same order from its file.
    const QString path = m_files.File("digits.xml");
    ASSERT_TRUE(g_orderDocument.SaveXml(path, false));
    ASSERT_TRUE(App().LoadOrderFile(path));
    const COrderDocument loaded = g_orderDocument;
    ClickCommand(SUBSTANCE);
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_VISCOSITY)->text(), "0,000018");
    ClickCommand(REFERENCE);
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(OrderDifference(loaded, g_orderDocument, OrderStore::Memory), "");

    // What is typed over the shown digits is what the order takes.
    ClickCommand(SUBSTANCE);
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_VISCOSITY), "0,000018");
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(Current().Media[0].Viscosity.Value, 0.000018);
}

TEST_F(PagesTest, WaterAndNitrogenFromTheSubstanceDialogAndAStateSwitch)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME), "Was");
    WhenModal<CSubstanceDlg>([](CSubstanceDlg* dialog) {
        TypeInto(dialog->Control(CSubstanceDlg::IDC_TEMPERATURE), "25");
        TypeInto(dialog->Control(CSubstanceDlg::IDC_PRESSURE), "1");
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(CSubstanceDlg::IDC_CALCULATE)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(IDOK)), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(&page, CPageSubstance::IDC_SELECT_BY_NAME), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text(), "Wasser");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_FORMULA)->text(), "H2O");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_DENSITY)->text(), "996,93");
    EXPECT_EQ(Child<QComboBox>(&page, CPageSubstance::IDC_DENSITY_UNIT)->currentData().toInt(), 29);
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_VISCOSITY)->text(), "0,8995");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "2,5");
    EXPECT_EQ(Child<QLabel>(&page, CPageSubstance::IDC_FLOW_NORM)->text(), "2492,325"); // 2.5 m³/h of 0.99693 kg/l
    SaveScreenshot("substance-page");

    // The reference page shows the reference medium without the maximum flow.
    ClickCommand(REFERENCE);
    const SubstanceData& operating = Current().Media[0];
    EXPECT_EQ(GetFixedText(operating.Name), "Wasser");
    EXPECT_DOUBLE_EQ(operating.Density.Value, 996.93);
    EXPECT_DOUBLE_EQ(operating.Density.NormValue, 0.99693);
    EXPECT_EQ(operating.Temperature.Value, 25.0);
    EXPECT_EQ(Current().Flows[1].MaxFlow.Value, 2.5); // the maximum flow goes to the reference too
    EXPECT_FALSE(Child<QWidget>(&page, CPageSubstance::IDC_MAX_FLOW)->isVisible());
    EXPECT_FALSE(Child<QWidget>(&page, CPageSubstance::IDC_FLOW_NORM_GROUP)->isVisible());
    EXPECT_EQ(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE)->currentData().toInt(), AGGREGATE_STANDARD_LIQUID);
    SaveScreenshot("reference-page");
    ClickCommand(SUBSTANCE);
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text(), "Wasser");

    // Nitrogen: the operating medium becomes a gas. With a device chosen, the device
    // features go and the user is told why.
    g_orderDocument.Device.DeviceTypeId = 2;
    g_orderDocument.Device.ConeSize = 2;
    g_orderDocument.Device.DeviceDataId = 201;
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("gasförmig"));
    EXPECT_TRUE(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text().isEmpty());
    EXPECT_EQ(g_orderDocument.Device.DeviceTypeId, 2);
    EXPECT_EQ(g_orderDocument.Device.ConeSize, 0);
    EXPECT_EQ(g_orderDocument.Device.DeviceDataId, 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Der Aggregatzustand des Messstoffs wurde"));
    EXPECT_TRUE(Child<QWidget>(&page, CPageSubstance::IDC_COMPRESSIBILITY)->isVisible());

    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_FORMULA), "N2");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_TEMPERATURE), "35");
    Child<QComboBox>(&page, CPageSubstance::IDC_PRESSURE_REFERENCE)->setCurrentIndex(1); // abs.
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_PRESSURE), "7,5");
    WhenModal<CSubstanceDlg>([](CSubstanceDlg* dialog) {
        EXPECT_EQ(dialog->StatusText(), "Berechnung erfolgreich");
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(IDOK)), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(Child<QPushButton>(&page, CPageSubstance::IDC_SELECT_BY_FORMULA), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text(), "Stickstoff");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_DENSITY)->text(), "8,2317");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_COMPRESSIBILITY)->text(), "0,998725");
    // The dialog's gas density is that of the temperature and pressure entered.
    EXPECT_EQ(Child<QComboBox>(&page, CPageSubstance::IDC_DENSITY_REFERENCE)->currentData().toInt(), 2);
    SaveScreenshot("substance-page-nitrogen");
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(Current().Media[0].Aggregate, AGGREGATE_GAS);
    EXPECT_DOUBLE_EQ(Current().Media[0].CompressibilityFactor, 0.998725);
    EXPECT_EQ(m_notifier.boxes.size(), 1u); // the dialog's take-over changed no state again
}

// A substance taken over keeps what the maximum flow means: the unit stays where the
// substance's state offers it, and a unit that state lacks has its value converted.
TEST_F(PagesTest, ATakeOverKeepsTheMaximumFlowAndItsUnit)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    auto* flowUnit = Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT);
    auto* maxFlow = Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW);
    const auto number = [](const QString& text) { return QString(text).replace(',', '.').toDouble(); };

    // A liquid in l/h, water taken over.
    PickInList(flowUnit, "l/h");
    TypeInto(maxFlow, "2000");
    TakeOverSubstance(page, "Wasser", "20", "1");
    EXPECT_EQ(flowUnit->currentText(), "l/h");
    EXPECT_EQ(maxFlow->text(), "2000");
    // By hand: 2000 l/h of water of 998.2 kg/m³ (0.9982 kg/l) are 1996.4 kg/h.
    const double density = number(Child<QLineEdit>(&page, CPageSubstance::IDC_DENSITY)->text());
    EXPECT_NEAR(density, 998.2, 0.05);
    EXPECT_NEAR(number(Child<QLabel>(&page, CPageSubstance::IDC_FLOW_NORM)->text()), 2000.0 * density / 1000.0, 1e-3);
    ClickCommand(RESULTS);
    EXPECT_EQ(Current().Flows[0].MaxFlow.Value, 2000.0);
    EXPECT_EQ(GetFixedText(Current().Flows[0].MaxFlow.UnitName), "l/h");
    EXPECT_TRUE(Dialog().PageResults().Grid()->horizontalHeaderItem(0)->text().endsWith("[l/h]"));

    // A gas in ft³/h, air taken over (the dialog lists the page's state only).
    ClickCommand(SUBSTANCE);
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("gasförmig"));
    PickInList(flowUnit, QString::fromUtf8("ft³/h"));
    TypeInto(maxFlow, "100");
    auto* volumeReference = Child<QComboBox>(&page, CPageSubstance::IDC_VOLUME_REFERENCE);
    PickInList(volumeReference, "betrieb");
    TakeOverSubstance(page, "Luft", "20", "1");
    EXPECT_EQ(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE)->currentData().toInt(), AGGREGATE_GAS);
    EXPECT_EQ(flowUnit->currentText(), QString::fromUtf8("ft³/h"));
    EXPECT_EQ(maxFlow->text(), "100");
    EXPECT_EQ(volumeReference->currentData().toInt(), 2) << "still 100 ft³/h at operating conditions";
    ClickCommand(ORDER);
    EXPECT_EQ(Current().Flows[0].MaxFlow.Value, 100.0);
    EXPECT_EQ(Current().Flows[0].MaxFlow.UnitIndex, 8);
    EXPECT_EQ(Current().Flows[0].VolumeReference, 2);
}

// The dialog is shared with the selection program; its texts are its own here too, in both
// languages.
TEST_F(PagesTest, TheSubstanceDialogShowsItsOwnTexts)
{
    CStringTable english;
    ASSERT_EQ(CStringModule::Load(QStringLiteral(OSR_BIN_DIR "/ostrel_en.lng"), english), 0);
    EXPECT_EQ(ForeignSubstanceDialogTexts(BuiltinStringTable(), english).join("\n").toStdString(), "");
}

// An update program installs a substance database by a rename while the program runs (Rankine
// offered, revision MDB 2026.9). The substance dialog opened meanwhile follows the file first;
// the medium page shown again lists the new file's units, keeps the medium as typed, and a
// unit chosen from the new list is stored with the new file's factor.
TEST_F(PagesTest, TheUnitListsFollowTheSubstanceDatabaseInstalledMeanwhile)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    auto* units = Child<QComboBox>(&page, CPageSubstance::IDC_TEMPERATURE_UNIT);
    const auto listed = [units] {
        QStringList texts;
        for (int index = 0; index < units->count(); ++index)
            texts << units->itemText(index);
        return texts;
    };
    const QStringList before = listed();
    ASSERT_TRUE(before.contains("K"));
    ASSERT_FALSE(before.contains("R"));
    PickInList(units, "K");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_TEMPERATURE), "300");

    ASSERT_EQ(InstallChangedCopy(ProgramFolder() + "Messstoffdatenbank.mdb",
                                 "UPDATE Key_MDB_Factor_UTemperature SET Ostrel = TRUE WHERE ID = 4; INSERT INTO "
                                 "MDB_REVISIONS (Revision, RevisionDate) VALUES ('MDB 2026.9', '2026-12-01');"),
              QString());
    WhenModal<CSubstanceDlg>([](CSubstanceDlg* dialog) { dialog->reject(); });
    QTest::mouseClick(Child<QPushButton>(&page, CPageSubstance::IDC_SELECT_BY_NAME), Qt::LeftButton);
    ProcessEvents();
    ClickCommand(REFERENCE);
    ClickCommand(SUBSTANCE);
    QStringList after = before;
    after.insert(before.indexOf("K") + 2, "R");
    EXPECT_EQ(listed(), after);
    EXPECT_EQ(units->currentText(), "K");
    EXPECT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_TEMPERATURE)->text(), "300,0");

    PickInList(units, "R");
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(Current().Media[0].Temperature.UnitIndex, 4);
    EXPECT_DOUBLE_EQ(Current().Media[0].Temperature.ConversionFactor, 0.5555556);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

// A wheel turned over the state list while the user types in another field changes nothing:
// the medium stays as typed, and so does the device chosen for it.
TEST_F(PagesTest, AWheelOverTheStateListWhileTypingKeepsTheMediumAndTheDevice)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    const std::pair<int, QString> typed[] = {
        {CPageSubstance::IDC_NAME, "Glykol"}, {CPageSubstance::IDC_TEMPERATURE, "40"},
        {CPageSubstance::IDC_PRESSURE, "2"},  {CPageSubstance::IDC_DENSITY, "1,11"},
        {CPageSubstance::IDC_VISCOSITY, "9"}, {CPageSubstance::IDC_MAX_FLOW, "800"},
    };
    for (const auto& [id, text] : typed)
        TypeInto(Child<QLineEdit>(&page, id), text);
    g_orderDocument.Device.ConeSize = 2;
    g_orderDocument.Device.DeviceDataId = 201;
    m_notifier.boxes.clear();

    auto* name = Child<QLineEdit>(&page, CPageSubstance::IDC_NAME);
    name->setFocus();
    auto* aggregate = Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE);
    for (int notches : {-1, 1, -1}) {
        TurnWheel(aggregate, notches);
        ProcessEvents();
    }
    EXPECT_EQ(aggregate->currentData().toInt(), AGGREGATE_LIQUID);
    EXPECT_TRUE(name->hasFocus());
    for (const auto& [id, text] : typed)
        EXPECT_EQ(Child<QLineEdit>(&page, id)->text(), text) << id;
    EXPECT_EQ(g_orderDocument.Device.ConeSize, 2);
    EXPECT_EQ(g_orderDocument.Device.DeviceDataId, 201);
    EXPECT_TRUE(m_notifier.boxes.empty());
    // Nor does a wheel give any list of the page the focus (Qt would before the turn arrives).
    for (const QComboBox* list : page.findChildren<QComboBox*>())
        EXPECT_NE(list->focusPolicy(), Qt::WheelFocus) << list->objectName().toStdString();
}

// A letter, a space or a wheel notch right after a page switch changes no choice: the focus
// waits for the page's data and never lands on a list, a box or a check box. Above all the
// reference page of a standard medium (a new order, the air sample, an order from the
// selection program) and the medium page reached from it keep their media and the device.
// Every page is reached at least once for each kind of order.
TEST_F(PagesTest, AKeyOrAWheelAfterAPageSwitchChangesNoChoice)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, "experte"));
    const QString newOrder;
    const QString air = QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrderAir.xml");
    const QString fromSelection = QStringLiteral(OSR_TEST_DATA_DIR "/SelectionOrderAir.xml");
    const struct
    {
        const QString& order;
        int left;
        int reached;
        // A letter that picks an entry of a list the focus might land on.
        char letter;
    } switches[] = {
        {newOrder, ORDER, REFERENCE, 'g'},
        {newOrder, REFERENCE, SUBSTANCE, 'g'},
        {newOrder, SUBSTANCE, DEVICE, 'f'},
        {newOrder, DEVICE, TRANSMITTER, 'h'},
        {newOrder, TRANSMITTER, ORDER, 'f'},
        {newOrder, RESULTS, CONVERSIONS, 'f'},
        {newOrder, CONVERSIONS, SCALE, 'f'},
        {newOrder, SCALE, SETTINGS, 'f'},
        {newOrder, SETTINGS, RESULTS, 'f'},
        {air, ORDER, REFERENCE, 'f'},
        {air, REFERENCE, SUBSTANCE, 'f'},
        {air, SUBSTANCE, REFERENCE, 'f'},
        {air, RESULTS, DEVICE, 'f'},
        {air, DEVICE, SCALE, 'f'},
        {air, SCALE, TRANSMITTER, 'h'},
        {air, TRANSMITTER, RESULTS, 'f'},
        {air, CONVERSIONS, SETTINGS, 'f'},
        {air, SETTINGS, CONVERSIONS, 'f'},
        {air, DEVICE, ORDER, 'f'},
        {fromSelection, ORDER, REFERENCE, 'f'},
        {fromSelection, REFERENCE, SUBSTANCE, 'f'},
        {fromSelection, SUBSTANCE, DEVICE, 'f'},
        {fromSelection, DEVICE, RESULTS, 'f'},
        {fromSelection, RESULTS, TRANSMITTER, 'h'},
        {fromSelection, TRANSMITTER, SCALE, 'f'},
        {fromSelection, SCALE, CONVERSIONS, 'f'},
        {fromSelection, CONVERSIONS, ORDER, 'f'},
        {fromSelection, ORDER, SETTINGS, 'f'},
    };
    const QString* loaded = nullptr;
    for (const auto& step : switches) {
        SCOPED_TRACE(QStringLiteral("%1: %2 -> %3")
                         .arg(step.order.isEmpty() ? QStringLiteral("new order") : QFileInfo(step.order).fileName())
                         .arg(step.left, 0, 16)
                         .arg(step.reached, 0, 16)
                         .toStdString());
        if (loaded != &step.order) {
            if (loaded)
                Restart();
            ASSERT_TRUE(StartMainWindow({}, QString::fromUtf8("Prüfer"), "experte"));
            if (!step.order.isEmpty()) {
                ASSERT_TRUE(App().LoadOrderFile(step.order));
            }
            loaded = &step.order;
        }
        for (int command : {step.left, step.reached}) {
            // The scale page asks how to start a conversion without scales.
            if (command == SCALE && Current().ScaleCount() == 0)
                WhenModal<CNewScaleChoiceDlg>([](CNewScaleChoiceDlg* dialog) { dialog->OnOK(); });
            ClickCommand(command);
        }
        // The window is active again after the scale page's question, as on a desktop.
        QApplication::setActiveWindow(&Dialog());
        CDialogPage* page = Dialog().GetVisiblePage();
        ASSERT_NE(page, nullptr);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == page || page->isAncestorOf(focus)) << focus->metaObject()->className();
        // What the page holds now, stored as leaving it would store it.
        Dialog().SendPageMessage(0);
        const COrderDocument before = g_orderDocument;
        const std::string choices = ChoicesShown(page).join('\n').toStdString();
        const size_t boxes = m_notifier.boxes.size();

        EXPECT_TRUE(TypeStrayKeysAtFocus(QLatin1Char(step.letter)));
        ProcessEvents();
        for (int notches : {-1, 1}) {
            TurnWheel(QApplication::focusWidget(), notches);
            ProcessEvents();
            EXPECT_EQ(ChoicesShown(page).join('\n').toStdString(), choices) << notches;
        }
        Dialog().SendPageMessage(0);
        EXPECT_EQ(OrderDifference(before, g_orderDocument, OrderStore::Memory), "");
        EXPECT_EQ(m_notifier.boxes.size(), boxes);
        // No protocol was chosen, so no HART port was set up.
        EXPECT_FALSE(QFileInfo::exists(QDir(ProgramFolder()).filePath("Hart.cfg")));
        if (&step.order == &air && step.reached == REFERENCE)
            SaveScreenshot("reference-page-after-a-key-and-a-wheel");
    }
}

// The device type list never shows one type while the order holds another: a letter typed
// in the list chooses the type it moves the highlight to, and showing the order's type on the
// way back chooses nothing.
TEST_F(PagesTest, ALetterInTheDeviceTypeListChoosesTheTypeItHighlights)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(DEVICE);
    CPageDevice& page = Dialog().PageDevice();
    auto* types = Child<QListWidget>(&page, CPageDevice::IDC_TYPES);
    ASSERT_GE(types->count(), 2);
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(0)).center());
    ProcessEvents();
    ASSERT_EQ(g_orderDocument.Device.DeviceTypeId, types->item(0)->data(Qt::UserRole).toInt());
    // The first letter of a later type that no earlier one starts with.
    int target = -1;
    for (int row = 1; row < types->count() && target < 0; ++row) {
        target = row;
        for (int before = 0; before < row; ++before)
            if (types->item(before)->text().at(0).toLower() == types->item(row)->text().at(0).toLower())
                target = -1;
    }
    ASSERT_GT(target, 0);
    QTest::keyClicks(types, types->item(target)->text().left(1));
    ProcessEvents();
    EXPECT_EQ(types->currentRow(), target);
    EXPECT_TRUE(types->item(target)->isSelected());
    EXPECT_EQ(g_orderDocument.Device.DeviceTypeId, types->item(target)->data(Qt::UserRole).toInt());

    ClickCommand(ORDER);
    ClickCommand(DEVICE);
    EXPECT_EQ(types->currentRow(), target);
    EXPECT_EQ(g_orderDocument.Device.DeviceTypeId, types->item(target)->data(Qt::UserRole).toInt());
}

// A new state starts from an empty medium, its compressibility factor too: a gas typed by
// hand after carbon dioxide is calculated with Z = 1, not with the carbon dioxide's factor.
TEST_F(PagesTest, AGasTypedAfterCarbonDioxideHasTheFactorOne)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    auto* aggregate = Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE);
    auto* factor = Child<QLineEdit>(&page, CPageSubstance::IDC_COMPRESSIBILITY);
    const auto number = [](const QString& text) { return QString(text).replace(',', '.').toDouble(); };
    PickInList(aggregate, QString::fromUtf8("gasförmig"));
    TakeOverSubstance(page, "Kohlendioxid", "20", "10");
    ASSERT_EQ(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME)->text(), "Kohlendioxid");
    ASSERT_LT(number(factor->text()), 0.99);

    PickInList(aggregate, QString::fromUtf8("flüssig"));
    PickInList(aggregate, QString::fromUtf8("gasförmig"));
    EXPECT_EQ(number(factor->text()), 1.0);
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_NAME), "Stickstoff");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_TEMPERATURE), "20");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_PRESSURE), "1");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_DENSITY), "1,25");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_VISCOSITY), "0,0176");
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_VOLUME_REFERENCE), "betrieb");
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "100");
    // By hand: 1.25 kg/m³ at normal conditions are at 20 °C and 1 bar gauge, with Z = 1,
    // 1.25 × 2.013 / 1.013 × 273 / 293 = 2.31441 kg/m³, so 100 m³/h weigh 231.441 kg/h.
    EXPECT_NEAR(number(Child<QLabel>(&page, CPageSubstance::IDC_FLOW_NORM)->text()), 231.441, 1e-3);
    ClickCommand(CONVERSIONS);
    EXPECT_EQ(Current().Media[0].CompressibilityFactor, 1.0);
    EXPECT_NEAR(Current().Flows[0].MaxFlow.NormValue, 231.441, 1e-3);
}

// After the reference page of a standard medium (chosen there, or the air sample's) the medium
// page takes what is typed at once in its first field: the maximum flow the standard reference
// focused while it was hidden stays as it was, and Down then Up leave its unit.
TEST_F(PagesTest, LettersTypedAfterTheReferencePageLandInTheFirstField)
{
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "standard reference chosen" : "air sample");
        if (!chosen)
            Restart();
        ASSERT_TRUE(StartMainWindow());
        CPageSubstance& page = Dialog().PageSubstance();
        auto* aggregate = Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE);
        if (chosen) {
            ClickCommand(SUBSTANCE);
            PickInList(aggregate, QString::fromUtf8("gasförmig"));
            TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "300");
            ClickCommand(REFERENCE);
            PickInList(aggregate, QString::fromUtf8("gasförmig (Standard)"));
        } else {
            ASSERT_TRUE(App().LoadOrderFile(QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrderAir.xml")));
            ClickCommand(REFERENCE);
        }
        ClickCommand(SUBSTANCE);
        QApplication::setActiveWindow(&Dialog());
        auto* name = Child<QLineEdit>(&page, CPageSubstance::IDC_NAME);
        auto* flow = Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW);
        auto* flowUnit = Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT);
        const QString flowShown = flow->text();
        const QString unitShown = flowUnit->currentText();
        const double stored = Current().Flows[0].MaxFlow.Value;
        name->clear();
        QTest::keyClicks(QApplication::focusWidget(), "CO2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        ProcessEvents();
        EXPECT_EQ(name->text(), "CO2");
        EXPECT_EQ(flow->text(), flowShown);
        EXPECT_EQ(flowUnit->currentText(), unitShown);
        ClickCommand(ORDER);
        EXPECT_EQ(Current().Flows[0].MaxFlow.Value, stored);
        EXPECT_EQ(GetFixedText(Current().Media[0].Name), "CO2");
    }
}

TEST_F(PagesTest, TheDownArrowMovesOnWithoutChangingAClosedList)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SUBSTANCE);
    CPageSubstance& page = Dialog().PageSubstance();
    auto* aggregate = Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE);
    aggregate->setFocus();
    const int selected = aggregate->currentIndex();
    QTest::keyClick(aggregate, Qt::Key_Down);
    EXPECT_EQ(aggregate->currentIndex(), selected);
    EXPECT_FALSE(aggregate->hasFocus());
}

TEST_F(PagesTest, PicturesOfThePagesInGermanAndEnglish)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, "experte"));
    const struct
    {
        int commandId;
        const char* name;
    } pages[] = {{CONVERSIONS, "conversions"},
                 {SUBSTANCE, "medium"},
                 {DEVICE, "device"},
                 {0x3F06, "results"},
                 {0x3F09, "settings"}};
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        WriteConfig(QString::fromLatin1(language));
        ASSERT_TRUE(StartMainWindow({}, QString::fromUtf8("Prüfer"), "experte"));
        Dialog().resize(1100, 760);
        ASSERT_TRUE(App().LoadOrderFile(QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")));
        ProcessEvents();
        for (const auto& page : pages) {
            ClickCommand(page.commandId);
            SaveScreenshot(QStringLiteral("ostrel-%1-page-%2").arg(QLatin1String(page.name), QLatin1String(language)));
        }
        Restart();
    }
}
