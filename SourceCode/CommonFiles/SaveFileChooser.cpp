/*
 * Asks the user for a file name in a loop: a cancel or a name with a suffix is returned as the
 * dialog gives it; otherwise the default extension is added and the dialog opens again unless the
 * new file does not exist yet or the user agrees to replace it.
 */
#include "SaveFileChooser.h"

#include <QDir>
#include <QFileInfo>

#include "CommonFilesStringIds.h"
#include "Notifier.h"
#include "ResourceStrings.h"

QString CSaveFileChooser::AskSavePath(const QString& title, const QString& suggested, const QString& filter,
                                      const QString& extension, const QString& caption)
{
    QString path = suggested;
    for (;;) {
        path = GetNotifier().GetSaveFileName(title, path, filter);
        // A name with a suffix was already checked by the dialog itself.
        if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
            return path;
        path += extension;
        // No reopens the dialog with the extended name.
        if (!QFileInfo::exists(path) ||
            GetNotifier().MessageBox(LoadResString(IDS_REPLACE_FILE).arg(QDir::toNativeSeparators(path)), caption,
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            return path;
    }
}
