/*
 * Writes a widget's saveGeometry bytes as Base64 text into a string value under the current user's
 * root, and reads them back into the widget.
 */
#include "WindowPlacement.h"

#include <QWidget>

#include "Registry.h"

bool CWindowPlacement::Save(const QWidget& window, const QString& key, const QString& valueName)
{
    return CRegistry::WriteString(RegistryRoot::CurrentUser, key, valueName,
                                  QString::fromLatin1(window.saveGeometry().toBase64()));
}

bool CWindowPlacement::Restore(QWidget& window, const QString& key, const QString& valueName)
{
    const std::optional<QString> saved = CRegistry::ReadString(RegistryRoot::CurrentUser, key, valueName);
    // A missing value returns false without touching the window; restoreGeometry decides whether
    // the decoded bytes are usable.
    return saved && window.restoreGeometry(QByteArray::fromBase64(saved->toLatin1()));
}
