/*
 * Asks where to save an order file by passing to CSaveFileChooser with an empty first argument and
 * ".xml" as extension.
 */
#include "OrderFileChooser.h"

#include "SaveFileChooser.h"

QString COrderFileChooser::AskSavePath(const QString& suggested, const QString& filter, const QString& caption)
{
    return CSaveFileChooser::AskSavePath(QString(), suggested, filter, QStringLiteral(".xml"), caption);
}
