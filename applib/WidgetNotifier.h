#pragma once
// The notifier of the programs with windows: message boxes and file dialogs of Qt Widgets,
// owned by the program's main window once it is shown, else by the active window. Never by a
// window of a plug-in: the program may close such a window, or stop giving it events, while
// the box is up.

#include "Notifier.h"

class QWidget;

class CWidgetNotifier : public INotifier
{
public:
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    // The filter in the form "Text|*.ext|Text|*.*||" (one pair of enclosing double quotes is
    // dropped).
    QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override;

    // "A (*.a)|*.a|B|*.b||" as a file dialog's filter: "A (*.a);;B (*.b)".
    static QString DialogFilter(const QString& filter);

    // The program's main window (null: none any more).
    static void SetMainWindow(QWidget* window);
    // The window that owns the boxes and file dialogs.
    static QWidget* OwnerWindow();
};
