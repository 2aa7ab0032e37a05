/*
 * Connects to the edit's textChanged so each new text is checked with FitsCp1252: a text that fits
 * becomes the kept text; one that does not is replaced by the kept text and reported in a message
 * box. An initial text that does not fit is kept as an empty string.
 */
#include "Windows1252Edit.h"

#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "ApplibStringIds.h"
#include "Notifier.h"
#include "ResourceStrings.h"
#include "TextCodec.h"

void RefuseTextsOutsideWindows1252(QLineEdit* edit, std::function<QString()> fieldName,
                                   std::function<QString()> boxText, std::function<QString()> caption)
{
    // The last text the file can hold; where a refused change goes back to.
    auto kept = std::make_shared<QString>(FitsCp1252(edit->text()) ? edit->text() : QString());
    // All copies of the lambda share kept; the edit is the connection's context, so the connection
    // ends with the edit.
    QObject::connect(
        edit, &QLineEdit::textChanged, edit, [edit, kept, fieldName, boxText, caption](const QString& text) {
            if (FitsCp1252(text)) {
                *kept = text;
                return;
            }
            // setText emits textChanged again, this time with a text that fits, so the handler
            // only stores it again.
            edit->setText(*kept);
            const QString name = fieldName();
            // A missing boxText falls back to the resource string; "%1" in either text is filled
            // with the field name.
            const QString message = (boxText ? boxText() : LoadResString(IDS_TEXT_OUTSIDE_WINDOWS_1252)).arg(name);
            GetNotifier().MessageBox(message, caption ? caption() : LoadResString(IDS_ERROR),
                                     MB_OK | MB_ICONEXCLAMATION);
            // The box's loop may have closed the window.
            const QPointer<QLineEdit> still(edit);
            if (still)
                still->setFocus(Qt::OtherFocusReason);
        });
}
