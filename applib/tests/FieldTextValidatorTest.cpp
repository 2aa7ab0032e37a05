#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

#include "FieldTextEdit.h"
#include "FieldTextValidator.h"
#include "GridCtrl.h"
#include "Notifier.h"
#include "RecordingNotifier.h"
#include "WidgetInput.h"

namespace {

const QString kReason = QString::fromUtf8("\"%1\" kann nur Zeichen des Zeichensatzes Windows-1252 (Westeuropa) "
                                          "aufnehmen.\nDas Zeichen, das gerade eingegeben wurde, gehört nicht dazu.");

QStringList Characters(const QString& text)
{
    QStringList characters;
    for (const char32_t character : text.toUcs4())
        characters << QString::fromUcs4(&character, 1);
    return characters;
}

// One kind of text field, as a person finds it on a page: shown and focused.
struct Field
{
    const char* kind;
    // Makes the field named "Tag Nr." in window and returns the widget that takes the keys.
    std::function<QWidget*(QWidget* window)> make;
    std::function<QString()> text;
};

class FieldTextTest : public ::testing::Test
{
protected:
    void SetUp() override { HideTipAtOnce(); }
    // The window shown, the field in it focused.
    QWidget* Show(const Field& field)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(300, 200);
        QWidget* keys = field.make(m_window.get());
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        keys->setFocus();
        return keys;
    }
    std::vector<Field> Fields()
    {
        const auto named = [] { return QStringLiteral("Tag Nr."); };
        return {
            {"single-line edit",
             [this, named](QWidget* window) {
                 m_line = new QLineEdit(window);
                 SetFieldText(m_line, named, 15);
                 return m_line;
             },
             [this] { return m_line->text(); }},
            {"multi-line edit",
             [this, named](QWidget* window) {
                 m_multi = new CFieldTextEdit(window);
                 m_multi->SetField(named, 15);
                 return m_multi;
             },
             [this] { return m_multi->toPlainText(); }},
            {"grid cell",
             [this](QWidget* window) {
                 m_grid = new CGridCtrl(2, 2, window);
                 m_grid->resize(300, 200);
                 m_grid->SetColumnTitles({QStringLiteral("Tag Nr."), QStringLiteral("Flags")});
                 m_grid->setCurrentCell(0, 0);
                 return m_grid;
             },
             [this] { return m_grid->GetItemText(0, 0); }},
        };
    }
    // Where the keys go now: a grid's cell editor once it is open.
    QWidget* Keys(QWidget* field)
    {
        if (field != m_grid)
            return field;
        if (!m_grid->indexWidget(m_grid->currentIndex()))
            QTest::keyClick(m_grid, Qt::Key_F2);
        return m_grid->indexWidget(m_grid->currentIndex());
    }
    void EndEditing(QWidget* field)
    {
        if (field == m_grid)
            m_grid->EndEditing();
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_line = nullptr;
    CFieldTextEdit* m_multi = nullptr;
    CGridCtrl* m_grid = nullptr;
};

} // namespace

// A character outside Windows-1252 would reach the file, the database, the print and the mail
// as "?": it is refused as it is typed or pasted, with a tip naming the field, and no box
// opens; the rest of the typing goes on.
TEST_F(FieldTextTest, ACharacterTheFieldCannotHoldIsRefusedWhereItIsTypedOrPasted)
{
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    const struct
    {
        QString sample;
        QString typedKeeps;
    } samples[] = {
        {QString::fromUtf8("Δp"), QStringLiteral("p")},
        {QString::fromUtf8("H₂O"), QStringLiteral("HO")},
        {QString::fromUtf8("Ω"), QString()},
        {QString::fromUtf8("😀"), QString()},
    };
    for (const Field& field : Fields()) {
        for (const auto& s : samples) {
            SCOPED_TRACE(std::string(field.kind) + " " + s.sample.toStdString());
            QWidget* shown = Show(field);
            TypeCharacter(Keys(shown), QStringLiteral("a"));
            for (const QString& character : Characters(s.sample)) {
                const bool refused = !s.typedKeeps.contains(character);
                EXPECT_EQ(TypeCharacter(Keys(shown), character),
                          refused ? kReason.arg(QStringLiteral("Tag Nr.")) : QString())
                    << character.toStdString();
            }
            EXPECT_EQ(PasteText(Keys(shown), s.sample), kReason.arg(QStringLiteral("Tag Nr.")));
            TypeCharacter(Keys(shown), QStringLiteral("b"));
            EndEditing(shown);
            EXPECT_EQ(field.text(), "a" + s.typedKeeps + "b");
            EXPECT_TRUE(notifier.boxes.empty());
        }
    }
}

// A "u" followed by a combining diaeresis is the "ü" the file holds, typed or pasted.
TEST_F(FieldTextTest, ADecomposedCharacterIsTakenComposed)
{
    for (const Field& field : Fields()) {
        SCOPED_TRACE(field.kind);
        QWidget* shown = Show(field);
        TypeCharacter(Keys(shown), QStringLiteral("u"));
        TypeCharacter(Keys(shown), QString(QChar(0x0308)));
        PasteText(Keys(shown), QString::fromUtf8("Mu\u0308ller"));
        EndEditing(shown);
        EXPECT_EQ(field.text(), QString::fromUtf8("üMüller"));
    }
}

// A text dragged from another window and dropped onto a field goes the way a paste goes:
// refused when the field cannot hold a character of it, taken composed otherwise.
TEST_F(FieldTextTest, ADroppedTextPassesTheGateAsAPasteDoes)
{
    const std::vector<Field> fields = Fields();
    for (const Field& field : {fields[0], fields[1]}) {
        SCOPED_TRACE(field.kind);
        Show(field);
        const bool multiLine = std::string(field.kind) == "multi-line edit";
        QWidget* target = multiLine ? m_multi->viewport() : static_cast<QWidget*>(m_line);
        const auto drop = [target](const QString& text) {
            QMimeData data;
            data.setText(text);
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
        };
        drop(QString::fromUtf8("H₂O Ω"));
        EXPECT_EQ(field.text(), QString());
        drop(QString::fromUtf8("Mu\u0308ller"));
        EXPECT_EQ(field.text(), QString::fromUtf8("Müller"));
    }
}

// A field takes no more characters than it keeps, typed or pasted: what would be cut later
// never shows.
TEST_F(FieldTextTest, AFieldTakesNoMoreThanItKeeps)
{
    const std::vector<Field> fields = Fields();
    for (const Field& field : {fields[0], fields[1]}) {
        SCOPED_TRACE(field.kind);
        QWidget* shown = Show(field);
        QTest::keyClicks(shown, QStringLiteral("Normliter pro Stunde"));
        EXPECT_EQ(field.text(), QStringLiteral("Normliter pro S"));
        QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shown, Qt::Key_Delete);
        PasteText(shown, QStringLiteral("1234567890"));
        PasteText(shown, QStringLiteral("abcdefgh"));
        EXPECT_EQ(field.text(), QStringLiteral("1234567890abcde"));
    }

    // Counted as the field stores it: a unit name gets its prefix "* ".
    Field unit = fields[0];
    QWidget* shown = Show(unit);
    FieldTextOf(m_line)->SetMaxLength(15, [](const QString& text) { return "* " + text; });
    m_line->setMaxLength(32767);
    QTest::keyClicks(shown, QStringLiteral("Normliter pro Stunde"));
    EXPECT_EQ(m_line->text(), QStringLiteral("Normliter pro"));
}

// A text chosen in a file dialog is no key press: a box names the field, which keeps its text.
TEST_F(FieldTextTest, AChosenTextTheFieldCannotHoldIsRefusedWithABox)
{
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    QLineEdit edit(QStringLiteral("/opt/ostrel"));
    SetFieldText(&edit, [] { return QStringLiteral("Speicherort"); });
    EXPECT_FALSE(PutChosenText(&edit, QString::fromUtf8("/opt/Ж/ostrel")));
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].text, kReason.arg(QStringLiteral("Speicherort")));
    EXPECT_EQ(edit.text(), QStringLiteral("/opt/ostrel"));
    EXPECT_TRUE(PutChosenText(&edit, QString::fromUtf8("/opt/Gro\u0308ße/ostrel")));
    EXPECT_EQ(edit.text(), QString::fromUtf8("/opt/Größe/ostrel"));
    EXPECT_EQ(notifier.boxes.size(), 1u);
}

TEST(FieldTextValidator, NamesTheFieldByItsLabel)
{
    EXPECT_EQ(CFieldTextValidator::NameOfLabel(QStringLiteral("Seriennummer / Auftragsnummer:")),
              QStringLiteral("Seriennummer / Auftragsnummer"));
    EXPECT_EQ(CFieldTextValidator::NameOfLabel(QStringLiteral("&Name der Umrechnung: ")),
              QStringLiteral("Name der Umrechnung"));
    EXPECT_EQ(CFieldTextValidator::NameOfLabel(QStringLiteral("Tag Nr.")), QStringLiteral("Tag Nr."));
}
