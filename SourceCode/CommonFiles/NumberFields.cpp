#include "NumberFields.h"

#include <QLineEdit>
#include <cmath>

#include "CommonFilesStringIds.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "ResourceStrings.h"

namespace {

constexpr const char* kShownNumber = "osrShownNumber";
constexpr const char* kShownText = "osrShownText";

std::function<QString()>& ProgramCaption()
{
    static std::function<QString()> caption;
    return caption;
}

// Typing marks the field modified, also when the digits typed are those shown.
bool ShowsKeptNumber(const QLineEdit* edit)
{
    return edit->property(kShownNumber).isValid() && !edit->isModified() &&
           edit->text() == edit->property(kShownText).toString();
}

} // namespace

QString NumberWarningCaption()
{
    return ProgramCaption() ? ProgramCaption()() : LoadResString(IDS_WARNING);
}

void SetNumberWarningCaption(std::function<QString()> caption)
{
    ProgramCaption() = std::move(caption);
}

bool ReadNumberFields(std::initializer_list<std::pair<QLineEdit*, double*>> fields)
{
    for (const auto& [edit, value] : fields) {
        // A field shown with ShowFieldNumber and left unedited gives back the number itself.
        const std::optional<double> number = ShowsKeptNumber(edit)
                                                 ? std::optional<double>(edit->property(kShownNumber).toDouble())
                                                 : ParseDouble(edit->text().toStdString());
        // "nan", "inf" or "1e999" are read as numbers but are none a field may hold.
        if (!number || !std::isfinite(*number)) {
            GetNotifier().MessageBox(LoadResString(IDS_ENTER_NUMBER), NumberWarningCaption(), MB_OK | MB_ICONWARNING);
            edit->setFocus();
            return false;
        }
        *value = *number;
    }
    return true;
}

double ReadFieldNumber(const QString& text)
{
    const double number = ReadScreenNumber(text);
    return std::isfinite(number) ? number : 0.0;
}

void ShowFieldNumber(QLineEdit* edit, double value, const QString& text)
{
    if (!edit)
        return;
    edit->setText(text);
    edit->setProperty(kShownNumber, value);
    edit->setProperty(kShownText, text);
}

double ReadShownNumber(const QLineEdit* edit)
{
    return ShowsKeptNumber(edit) ? edit->property(kShownNumber).toDouble() : ReadFieldNumber(edit->text());
}
