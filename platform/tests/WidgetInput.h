#pragma once
// Input on the controls of a window as a person makes it, for the widget tests of every module.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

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
