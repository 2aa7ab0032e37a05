#include "NumberFields.h"

#include <QLineEdit>

#include "Notifier.h"
#include "NumberText.h"
#include "ResourceStrings.h"

namespace {
enum : unsigned { IDS_WARNING = 158, IDS_ENTER_NUMBER = 61013 };
} // namespace

bool ReadNumberFields(std::initializer_list<std::pair<QLineEdit*, double*>> fields)
{
    for (const auto& [edit, value] : fields) {
        const std::optional<double> number = ParseDouble(edit->text().toStdString());
        if (!number) {
            GetNotifier().MessageBox(LoadResString(IDS_ENTER_NUMBER), LoadResString(IDS_WARNING), MB_OK | MB_ICONWARNING);
            edit->setFocus();
            return false;
        }
        *value = *number;
    }
    return true;
}
