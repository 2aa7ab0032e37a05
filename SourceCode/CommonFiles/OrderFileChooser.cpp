#include "OrderFileChooser.h"

#include <QDir>
#include <QFileInfo>

#include "CommonFilesStringIds.h"
#include "Notifier.h"
#include "ResourceStrings.h"

QString COrderFileChooser::AskSavePath(const QString& suggested, const QString& filter, const QString& caption)
{
    QString path = suggested;
    for (;;) {
        path = GetNotifier().GetSaveFileName(QString(), path, filter);
        if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
            return path;
        path += QStringLiteral(".xml");
        if (!QFileInfo::exists(path) ||
            GetNotifier().MessageBox(LoadResString(IDS_REPLACE_FILE).arg(QDir::toNativeSeparators(path)), caption,
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            return path;
    }
}
