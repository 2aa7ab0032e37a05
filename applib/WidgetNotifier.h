#pragma once
// The notifier of the programs with windows: message boxes and file dialogs of Qt Widgets,
// owned by the active window.

#include "Notifier.h"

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
};
