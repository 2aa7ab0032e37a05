/*
 * Collects control descriptions in dialog units through the Add helpers and later turns them into
 * Qt widgets on a given dialog. Each helper fixes a control class and base style, then stores one
 * DynDialogItem through Add. CreateControls converts the units to pixels from the dialog's font
 * and picks a widget type from the class name and style bits. Each widget is named after its id,
 * which is how ControlOf finds it again, so CreateControls must have run on that dialog first.
 */
#include "DynDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

QString ControlName(int id)
{
    // CreateControls and ControlOf share this name: id 5 gives "control5", so two items with one
    // id give two widgets of the same name.
    return QStringLiteral("control%1").arg(id);
}

} // namespace

// Stores the rectangle as origin and size: left 2 and right 128 give x 2 and cx 126, each narrowed
// to short.
void CDynDialog::Add(const DynDialogRect& rect, WORD id, const char* className, const QString& text, DWORD itemStyle,
                     DWORD itemExStyle)
{
    DynDialogItem item;
    item.style = itemStyle;
    item.exStyle = itemExStyle;
    item.x = static_cast<short>(rect.left);
    item.y = static_cast<short>(rect.top);
    item.cx = static_cast<short>(rect.right - rect.left);
    item.cy = static_cast<short>(rect.bottom - rect.top);
    item.id = id;
    item.className = QString::fromLatin1(className);
    item.title = text;
    m_items.push_back(item);
}

void CDynDialog::AddControl(const DynDialogRect& rect, WORD id, const char* className, const QString& text,
                            DWORD itemStyle)
{
    Add(rect, id, className, text, kChildVisible | itemStyle, 0);
}

void CDynDialog::AddPushButton(const DynDialogRect& rect, WORD id, const QString& text, DWORD extraStyle, DWORD extra)
{
    Add(rect, id, "BUTTON", text, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON | extraStyle, extra);
}

void CDynDialog::AddDefaultButton(const DynDialogRect& rect, WORD id, const QString& text, DWORD extraStyle,
                                  DWORD extra)
{
    Add(rect, id, "BUTTON", text, kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON | extraStyle, extra);
}

void CDynDialog::AddStatic(const DynDialogRect& rect, WORD id, const QString& text, DWORD extraStyle, DWORD extra)
{
    Add(rect, id, "STATIC", text, kChildVisible | extraStyle, extra);
}

void CDynDialog::AddCheckBox(const DynDialogRect& rect, WORD id, const QString& text, DWORD extraStyle, DWORD extra)
{
    // BS_AUTOCHECKBOX in the low style bits is what makes CreateControls build a QCheckBox from
    // this BUTTON item.
    Add(rect, id, "BUTTON", text, kChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | extraStyle,
        extra);
}

void CDynDialog::AddEdit(const DynDialogRect& rect, WORD id, const QString& text, DWORD extraStyle, DWORD extra)
{
    Add(rect, id, "EDIT", text, kChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | extraStyle, extra);
}

void CDynDialog::AddComboBox(const DynDialogRect& rect, WORD id, const QString& text, DWORD extraStyle, DWORD extra)
{
    Add(rect, id, "COMBOBOX", text, kChildVisible | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | extraStyle, extra);
}

void CDynDialog::CreateControls(QWidget* dialog) const
{
    const QFontMetrics metrics(dialog->font());
    // One horizontal unit is a quarter of the mean width of the 52 letters: with a mean of 7 px it
    // is 1.75 px, and a width of 130 units gives int(130 * 1.75 + 0.5) = 228 px.
    const double unitX =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0 / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto pixels = [&](int units, double unit) { return static_cast<int>(units * unit + 0.5); };
    dialog->setFixedSize(pixels(cx, unitX), pixels(cy, unitY));

    for (const DynDialogItem& item : m_items) {
        QWidget* control = nullptr;
        const int height = pixels(item.cy, unitY);
        if (item.className == QLatin1String("COMBOBOX")) {
            // The rectangle of a drop-down list includes its open list: the closed box is one line.
            auto* combo = new QComboBox(dialog);
            control = combo;
            control->setGeometry(pixels(item.x, unitX), pixels(item.y, unitY), pixels(item.cx, unitX),
                                 std::min(height, combo->sizeHint().height()));
        } else {
            // A class other than these four falls through to the low four style bits, so any item
            // that is not an auto check box becomes a push button.
            if (item.className == QLatin1String("msctls_progress32"))
                control = new QProgressBar(dialog);
            else if (item.className == QLatin1String("EDIT"))
                control = new QLineEdit(item.title, dialog);
            else if (item.className == QLatin1String("STATIC"))
                control = new QLabel(item.title, dialog);
            else if ((item.style & 0xF) == BS_AUTOCHECKBOX)
                control = new QCheckBox(item.title, dialog);
            else {
                auto* button = new QPushButton(item.title, dialog);
                button->setDefault((item.style & 0xF) == BS_DEFPUSHBUTTON);
                // Only the item marked BS_DEFPUSHBUTTON answers Enter by default, and focus on
                // another button does not move that role to it.
                button->setAutoDefault(false);
                control = button;
            }
            control->setGeometry(pixels(item.x, unitX), pixels(item.y, unitY), pixels(item.cx, unitX), height);
        }
        control->setObjectName(ControlName(item.id));
        // Labels and other items without WS_TABSTOP get no keyboard focus.
        if (!(item.style & WS_TABSTOP))
            control->setFocusPolicy(Qt::NoFocus);
        control->setVisible(item.style & WS_VISIBLE);
    }
}

// A null dialog gives null, and only the direct children that CreateControls made are searched.
QWidget* CDynDialog::ControlOf(const QWidget* dialog, int id)
{
    return dialog ? dialog->findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly) : nullptr;
}
