// The HART-bound controls as a person sees and uses them: typing, picking, reading, the
// state colours and the tooltip that explains a state.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "HartCheckButton.h"
#include "HartComboBox.h"
#include "HartCommand.h"
#include "HartEdit.h"
#include "HtmlToolTipWnd.h"
#include "N6App.h"

namespace {

// Empties the edit with Ctrl+A and Delete, then sends the text as separate key presses. The
// control therefore sees user typing rather than a setText call, and text already in the edit is
// replaced instead of appended to.
void Type(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

// Each item carries its code as user data. Duplicate codes are allowed on purpose, because the
// combo test needs two items with the same code.
void FillCodes(QComboBox& combo, std::initializer_list<std::pair<const char*, int>> items)
{
    combo.clear();
    for (const auto& [text, code] : items)
        combo.addItem(QString::fromUtf8(text), code);
}

// Renders the widget off screen with grab() and returns one pixel from its middle row, x pixels
// from the left. For example, a widget 24 pixels high with the default x is sampled at (6, 12).
QColor CentreColor(QWidget& widget, int x = 6)
{
    return widget.grab().toImage().pixelColor(x, widget.height() / 2);
}

// Creates the artifact folder if needed and returns "<OSR_ARTIFACT_DIR>/<name>.png". The macro
// must be a string literal, because it is joined to "/" at compile time.
QString ArtifactPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    return QStringLiteral(OSR_ARTIFACT_DIR "/") + name + QStringLiteral(".png");
}

TEST(HartControlTest, TypingTheOldValueBackClearsTheChange)
{
    CHartEdit edit;
    edit.show();
    edit.SetReadValue(QStringLiteral("4.5"));
    EXPECT_EQ(edit.GetState(), HART_STATE_NORMAL);

    Type(edit, QStringLiteral("5.5"));
    EXPECT_EQ(edit.GetState(), HART_STATE_CHANGED);
    EXPECT_TRUE(edit.GetStateText().contains(QStringLiteral("<b>4.5</b>")));
    EXPECT_TRUE(edit.GetStateText().contains(QStringLiteral("<b>5.5</b>")));
    // The state already followed the keystrokes, so this call only confirms that the edit counts
    // as changed.
    EXPECT_TRUE(edit.IsChanged(FALSE));

    Type(edit, QStringLiteral("4.5"));
    EXPECT_EQ(edit.GetState(), HART_STATE_NORMAL);
    // Typing the read text back gives an empty state text, and an empty state text means no
    // tooltip is shown.
    EXPECT_TRUE(edit.GetStateText().isEmpty());

    // A read of the value the edit already shows after a change brings it back to normal.
    Type(edit, QStringLiteral("7"));
    edit.SetReadValue(QStringLiteral("7"));
    EXPECT_EQ(edit.GetState(), HART_STATE_NORMAL);
}

// Number types compare parsed values: "+12" and "12e0" equal a read 12, and "NaN" equals "NaN"
// even though NaN never equals itself numerically. Text that does not parse, such as "zwei",
// counts as changed. Packed ASCII, date and untyped fields compare the exact text, so "0012"
// differs from "12".
TEST(HartControlTest, ANumberFieldComparesValuesATextFieldTexts)
{
    const struct
    {
        std::uint8_t type;
        const char* read;
        const char* typed;
        bool changed;
    } cases[] = {
        {HART_TYPE_IEEE754, "12", "+12", false}, {HART_TYPE_IEEE754, "12", "12e0", false},
        {HART_TYPE_IEEE754, "12", "13", true},   {HART_TYPE_IEEE754, "NaN", "NaN", false},
        {HART_TYPE_IEEE754, "12", "zwei", true}, {HART_TYPE_INT8, "7", "007", false},
        {HART_TYPE_INT24, "7", "8", true},       {HART_TYPE_PACKED_ASCII, "12", "0012", true},
        {HART_TYPE_NONE, "12", "+12", true},     {HART_TYPE_DATE, "01.02.2003", "1.2.2003", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " / " + c.typed);
        CHartEdit edit;
        // The type is set before the read, so the read value is interpreted with it.
        edit.valueType = c.type;
        edit.SetReadValue(QString::fromUtf8(c.read));
        Type(edit, QString::fromUtf8(c.typed));
        // IsChanged returns a Windows-style BOOL, so the result is turned into a bool before it is
        // compared.
        EXPECT_EQ(edit.IsChanged(FALSE) != FALSE, c.changed);
        EXPECT_EQ(edit.GetState(), c.changed ? HART_STATE_CHANGED : HART_STATE_NORMAL);
    }
}

TEST(HartControlTest, APasswordEditNamesNoValueInItsTooltip)
{
    CHartEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.show();
    Type(edit, QStringLiteral("S3CR"));
    EXPECT_EQ(edit.GetState(), HART_STATE_CHANGED);
    EXPECT_FALSE(edit.GetStateText().contains(QStringLiteral("S3CR")));
    // In password mode the state text shows asterisks where the typed value would be.
    EXPECT_TRUE(edit.GetStateText().contains(QStringLiteral("****")));
}

TEST(HartControlTest, AComboBoxTakesCodesAndKeepsAnUnknownCodeUnchanged)
{
    CHartComboBox combo;
    // "m³/h" and "l/h" share code 19. fromUtf8 keeps the "³" intact.
    FillCodes(combo, {{"m³/h", 19}, {"l/min", 17}, {"l/h", 19}});
    combo.show();
    // Filling chooses nothing for the user.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(combo.IsChanged(FALSE));

    // Two items with the same code: the first is selected.
    combo.SetReadValue(QStringLiteral("19"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // GetCurrentText returns the selected item's code as text, not its label.
    EXPECT_EQ(combo.GetCurrentText(), QStringLiteral("19"));
    EXPECT_EQ(combo.GetState(), HART_STATE_NORMAL);

    // A code no item carries: no selection, the read value stands and counts as unchanged.
    combo.SetReadValue(QStringLiteral("77"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.GetCurrentText(), QStringLiteral("77"));
    EXPECT_EQ(combo.GetState(), HART_STATE_NORMAL);
    EXPECT_FALSE(combo.IsChanged(TRUE));
    // With no matching item, the read code is shown as placeholder text, so the value stays
    // visible even though the index is -1.
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("77"));

    // Picking an item changes it as usual.
    combo.setFocus();
    // From index -1, Key_Down selects the first item, whose code is 19.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.GetCurrentText(), QStringLiteral("19"));
    EXPECT_EQ(combo.GetState(), HART_STATE_CHANGED);
    // The state text names 77, the read value, as the value before the change.
    EXPECT_TRUE(combo.GetStateText().contains(QStringLiteral("<b>77</b>")));
}

TEST(HartControlTest, ABoxWithoutANumberReadChoosesNothing)
{
    CHartComboBox combo;
    FillCodes(combo, {{"Volumendurchfluss", 0}, {"Massedurchfluss", 1}});
    combo.SetReadValue(QStringLiteral("1"));
    // Starting from a real selection shows that the reads below actually clear the selection. It
    // also shows that "" and "?" are not taken as code 0, even though "" would convert to 0 as a
    // number.
    ASSERT_EQ(combo.currentIndex(), 1);
    // Nothing read, and a field that could not be read: not the entry of code 0.
    for (const char* text : {"", "?"}) {
        SCOPED_TRACE(text);
        combo.SetReadValue(QLatin1String(text));
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(combo.GetCurrentText(), QLatin1String(text));
        EXPECT_EQ(combo.GetState(), HART_STATE_NORMAL);
    }
    combo.SetReadValue(QStringLiteral("0"));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(HartControlTest, ACheckBoxStaysChangedAfterAReadUntilItIsEvaluated)
{
    CHartCheckButton check(QStringLiteral("Lernphase"), nullptr);
    // Checked maps to "on" and unchecked to "off". These texts are what SetReadValue and
    // GetCurrentText use.
    check.SetValueTexts(QStringLiteral("on"), QStringLiteral("off"));
    check.show();
    check.SetReadValue(QStringLiteral("off"));
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(8, check.height() / 2));
    EXPECT_EQ(check.GetCurrentText(), QStringLiteral("on"));
    // Clicking is not evaluated; the page's write preparation does it.
    EXPECT_EQ(check.GetState(), HART_STATE_NORMAL);
    // Calling IsChanged with TRUE evaluates the control and moves its state to changed.
    EXPECT_TRUE(check.IsChanged(TRUE));
    EXPECT_EQ(check.GetState(), HART_STATE_CHANGED);

    check.SetReadValue(QStringLiteral("on"));
    // A read that matches the shown value does not reset the state. Only the next evaluation does.
    EXPECT_EQ(check.GetState(), HART_STATE_CHANGED);
    EXPECT_FALSE(check.IsChanged(TRUE));
    EXPECT_EQ(check.GetState(), HART_STATE_NORMAL);
    // "On" matches neither value text exactly, and the button ends up unchecked, which reads back
    // as "off".
    check.SetCurrentText(QStringLiteral("On"));
    EXPECT_EQ(check.GetCurrentText(), QStringLiteral("off")); // exact compare
}

// One row per control kind, one column per state, editable and read-only; kept as a picture.
TEST(HartControlTest, TheSixStateColours)
{
    QWidget window;
    auto* grid = new QGridLayout(&window);
    std::vector<CHartControl*> controls;
    const QString states[] = {QStringLiteral("normal"), QStringLiteral("geändert"), QStringLiteral("Fehler")};
    // Header row: column % 3 picks the state name, and columns 3 to 5 get the read-only suffix.
    for (int column = 0; column < 6; ++column)
        grid->addWidget(new QLabel(states[column % 3] + (column < 3 ? QString() : QStringLiteral(" (gesperrt)"))), 0,
                        column + 1);
    struct Row
    {
        const char* name;
        // Returns the CHartControl side of the new control and hands back its QWidget side through
        // the reference. The same object is then styled through one and placed in the grid through
        // the other.
        std::function<CHartControl*(QWidget*&)> make;
    };
    const Row rows[] = {
        {"CHartEdit",
         [](QWidget*& widget) {
             auto* c = new CHartEdit;
             c->setText(QStringLiteral("12,5"));
             widget = c;
             return static_cast<CHartControl*>(c);
         }},
        {"CHartComboBox",
         [](QWidget*& widget) {
             auto* c = new CHartComboBox;
             c->addItem(QStringLiteral("l/h"), 17);
             c->setCurrentIndex(0);
             widget = c;
             return static_cast<CHartControl*>(c);
         }},
        {"CHartCheckButton",
         [](QWidget*& widget) {
             auto* c = new CHartCheckButton(QStringLiteral("aktiv"), nullptr);
             widget = c;
             return static_cast<CHartControl*>(c);
         }},
    };
    std::vector<std::pair<QWidget*, std::pair<int, bool>>> cells;
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[r].name)), r + 1, 0);
        for (int column = 0; column < 6; ++column) {
            QWidget* widget = nullptr;
            CHartControl* control = rows[r].make(widget);
            // Columns map to states 1 to 3, repeated. For example, column 4 gives state 2,
            // read-only.
            const int state = column % 3 + 1;
            const bool editable = column < 3;
            control->SetEditable(editable);
            control->SetState(state, QString());
            // addWidget reparents the widget to the window, so every cell is deleted with the
            // window.
            grid->addWidget(widget, r + 1, column + 1);
            cells.push_back({widget, {state, editable}});
        }
    }
    window.show();
    // Lets layout and painting run before grab() so that the picture shows the final geometry.
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(ArtifactPath(QStringLiteral("n6-hart-controls"))));

    for (const auto& [widget, key] : cells) {
        const QColor expected = CHartControl::StateColor(key.first, key.second);
        SCOPED_TRACE(widget->metaObject()->className());
        SCOPED_TRACE(key.first);
        // Both palette roles carry the state colour: Base for the edit's field and Window for the
        // other controls.
        EXPECT_EQ(widget->palette().color(QPalette::Base), expected);
        EXPECT_EQ(widget->palette().color(QPalette::Window), expected);
        if (qobject_cast<CHartEdit*>(widget)) {
            // Sampled 4 pixels from the right edge, away from the "12,5" text on the left.
            EXPECT_EQ(CentreColor(*widget, widget->width() - 4), expected);
        }
    }
    // Each read-only colour is the editable one with 100 taken off every channel. For example,
    // changed (255, 255, 200) becomes (155, 155, 100).
    EXPECT_EQ(CHartControl::StateColor(HART_STATE_CHANGED, true), QColor(255, 255, 200));
    EXPECT_EQ(CHartControl::StateColor(HART_STATE_CHANGED, false), QColor(155, 155, 100));
    EXPECT_EQ(CHartControl::StateColor(HART_STATE_ERROR, true), QColor(255, 200, 200));
    EXPECT_EQ(CHartControl::StateColor(HART_STATE_ERROR, false), QColor(155, 100, 100));
    // State 4 is outside the known states and gives an invalid QColor.
    EXPECT_FALSE(CHartControl::StateColor(4, true).isValid());
}

TEST(HartControlTest, TheStateTooltipShowsAfterHalfASecondOfHovering)
{
    QWidget window;
    window.resize(300, 100);
    auto* edit = new CHartEdit(&window);
    edit->setGeometry(10, 10, 200, 24);
    CHtmlToolTipWnd tip;
    // The tooltip window needs its parent created before an edit is attached to it.
    tip.Create(&window);
    edit->SetToolTip(&tip);
    window.show();
    // Mouse tracking is required so that a move with no button pressed reaches the edit and can
    // start the hover delay.
    EXPECT_TRUE(edit->hasMouseTracking());

    edit->SetReadValue(QStringLiteral("1"));
    Type(*edit, QStringLiteral("2"));
    QElapsedTimer resting;
    resting.start();
    QTest::mouseMove(edit, QPoint(20, 12));
    EXPECT_FALSE(tip.Window()->isVisible());
    // The 30-second limit only allows for slow machines. The lower bound on the delay is checked
    // next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip.Window()->isVisible(); }, 30000));
    // Timers may fire a little early.
    EXPECT_GE(resting.elapsed(), 450);
    EXPECT_EQ(tip.Text(), edit->GetStateText());
    // The tip is anchored at the hover point, mapped to global screen coordinates.
    EXPECT_EQ(tip.Anchor(), edit->mapToGlobal(QPoint(20, 12)));

    QEvent leave(QEvent::Leave);
    // A Leave event hides the tip at once, with no delay.
    QApplication::sendEvent(edit, &leave);
    EXPECT_FALSE(tip.Window()->isVisible());

    // Normal state: no text, no tip.
    Type(*edit, QStringLiteral("1"));
    QTest::mouseMove(edit, QPoint(30, 12));
    // 800 ms is longer than the half-second delay, so a tip that was going to appear would be
    // visible by now.
    QTest::qWait(800);
    EXPECT_FALSE(tip.Window()->isVisible());
}

} // namespace
