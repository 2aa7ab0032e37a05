/*
 * Base for the plug-in's pages: it turns a page description into the page's tool bar entry, name
 * and command lists, and runs the cyclic poll from entering to leaving the page. Polled answers
 * reach OnCyclicData through WindowProc, and ReadCyclicRecord reads them behind the driver's lock.
 * When another device is identified, ForgetDevice stops the poll and lets the subclass end its
 * work through EndDeviceWork. It then empties HART controls, device lists and device inputs, and
 * returns the labels of typed values that were not sent.
 */
#include "N6Page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "HartControl.h"
#include "HartDriver.h"
#include "HartMessages.h"
#include "N6App.h"
#include "N6DialogItems.h"
#include "N6PageIcons.h"
#include "N6StringIds.h"
#include "N6Transmitter.h"
#include "Notifier.h"

namespace {

// The property that marks a list the page fills from the device.
constexpr const char* kDeviceList = "n6DeviceList";
// The property that marks a plain field typed into for the device shown.
constexpr const char* kDeviceInput = "n6DeviceInput";

} // namespace

CN6Page::CN6Page(const N6PageDescription& description, CN6Transmitter* module, QWidget* parent)
    : CDialogPage(description.templateId, parent), m_module(module), m_nameId(description.nameId),
      m_name(QString::fromUtf8(description.name))
{
    m_pageInfo.commandId = description.commandId;
    m_pageInfo.icon = N6PageIcon(description.iconId);
    m_pageInfo.checkGroup = 1;
    m_pageInfo.separatorBefore = 0;
    readCommandNumbers = description.readCommands;
    writeCommandNumbers = description.writeCommands;
    cyclicCommandNumber = description.cyclicCommand;
    // A page polls on entering only if it names a cyclic command; a negative one disables the
    // poll.
    m_pollOnEnter = description.pollOnEnter && description.cyclicCommand >= 0;
    // Without a module the page gets access level 0.
    SetAccessLevel(module ? module->AccessLevel() : 0);
    readErrorFormat = theN6App.LoadString(IDS_READ_ERROR);
    writeErrorFormat = theN6App.LoadString(IDS_WRITE_ERROR);
}

CN6Page::~CN6Page()
{
    StopCyclic(Driver());
}

CHartDriver* CN6Page::Driver() const
{
    return m_module ? m_module->driver : nullptr;
}

CTransmitterModule* CN6Page::CommandModule() const
{
    return m_module;
}

QString CN6Page::GetPageName(const QString&) const
{
    return m_nameId != 0 ? theN6App.LoadString(m_nameId) : m_name;
}

bool CN6Page::StartPoll()
{
    if (StartCyclic(this, Driver()))
        return true;
    GetNotifier().MessageBox(theN6App.LoadString(IDS_CYCLIC_FAILED), theN6App.LoadString(IDS_ERROR),
                             MB_OK | MB_ICONSTOP);
    return false;
}

LRESULT CN6Page::OnEnter(WPARAM, LPARAM)
{
    if (m_pollOnEnter && Driver())
        StartPoll();
    return 0;
}

void CN6Page::ResumePoll()
{
    // The running check keeps a second poll from being started on top of one still active.
    if (m_pollOnEnter && isVisible() && Driver() && !IsCyclicRunning())
        StartPoll();
}

LRESULT CN6Page::OnLeave(WPARAM, LPARAM)
{
    if (Driver())
        StopCyclic(Driver());
    return 0;
}

LRESULT CN6Page::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HartMessages().timerDataAvailable) {
        // Answers that arrive during a device change are consumed without being handed on.
        if (!m_module || !m_module->ChangingDevice())
            OnCyclicData();
        return 0;
    }
    return CDialogPage::WindowProc(message, wParam, lParam);
}

void CN6Page::LockCyclicRecord(bool lock)
{
    if (CHartDriver* driver = Driver())
        driver->LockCyclic(lock ? TRUE : FALSE);
}

void CN6Page::SendOnClick(QAbstractButton* button, int command, std::function<HartRequestFields()> fields)
{
    BindCommandButton(button, command);
    // fields is called at click time, not when the button is bound; without it the request goes
    // out with default fields.
    connect(button, &QAbstractButton::clicked, this,
            [this, command, fields] { RunPageCommand(command, fields ? fields() : HartRequestFields()); });
}

void CN6Page::SetUpToolTips()
{
    m_toolTip.Create(this);
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (auto* control = dynamic_cast<CHartControl*>(widget))
            control->SetToolTip(&m_toolTip);
    }
}

QPlainTextEdit* CN6Page::DeviceList(QPlainTextEdit* list)
{
    list->setProperty(kDeviceList, true);
    return list;
}

void CN6Page::MarkDeviceInput(QWidget* field)
{
    field->setProperty(kDeviceInput, true);
    // The flag marks a value the user chose or typed; ForgetDeviceInput reads and clears it.
    const auto typed = [field] { field->setProperty(kTypedNotSent, true); };
    auto* combo = qobject_cast<QComboBox*>(field);
    if (combo)
        connect(combo, &QComboBox::activated, field, typed);
    // An editable combo box reports typing through its line edit, and a plain line edit reports it
    // directly.
    if (QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field))
        connect(edit, &QLineEdit::textEdited, field, typed);
}

QString CN6Page::ForgetDeviceInput(QWidget* field)
{
    const bool typed = field->property(kTypedNotSent).toBool();
    field->setProperty(kTypedNotSent, false);
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        // Index -1 leaves no item chosen, and the edit text is cleared too for editable boxes.
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->clear();
    }
    return typed ? n6::FieldLabel(field) : QString();
}

QStringList CN6Page::ForgetDevice()
{
    // The changes dropped are named as the user left them, before anything ends.
    QStringList dropped = CHartPageData::ForgetDevice();
    // The poll stops before the subclass ends its work, so no further answer comes in through
    // OnCyclicData while that work ends.
    StopCyclic(Driver());
    EndDeviceWork();
    for (QWidget* widget : findChildren<QWidget*>()) {
        // The first matching branch wins, so a HART control is forgotten as a control even if it
        // carries one of the page's properties.
        if (auto* control = dynamic_cast<CHartControl*>(widget))
            control->ForgetDevice();
        else if (auto* list = qobject_cast<QPlainTextEdit*>(widget); list && list->property(kDeviceList).toBool())
            list->clear();
        else if (widget->property(kDeviceInput).toBool())
            dropped << ForgetDeviceInput(widget);
    }
    // Fields with nothing typed return an empty label, which is removed here, and a label named
    // twice is kept once.
    dropped.removeAll(QString());
    dropped.removeDuplicates();
    return dropped;
}
