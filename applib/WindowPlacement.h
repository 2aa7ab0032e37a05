#pragma once
// Saves and restores a window's size and position in the user's registry keys, so a
// resizable window opens as the user left it.

#include <QString>

class QWidget;

class CWindowPlacement
{
public:
    // key: a registry key under HKEY_CURRENT_USER; valueName: one value per window.
    static bool Save(const QWidget& window, const QString& key, const QString& valueName);
    // false (and the window as it is) when nothing was saved or the value is damaged.
    static bool Restore(QWidget& window, const QString& key, const QString& valueName);
};
