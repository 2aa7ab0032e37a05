#pragma once
// Input on the controls of a window as a person makes it, for the widget tests of every module.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "TextCodec.h"

// Counts the clicks a widget is given (its mouse releases), so that a test knows a click it
// gave on the display after others has been read, and with it every one before.
class CClickCounter final : public QObject
{
public:
    int clicks = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        clicks += event->type() == QEvent::MouseButtonRelease;
        return false;
    }
};

// The control of that id of a window (a dialog or page with Control(int)) as the type; a test
// failure when it has none of that type.
template <typename T, typename Window>
T* ControlAs(const Window& window, int id)
{
    auto* control = qobject_cast<T*>(window.Control(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Replaces a field's text: into the field, all selected, erased, the text typed. The caller
// leaves the field as its case needs.
inline void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The tip shown beside a field now; empty when none shows.
inline QString ShownTip()
{
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The tip goes at once (after a key or QToolTip::hideText it fades out for a while), so that
// what shows after the next input is that input's tip.
inline void HideTipAtOnce()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel"))
            window->hide();
}

// One whole character (also one beyond the 16-bit range) typed as the key press that carries
// it; returns the tip it brought, empty for none.
inline QString TypeCharacter(QWidget* widget, const QString& character)
{
    HideTipAtOnce();
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
    return ShownTip();
}

// A text pasted with Ctrl+V; returns the tip it brought, empty for none.
inline QString PasteText(QWidget* widget, const QString& text)
{
    HideTipAtOnce();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    return ShownTip();
}

// Types a text into a field, one whole character a key press, then pastes it whole: each
// character outside Windows-1252 and the paste must bring the tip reason, the others none.
// Returns the characters the field took.
inline QString TypeAndPasteRefusing(QWidget* field, const QString& text, const QString& reason)
{
    QString kept;
    for (const char32_t code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        const bool fits = FitsCp1252(character);
        EXPECT_EQ(TypeCharacter(field, character), fits ? QString() : reason) << character.toStdString();
        if (fits)
            kept += character;
    }
    EXPECT_EQ(PasteText(field, text), reason);
    return kept;
}

// The mouse wheel turned by notches (towards the user when negative) over the middle of a
// widget, as its window hands the turn on; the focus stays where it is. True when the widget
// took the turn.
inline bool TurnWheel(QWidget* widget, int notches)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

// What the choices under a widget show, one line each: every combo box's entry, every check
// box's and radio button's state, every list's current and selected rows.
inline QStringList ChoicesShown(const QWidget* root)
{
    QStringList shown;
    for (const QWidget* widget : root->findChildren<const QWidget*>()) {
        const QString name = widget->objectName() + "/" + widget->metaObject()->className() + ": ";
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            shown << name + QString::number(combo->currentIndex()) + " " + combo->currentText();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && button->isCheckable()) {
            shown << name + (button->isChecked() ? "on" : "off");
        } else if (const auto* list = qobject_cast<const QAbstractItemView*>(widget)) {
            QStringList rows;
            if (list->selectionModel())
                for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
                    rows << QString::number(index.row());
            rows.sort();
            shown << name + QString::number(list->currentIndex().row()) + " [" + rows.join(",") + "]";
        }
    }
    return shown;
}

// A key a person may hit by mistake right after a page appears (a letter that picks an entry
// of a list or a box), then a space (which ticks a check box), typed into the focus. A text
// field takes both as typing, which is then undone (Ctrl+Z). True when both were undone and
// the focus stayed where it was (the keys stop where it moved, and before a space on a push
// button, which might open a dialog that waits for an answer). One letter only: a list joins
// letters typed in quick succession into one search.
inline bool TypeStrayKeysAtFocus(QChar letter)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    const auto* line = qobject_cast<QLineEdit*>(focus);
    const auto* plain = qobject_cast<QPlainTextEdit*>(focus);
    const auto text = [&] { return line ? line->text() : plain ? plain->toPlainText() : QString(); };
    const QString before = text();
    const auto* button = qobject_cast<QAbstractButton*>(focus);
    for (const QChar key : {letter, QChar(' ')}) {
        if (key == ' ' && button && !button->isCheckable())
            return false;
        QTest::keyClicks(focus, QString(key));
        if (line || plain)
            QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        if (text() != before || QApplication::focusWidget() != focus)
            return false;
    }
    return true;
}
