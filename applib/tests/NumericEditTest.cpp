/*
 * Drives CNumericEdit and the grid's cell editors with synthesized key presses and checks which
 * characters get through. The rules tested are one leading sign in integer mode, one separator of
 * the language in decimal mode, a maximum length, and a set of allowed characters. The grid tests
 * check that an editor opened on a cell carries that cell's restrictions and that a read-only cell
 * opens none. They also check that combo cells are edited by typed text or by a chosen option, and
 * close once committed.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "GridCellCombo.h"
#include "GridCellEdit.h"
#include "GridCtrl.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"

namespace {

// A visible, focused numeric edit made while a language is current.
struct EditFixture
{
    explicit EditFixture(const char* language = "de")
    {
        SetDisplayLanguage(language);
        edit = std::make_unique<CNumericEdit>();
        // The language goes back to "de" once the edit exists, yet the english test still sees a
        // point: the edit keeps the separator of the language current when it was made.
        SetDisplayLanguage("de");
        edit->SetBeep(false);
        edit->show();
        QApplication::setActiveWindow(edit.get());
        edit->setFocus();
    }
    void Type(const QString& text) { QTest::keyClicks(edit.get(), text); }
    std::unique_ptr<CNumericEdit> edit;
};

} // namespace

TEST(NumericEdit, IntegerModeTakesOneLeadingSign)
{
    EditFixture fixture;
    QSignalSpy rejected(fixture.edit.get(), &CNumericEdit::CharRejected);
    fixture.edit->SetIntegerMode(true);
    fixture.Type("-12");
    EXPECT_EQ(fixture.edit->text(), "-12");
    // A second sign, a sign after the first digit, a letter.
    fixture.Type("-a");
    fixture.edit->setCursorPosition(1);
    fixture.Type("+");
    EXPECT_EQ(fixture.edit->text(), "-12");
    // The spy counts CharRejected: '-', 'a' and '+' make 3, and the text is unchanged.
    EXPECT_EQ(rejected.count(), 3);

    // The selection starts at 0 and holds the old sign: the new sign replaces it.
    fixture.edit->selectAll();
    fixture.Type("+");
    EXPECT_EQ(fixture.edit->text(), "+");

    // A character beyond the 16-bit range is one key press too.
    QTest::sendKeyEvent(QTest::Click, fixture.edit.get(), Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"),
                        Qt::NoModifier);
    EXPECT_EQ(fixture.edit->text(), "+");

    // With integer mode off and no other mode set, nothing is filtered: "x,y" goes in whole.
    fixture.edit->SetIntegerMode(false);
    fixture.Type("x,y");
    EXPECT_EQ(fixture.edit->text(), "+x,y");
}

TEST(NumericEdit, DecimalModeWritesTheSeparatorOfTheLanguage)
{
    EditFixture german("de");
    german.edit->SetDecimalMode(true, true);
    EXPECT_EQ(german.edit->GetDecimalSeparator(), ',');
    german.Type("1.5");
    EXPECT_EQ(german.edit->text(), "1,5");
    // The text already holds a separator, so both ',' and '.' are refused.
    german.Type(",.");
    EXPECT_EQ(german.edit->text(), "1,5");
    // With the separator selected, a new one replaces it.
    german.edit->setSelection(1, 1);
    german.Type(".");
    EXPECT_EQ(german.edit->text(), "1,5");
    // Selecting ",5" frees the separator, so ".7" is taken as ",7" and the text becomes "1,7".
    german.edit->setSelection(1, 2);
    german.Type(".7");
    EXPECT_EQ(german.edit->text(), "1,7");

    EditFixture english("en");
    english.edit->SetDecimalMode(true, false);
    // In english the ',' is refused and the '.' taken, so "2,5.25" leaves "25.25".
    english.Type("2,5.25");
    EXPECT_EQ(english.edit->text(), "25.25");
}

TEST(NumericEdit, MaximumLengthAndAllowedCharacters)
{
    EditFixture fixture;
    fixture.edit->SetIntegerMode(true);
    fixture.edit->SetMaxLength(4);
    fixture.Type("12345");
    EXPECT_EQ(fixture.edit->text(), "1234");
    // The selected "23" counts as freed: "9" replaces it, giving "194", three of four characters.
    fixture.edit->setSelection(1, 2);
    fixture.Type("9");
    EXPECT_EQ(fixture.edit->text(), "194");
    fixture.edit->end(false);
    fixture.Type("5");
    EXPECT_EQ(fixture.edit->text(), "1945");
    QTest::keyClick(fixture.edit.get(), Qt::Key_Backspace);
    QTest::keyClick(fixture.edit.get(), Qt::Key_Backspace);
    EXPECT_EQ(fixture.edit->text(), "19");

    fixture.edit->SetMaxLength(0);
    // Integer mode is still on, yet with an allowed set only 'a' and 'b' get through. Uppercase
    // letters and the sign are dropped.
    fixture.edit->SetAllowedChars("ab");
    fixture.edit->clear();
    fixture.Type("abcAB-");
    EXPECT_EQ(fixture.edit->text(), "ab");

    // Pasted text is not filtered.
    QGuiApplication::clipboard()->setText("xyz");
    fixture.edit->paste();
    EXPECT_EQ(fixture.edit->text(), "abxyz");
}

TEST(GridCtrl, CellEditorKeepsTheCellsRestrictions)
{
    SetDisplayLanguage("de");
    CGridCtrl grid(3, 2);
    grid.resize(300, 200);
    grid.GetCell(0, 0)->SetDecimalMode(true);
    grid.GetCell(0, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid.GetCell(1, 0)->SetIntegerMode(true);
    grid.GetCell(2, 0)->SetMaxLength(3);
    grid.SetItemText(2, 1, "fixed");
    grid.SetReadOnly(2, 1, true);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();

    // Types keys into a cell and returns what the editor showed before Return committed it, or
    // "<no editor>" when the first key opened none.
    auto typeInto = [&](int row, int column, const QString& keys) {
        grid.setCurrentCell(row, column);
        QTest::keyClicks(&grid, keys.left(1));
        // The first key opened the editor (and went through its filter); the rest go to it.
        auto* editor = grid.findChild<CGridCellEdit*>();
        if (!editor)
            return QString("<no editor>");
        QTest::keyClicks(editor, keys.mid(1));
        const QString shown = editor->text();
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid ends the edit from its queue.
        QCoreApplication::processEvents();
        // Deferred deletions are sent explicitly so an editor ended by the grid is gone before the
        // next findChild looks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    };

    // A letter opens the editor but is rejected.
    EXPECT_EQ(typeInto(0, 0, "x1.5"), "1,5");
    EXPECT_EQ(grid.GetItemText(0, 0), "1,5");
    // The first '-' is taken, 'a' is refused, and the trailing '-' after a digit is refused,
    // leaving "-7".
    EXPECT_EQ(typeInto(1, 0, "-a7-"), "-7");
    EXPECT_EQ(grid.GetItemText(1, 0), "-7");
    // The cell's limit of 3 reaches the editor: the 'd' is dropped.
    EXPECT_EQ(typeInto(2, 0, "abcd"), "abc");
    EXPECT_EQ(grid.GetItemText(2, 0), "abc");
    // A read-only cell opens no editor, and its text stays.
    EXPECT_EQ(typeInto(2, 1, "zz"), "<no editor>");
    EXPECT_EQ(grid.GetItemText(2, 1), "fixed");

    // Escape ends the edit and keeps the text the edit started with.
    grid.setCurrentCell(1, 0);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = grid.findChild<CGridCellEdit*>();
    ASSERT_NE(editor, nullptr);
    // F2 opens the editor without typing a character, and the editor still reports numeric mode
    // for the integer cell.
    EXPECT_TRUE(editor->IsNumericMode());
    QTest::keyClicks(editor, "9");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(1, 0), "-7");
}

// A cell whose list takes typed text keeps what is typed: the list completes nothing.
TEST(GridCtrl, AComboCellKeepsTheTextTyped)
{
    CGridCtrl grid(1, 1);
    grid.resize(300, 200);
    auto* cell = grid.SetCellType<CGridCellCombo>(0, 0);
    ASSERT_NE(cell, nullptr);
    cell->SetOptions({"4,0", "5,6", "8,8", "10,4"});
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    // Each round reopens the editor and replaces its text. "8", "1" and "10" are prefixes of
    // options yet stay as typed, and Return commits the text and closes the combo.
    for (const char* typed : {"8", "5", "1", "10", "10,"}) {
        SCOPED_TRACE(typed);
        grid.setCurrentCell(0, 0);
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(grid.indexWidget(grid.currentIndex()));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEditable());
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        EXPECT_EQ(combo->currentText(), typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetItemText(0, 0), typed);
        EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr);
    }
}

TEST(GridCtrl, ComboCellIsEditedByChoosingAnOption)
{
    CGridCtrl grid(2, 2);
    grid.resize(300, 200);
    grid.SetItemText(0, 1, "zwei");
    grid.GetCell(0, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* cell = grid.SetCellType<CGridCellCombo>(0, 1);
    ASSERT_NE(cell, nullptr);
    // A row outside the 2 by 2 grid yields nullptr.
    EXPECT_EQ(grid.SetCellType<CGridCellCombo>(2, 0), nullptr);
    EXPECT_EQ(cell->text(), "zwei") << "text and format stay";
    EXPECT_EQ(Qt::Alignment(cell->textAlignment()) & Qt::AlignRight, Qt::AlignRight);
    cell->SetOptions({"eins", "zwei", "drei"});
    // DropDownList gives a combo that cannot be typed into; its list opens on the cell's text
    // "zwei".
    cell->SetStyle(CGridCellCombo::Style::DropDownList);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();

    grid.setCurrentCell(0, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "zwei");
    combo->setCurrentIndex(2);
    // The index is set and activated is emitted by hand, as a user's choice would do.
    Q_EMIT combo->activated(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(0, 1), "drei");
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr) << "the choice ended the edit";

    // A plain cell keeps the numeric editor.
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_NE(qobject_cast<CGridCellEdit*>(grid.indexWidget(grid.currentIndex())), nullptr);
    grid.EndEditing();
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr);
}
