/*
 * Shows Windows-style message boxes and file dialogs with Qt Widgets. The MB_ flags are split into
 * a button group and an icon, and the pressed Qt button is mapped back to an ID answer. Every box
 * and dialog is parented to OwnerWindow, which prefers the window given to SetMainWindow. That
 * window is held in a function-local QPointer, which turns null by itself when the widget is
 * destroyed.
 */
#include "WidgetNotifier.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>

namespace {

QMessageBox::StandardButtons Buttons(unsigned flags)
{
    // Only the low four bits select the button group; MB_OK and any unlisted group give a lone Ok
    // button.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon Icon(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int Answer(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

QMessageBox::StandardButton DefaultButton(unsigned flags)
{
    // Maps the answer DefaultAnswer gives for these flags back to a Qt button; any answer other
    // than Yes, No or Cancel makes Ok the default.
    switch (DefaultAnswer(flags)) {
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDCANCEL:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

// A window that stays on top (the splash window during the start-up) would hide a box
// that does not.
bool StayOnTopWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void CWidgetNotifier::SetMainWindow(QWidget* window)
{
    MainWindow() = window;
}

QWidget* CWidgetNotifier::OwnerWindow()
{
    QWidget* main = MainWindow();
    // A hidden or destroyed main window gives way to the active window, which may itself be null
    // and leave the box without an owner.
    return main && main->isVisible() ? main : QApplication::activeWindow();
}

int CWidgetNotifier::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    QMessageBox box(Icon(flags), caption, text, Buttons(flags), OwnerWindow());
    box.setDefaultButton(DefaultButton(flags));
    // The flag is added only while such a window is visible, so ordinary boxes keep normal
    // stacking.
    if (StayOnTopWindowShown())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Escape answers like closing the box: Cancel or No where there is one.
    if (box.button(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (box.button(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    return Answer(box.exec());
}

QString CWidgetNotifier::DialogFilter(const QString& filter)
{
    QString text = filter;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    const QStringList parts = text.split(QLatin1Char('|'));
    QStringList filters;
    // Labels and patterns come in pairs, so a trailing label without patterns is dropped, and the
    // first empty label (the "||" end) stops the loop. Example: "A (*.a)|*.a|B|*.b;*.c||" splits
    // into A (*.a), *.a, B, *.b;*.c and two empty parts, giving "A (*.a);;B (*.b *.c)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A label that already has a parenthesis is kept as it is; others get their patterns
        // appended, with ';' turned into the blank that Qt separates them with.
        filters.append(parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return filters.join(QStringLiteral(";;"));
}

QString CWidgetNotifier::GetOpenFileName(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(OwnerWindow(), title, folder, DialogFilter(filter));
}

QString CWidgetNotifier::GetSaveFileName(const QString& title, const QString& path, const QString& filter)
{
    return QFileDialog::getSaveFileName(OwnerWindow(), title, path, DialogFilter(filter));
}
