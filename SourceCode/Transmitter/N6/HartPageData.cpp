/*
 * Holds a page's HART commands as parallel lists of command numbers, records built from the
 * driver, and per-record lists binding fields to controls, kept separately for reading and for
 * writing. Bind builds the records and then the bindings. ReadDone moves a finished read into the
 * controls and keeps each answered field's bytes per read record. PrepareWrite picks the changed
 * write records, fills untouched fields from those bytes and holds back records whose values
 * cannot go out. WriteDone marks failed writes, and TakeSent makes what was sent the new read
 * value.
 */
#include "HartPageData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>

#include "HartControl.h"
#include "HartDriver.h"
#include "N6App.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "TransmitterModule.h"

namespace {

void ShowCommandError(const QString& text)
{
    GetNotifier().MessageBox(text, theN6App.LoadString(IDS_ERROR), MB_OK | MB_ICONSTOP);
}

// Rebuilds the records and the binding lists together, so index i matches across numbers, records
// and bindings, and every earlier binding is discarded. The scratch record is reset on each pass,
// so a number the driver lacks yields an empty record rather than a copy of the previous one.
// Equal numbers give separate records.
void MakeRecords(CHartDriver& driver, const std::vector<std::uint8_t>& numbers, std::vector<CHartCommand>& records,
                 std::vector<std::unique_ptr<HartBindingList>>& bindings)
{
    records.clear();
    bindings.clear();
    CHartCommand scratch;
    for (std::uint8_t number : numbers) {
        scratch.Reset();
        // A number the driver does not describe stays an empty record.
        driver.GetCommand(number, scratch);
        records.push_back(scratch);
        bindings.push_back(std::make_unique<HartBindingList>());
    }
}

// The bytes of a field as the device sent them; none for a single bit, which is no field
// of its own to write back.
QByteArray FieldBytes(CHartCommand& record, const QString& fieldName)
{
    if (fieldName.contains(QLatin1String(".Bit")))
        return {};
    const std::uint8_t* bytes = nullptr;
    int size = 0;
    // An unknown field, or one without data, gives no bytes.
    if (!record.GetFieldData(fieldName, bytes, size) || !bytes || size <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes), size);
}

// Writes the bytes as read into the field when they fill it exactly.
bool SetFieldBytes(CHartCommand& record, const QString& fieldName, const QByteArray& bytes)
{
    const std::uint8_t* current = nullptr;
    int size = 0;
    // The bytes must fill the field exactly. Four bytes read for a four-byte field are written;
    // for a three-byte field nothing is written, and false tells the caller to fall back to the
    // text. Empty bytes and bit names are never written.
    if (bytes.isEmpty() || fieldName.contains(QLatin1String(".Bit")) ||
        !record.GetFieldData(fieldName, current, size) || size != bytes.size())
        return false;
    return record.SetFieldData(fieldName, reinterpret_cast<const std::uint8_t*>(bytes.constData()), size) != FALSE;
}

bool IsBoundTo(const std::vector<std::unique_ptr<HartBindingList>>& lists, const CHartControl* control)
{
    for (const auto& list : lists) {
        for (const HartFieldBinding& binding : *list) {
            if (binding.control == control)
                return true;
        }
    }
    return false;
}

QWidget* WidgetOf(CHartControl* control)
{
    // Cross-casts from the control part to its widget; the result is null if the control is not a
    // widget.
    return dynamic_cast<QWidget*>(control);
}

// The error of a record, or for a record the run never reached, that it was not run.
QString ErrorTextOf(const CHartCommand& record)
{
    return record.errorText.isEmpty() ? theN6App.LoadString(IDS_NOT_EXECUTED) : record.errorText;
}

} // namespace

// Builds one line per field, labelled by the widget's label or else by the field name. A field
// held back twice for the same reason shows only once. All the lines go into the single
// placeholder of the note text.
void ShowHeldBackBox(const std::vector<HartHeldBackField>& heldBack)
{
    QStringList lines;
    for (const HartHeldBackField& field : heldBack) {
        const QString line =
            QStringLiteral("%1: %2").arg(field.label.isEmpty() ? field.fieldName : field.label, field.reason);
        if (!lines.contains(line))
            lines << line;
    }
    const QString text = InsertHartArgument(theN6App.LoadString(IDS_HELD_BACK), lines.join(QLatin1Char('\n')));
    GetNotifier().MessageBox(text, theN6App.LoadString(IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}

// The example in the number reasons is formatted the way the user must type it: FormatDouble gives
// 12.5 in the screen's number format, while integers use a plain 12.
QString InvalidInputReason(std::uint8_t fieldType)
{
    switch (fieldType) {
    case HART_TYPE_IEEE754:
        return InsertHartArgument(theN6App.LoadString(IDS_NOT_A_NUMBER), FormatDouble(12.5));
    case HART_TYPE_INT8:
    case HART_TYPE_INT16:
    case HART_TYPE_REV_INT16:
    case HART_TYPE_INT24:
    case HART_TYPE_INT32:
    case HART_TYPE_REV_INT32:
        return InsertHartArgument(theN6App.LoadString(IDS_NOT_A_NUMBER), QStringLiteral("12"));
    case HART_TYPE_DATE:
        return theN6App.LoadString(IDS_NOT_A_DATE);
    case HART_TYPE_PACKED_ASCII:
        return theN6App.LoadString(IDS_NOT_PACKED_TEXT);
    case HART_TYPE_ASCII:
        return theN6App.LoadString(IDS_NOT_FIELD_TEXT);
    default:
        return theN6App.LoadString(IDS_INVALID_INPUT);
    }
}

// A HART control takes the error state. Otherwise a plain line edit, or the line edit of an
// editable combo box, is coloured; any other widget stays unmarked.
void MarkHeldBack(QWidget* field, const QString& errorText)
{
    if (auto* control = dynamic_cast<CHartControl*>(field)) {
        control->SetState(HART_STATE_ERROR, errorText);
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(field);
    QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
    if (!edit)
        return;
    // A plain field shows the error colour and reason until the user edits it.
    edit->setToolTip(errorText);
    static const char* const kMarked = "heldBackMark";
    // When the field is already marked, only the tooltip changes, and the palette saved at the
    // first mark stays the one to restore. Without this check, a second mark would save the error
    // colour as the palette to return to.
    if (edit->property(kMarked).toBool())
        return;
    const QPalette before = edit->palette();
    QPalette marked = before;
    marked.setColor(QPalette::Base, CHartControl::StateColor(HART_STATE_ERROR, true));
    edit->setPalette(marked);
    edit->setProperty(kMarked, true);
    // textEdited fires only on the user's edits, not on setText, so the mark survives changes made
    // by code. The connection ends after its first call, and clearing the property lets a later
    // mark connect anew.
    QObject::connect(
        edit, &QLineEdit::textEdited, edit,
        [edit, before] {
            edit->setPalette(before);
            edit->setToolTip(QString());
            edit->setProperty(kMarked, false);
        },
        Qt::SingleShotConnection);
}

CHartPageData::CHartPageData() = default;

CHartPageData::~CHartPageData()
{
    readBindings.clear();
    writeBindings.clear();
}

// A null driver leaves the page as it was. A button whose command the driver does not describe
// gets level 0. BindPage comes after both record lists are rebuilt, because AddBinding looks up
// field types in those records.
void CHartPageData::Bind(CHartDriver* driver)
{
    if (!driver)
        return;
    MakeRecords(*driver, readCommandNumbers, readCommands, readBindings);
    MakeRecords(*driver, writeCommandNumbers, writeCommands, writeBindings);
    CHartCommand scratch;
    for (CommandButton& entry : m_commandButtons) {
        scratch.Reset();
        entry.minAccessLevel = driver->GetCommand(entry.command, scratch) ? scratch.minAccessLevel : 0;
    }
    BindPage();
}

// The write lists come first, so a control bound in both is judged as written before its own
// ForgetDevice resets its value. The forgotten list makes each control forget only once. The
// result lists the labels of editable written controls whose change is lost, each label once.
QStringList CHartPageData::ForgetDevice()
{
    QStringList dropped;
    std::vector<CHartControl*> forgotten;
    // Only a control a write sends holds a change that could have gone to the device; one that
    // is only read (or sends its own command at a click) has none to drop.
    for (auto* lists : {&writeBindings, &readBindings}) {
        const bool written = lists == &writeBindings;
        for (const auto& list : *lists) {
            for (const HartFieldBinding& binding : *list) {
                if (!binding.control ||
                    std::find(forgotten.begin(), forgotten.end(), binding.control) != forgotten.end())
                    continue;
                if (written && binding.control->IsChanged(FALSE) && binding.control->IsEditable())
                    dropped << n6::FieldLabel(WidgetOf(binding.control));
                binding.control->ForgetDevice();
                forgotten.push_back(binding.control);
            }
        }
    }
    // This keeps the bytes of the previous device from filling a later write through
    // SetFromDevice.
    heldBack.clear();
    m_deviceFields.clear();
    dropped.removeDuplicates();
    return dropped;
}

BOOL CHartPageData::CheckListSizes() const
{
    const bool consistent =
        readCommandNumbers.size() == readCommands.size() && readCommandNumbers.size() == readBindings.size() &&
        writeCommandNumbers.size() == writeCommands.size() && writeCommandNumbers.size() == writeBindings.size();
    // A size mismatch would make index i point into different commands, so it beeps and reports
    // FALSE.
    if (!consistent)
        N6ErrorBeep();
    return consistent ? TRUE : FALSE;
}

void CHartPageData::AddBinding(BOOL read, std::size_t index, const QString& fieldName, CHartControl* control,
                               const QString& fixedValue)
{
    std::vector<std::unique_ptr<HartBindingList>>& lists = read ? readBindings : writeBindings;
    // For an unknown command, RecordIndex returns the list size, so the call lands here and the
    // binding is dropped without notice.
    if (index >= lists.size())
        return;
    CHartField field;
    // Only a whole field sets the type and the length; a name with a dot keeps the control's
    // current ones. Packed text holds four characters in three bytes, so a 24-byte field takes 32
    // characters. A null control is still bound, for the sake of its fixed value.
    if (control && !fieldName.contains(QLatin1Char('.')) &&
        (read ? readCommands : writeCommands)[index].GetFieldInfo(fieldName, field)) {
        control->valueType = field.type;
        // A text field takes no more characters than the device's field holds.
        if (field.type == HART_TYPE_ASCII)
            control->LimitLength(field.size);
        else if (field.type == HART_TYPE_PACKED_ASCII)
            control->LimitLength(field.size / 3 * 4);
    }
    HartFieldBinding binding;
    binding.control = control;
    binding.fixedValue = fixedValue;
    binding.fieldName = fieldName;
    lists[index]->push_back(binding);
}

void CHartPageData::BindField(BOOL read, int command, const QString& fieldName, CHartControl* control,
                              const QString& fixedValue)
{
    AddBinding(read, RecordIndex(read, command), fieldName, control, fixedValue);
}

// Returns the k-th record with this number, counting from 0. For numbers 3, 48, 3 and k = 1 the
// result is index 2. When no match is found, the result is the list size.
std::size_t CHartPageData::RecordIndex(BOOL read, int command, int k) const
{
    const std::vector<std::uint8_t>& numbers = read ? readCommandNumbers : writeCommandNumbers;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == command && k-- == 0)
            return i;
    }
    return numbers.size();
}

CHartCommand* CHartPageData::FindCommand(int number, BOOL read)
{
    std::vector<CHartCommand>& records = read ? readCommands : writeCommands;
    for (CHartCommand& record : records) {
        // Returns the first record with this number, even where several records share it.
        if (record.number == number)
            return &record;
    }
    return nullptr;
}

void CHartPageData::SetAccessLevel(int level)
{
    m_accessLevel = level;
    ApplyCommandButtons();
    // Each write record's level decides for its own controls, so a control bound to several write
    // records ends up with the last record's level. Controls bound only for reading are not
    // touched.
    for (std::size_t i = 0; i < writeCommands.size() && i < writeBindings.size(); ++i) {
        const BOOL editable = level >= writeCommands[i].minAccessLevel ? TRUE : FALSE;
        for (const HartFieldBinding& binding : *writeBindings[i]) {
            if (binding.control)
                binding.control->SetEditable(editable);
        }
    }
}

void CHartPageData::PrepareRead()
{
}

void CHartPageData::ReadDone()
{
    // This only grows, so every read index has a map.
    m_deviceFields.resize(std::max(m_deviceFields.size(), readCommands.size()));
    for (std::size_t i = 0; i < readCommands.size(); ++i) {
        CHartCommand& record = readCommands[i];
        // A failed read leaves what the device sent before.
        if (record.errorFlag)
            continue;
        std::map<QString, QByteArray>& fields = m_deviceFields[i];
        fields.clear();
        // A successful answer replaces the whole map, so fields not answered this time are
        // dropped.
        for (const CHartField& field : record.fields) {
            if (field.inResponse)
                fields[field.name] = FieldBytes(record, field.name);
        }
    }
    for (std::size_t i = 0; i < readCommands.size() && i < readBindings.size(); ++i) {
        CHartCommand& record = readCommands[i];
        for (const HartFieldBinding& binding : *readBindings[i]) {
            if (!binding.control)
                continue;
            // Not answered in this read: the control keeps what an earlier read of the device gave,
            // or goes on showing nothing read.
            if (record.errorFlag) {
                // The shown value and the last read value stay as they are; only the state and its
                // reason change.
                binding.control->SetState(HART_STATE_ERROR, InsertHartArgument(readErrorFormat, ErrorTextOf(record)));
                continue;
            }
            QString text;
            // A field the record cannot render shows ? as its read value.
            if (!record.GetValueText(binding.fieldName, text))
                text = QStringLiteral("?");
            CHartControl& control = *binding.control;
            if (control.keepThroughRead) {
                // The user's value the write held back stays, with its mark, against the device's.
                control.keepThroughRead = false;
                // Only the comparison base moves: the shown text stays the user's. The state is
                // not re-evaluated here, so the error mark of the held-back write remains. The
                // flag serves one read only.
                control.lastReadValue = text;
                control.readBytes = FieldBytes(record, binding.fieldName);
                continue;
            }
            control.SetReadValue(text);
            // This comes after SetReadValue, which clears the bytes.
            control.readBytes = FieldBytes(record, binding.fieldName);
        }
    }
}

void CHartPageData::TakeSent(const std::vector<CHartCommand*>& sent)
{
    // Only records in the sent list that came back without an error are taken.
    for (std::size_t i = 0; i < writeCommands.size(); ++i) {
        if (!writeCommands[i].errorFlag && std::find(sent.begin(), sent.end(), &writeCommands[i]) != sent.end())
            TakeSent(i, writeCommands[i]);
    }
}

void CHartPageData::TakeSent(std::size_t write, const CHartCommand& taken)
{
    if (write >= writeBindings.size())
        return;
    // Field names are matched by their part before the first dot, so a bit binding counts as sent
    // when its whole field was in the request. Each control takes the sent value once. Read
    // records that share a control with this write also take the sent bytes, both for their
    // controls and for their stored device fields, so a later write of another record sends these
    // values.
    CHartCommand sent = taken;
    const HartBindingList& written = *writeBindings[write];
    const auto sentField = [&sent](const QString& fieldName) {
        CHartField field;
        return sent.GetFieldInfo(fieldName.section(QLatin1Char('.'), 0, 0), field) && field.inRequest;
    };
    std::vector<CHartControl*> done;
    const auto take = [&](CHartControl* control, const QString& fieldName) {
        if (!control || std::find(done.begin(), done.end(), control) != done.end())
            return;
        done.push_back(control);
        control->TakeSentValue(FieldBytes(sent, fieldName));
    };
    for (const HartFieldBinding& binding : written) {
        if (sentField(binding.fieldName))
            take(binding.control, binding.fieldName);
    }
    for (std::size_t j = 0; j < readBindings.size(); ++j) {
        const bool shared = std::any_of(readBindings[j]->begin(), readBindings[j]->end(), [&](const auto& read) {
            return read.control && std::any_of(written.begin(), written.end(),
                                               [&](const auto& binding) { return binding.control == read.control; });
        });
        if (!shared)
            continue;
        for (const HartFieldBinding& binding : *readBindings[j]) {
            if (sentField(binding.fieldName))
                take(binding.control, binding.fieldName);
        }
        if (j >= m_deviceFields.size())
            continue;
        for (auto& [name, bytes] : m_deviceFields[j]) {
            if (sentField(name))
                bytes = FieldBytes(sent, name);
        }
    }
}

// Every control that IsChanged marks counts as a change; nothing is excluded.
bool CHartPageData::CountsAsChange(const CHartControl&) const
{
    return true;
}

// No field is refused beyond the checks made on the controls.
std::pair<QString, QString> CHartPageData::RefusedField(CHartCommand&) const
{
    return {};
}

// Each request field takes the bytes of the first read record, in index order, that shares a
// control with this write, holds that field and has bytes of the exact size. For example, a field
// Unit held by records 0 and 2 takes record 0's bytes when they fit. The result lists the fields
// filled this way.
std::vector<QString> CHartPageData::SetFromDevice(std::size_t write)
{
    std::vector<QString> set;
    CHartCommand& record = writeCommands[write];
    // The read records that carry the device's values of this record share a control with it.
    std::vector<std::size_t> sources;
    for (std::size_t j = 0; j < readBindings.size() && j < m_deviceFields.size(); ++j) {
        const bool shared = std::any_of(readBindings[j]->begin(), readBindings[j]->end(), [&](const auto& read) {
            return read.control && std::any_of(writeBindings[write]->begin(), writeBindings[write]->end(),
                                               [&](const auto& written) { return written.control == read.control; });
        });
        if (shared)
            sources.push_back(j);
    }
    for (const CHartField& field : record.fields) {
        if (!field.inRequest)
            continue;
        for (std::size_t j : sources) {
            const auto found = m_deviceFields[j].find(field.name);
            if (found != m_deviceFields[j].end() && SetFieldBytes(record, field.name, found->second)) {
                set.push_back(field.name);
                break;
            }
        }
    }
    return set;
}

void CHartPageData::PrepareWrite(std::vector<CHartCommand*>* queue)
{
    heldBack.clear();
    // Forced records count as changed once; the exchange empties the list so the next write does
    // not force them again.
    const std::vector<const CHartCommand*> forced = std::exchange(forcedWrites, {});
    for (std::size_t i = 0; i < writeCommands.size() && i < writeBindings.size(); ++i) {
        CHartCommand& record = writeCommands[i];
        // Each record starts cleared, so nothing from a previous write goes out.
        record.ClearError();
        record.ClearData();
        bool changed = std::find(forced.begin(), forced.end(), &record) != forced.end();
        for (const HartFieldBinding& binding : *writeBindings[i]) {
            // IsChanged(TRUE) also resets each control's state, which clears an error mark left on
            // a control that is now unchanged.
            if (binding.control && binding.control->IsChanged(TRUE) && CountsAsChange(*binding.control))
                changed = true;
        }
        // Everything not changed goes back as the device sent it, bits no control shows too.
        const std::vector<QString> fromDevice = SetFromDevice(i);
        const auto sentByDevice = [&fromDevice](const QString& fieldName) {
            const QString whole = fieldName.section(QLatin1Char('.'), 0, 0);
            return std::find(fromDevice.begin(), fromDevice.end(), whole) != fromDevice.end();
        };
        // The controls that keep the record back, with the reason.
        std::vector<std::pair<const HartFieldBinding*, QString>> blocking;
        for (const HartFieldBinding& binding : *writeBindings[i]) {
            if (!binding.control) {
                // A binding without a control only places its fixed value, if it has one.
                if (!binding.fixedValue.isEmpty())
                    record.SetValueText(binding.fieldName, binding.fixedValue);
                continue;
            }
            CHartControl& control = *binding.control;
            // The flag is reset here and set again only if this record is held back below.
            control.keepThroughRead = false;
            const bool edited = control.IsChanged(FALSE) != FALSE;
            // An unchanged value goes back as it was read, whatever its text would parse to.
            if (!edited && control.HasReadValue() &&
                (SetFieldBytes(record, binding.fieldName, control.readBytes) || sentByDevice(binding.fieldName)))
                continue;
            CHartField field;
            if (!record.GetFieldInfo(binding.fieldName, field))
                continue;
            // Neither read nor set: an empty text would go out as zeros. What the user can do
            // depends on where a value would come from.
            if (!edited && !control.HasReadValue()) {
                // A control whose device had no value gets IDS_NO_DEVICE_VALUE. One the page reads
                // but has not read yet gets IDS_NOT_READ. One bound only for writing asks the user
                // to type a value.
                const unsigned reason = control.deviceHasNoValue            ? IDS_NO_DEVICE_VALUE
                                        : IsBoundTo(readBindings, &control) ? IDS_NOT_READ
                                                                            : IDS_TYPE_VALUE;
                blocking.emplace_back(&binding, theN6App.LoadString(reason));
            }
            // A text the field cannot take (empty, no number in the screen's format, a date
            // not written as "dd.mm.yyyy") would go out as another value.
            else if (const QString text = control.GetCurrentText(); !record.SetValueText(binding.fieldName, text))
                blocking.emplace_back(&binding, text.trimmed().isEmpty() ? theN6App.LoadString(IDS_TYPE_VALUE)
                                                                         : InvalidInputReason(field.type));
            // A bit set by the user among bits the device never sent, which would go out as zeros.
            else if (binding.fieldName.contains(QLatin1Char('.')) && !sentByDevice(binding.fieldName))
                blocking.emplace_back(&binding, theN6App.LoadString(IDS_NOT_READ));
        }
        // Blocks are gathered for every record, but only a changed or forced record acts on them;
        // an untouched record is skipped without a mark.
        if (!changed)
            continue;
        if (blocking.empty()) {
            // This is asked only when every control passed, and the first binding with a control
            // for the named field becomes the block.
            const auto [fieldName, reason] = RefusedField(record);
            for (const HartFieldBinding& binding : *writeBindings[i]) {
                if (!fieldName.isEmpty() && binding.control && binding.fieldName == fieldName) {
                    blocking.emplace_back(&binding, reason);
                    break;
                }
            }
        }
        if (blocking.empty()) {
            // With a null queue the call only checks and marks, and nothing is sent.
            if (queue)
                queue->push_back(&record);
            continue;
        }
        // What the user set stays on screen through the read-back after the write.
        for (const HartFieldBinding& binding : *writeBindings[i]) {
            // Every changed control of a held-back record keeps its value through the next read,
            // not only the blocking ones.
            if (binding.control && binding.control->IsChanged(FALSE))
                binding.control->keepThroughRead = true;
        }
        for (const auto& [binding, text] : blocking) {
            CHartControl& control = *binding->control;
            control.SetState(HART_STATE_ERROR, InsertHartArgument(writeErrorFormat, text));
            // A field merely not read yet takes the next read, as its advice says; one the
            // device had no value for waits for the user's.
            control.keepThroughRead = control.IsChanged(FALSE) || control.deviceHasNoValue;
            // heldBack gathers each block with its record number, field, reason and label, ready
            // for ShowHeldBackBox.
            heldBack.push_back({record.number, binding->fieldName, text, n6::FieldLabel(WidgetOf(binding->control)),
                                binding->control});
        }
    }
}

void CHartPageData::WriteDone()
{
    for (std::size_t i = 0; i < writeCommands.size() && i < writeBindings.size(); ++i) {
        const CHartCommand& record = writeCommands[i];
        if (!record.errorFlag)
            continue;
        // Every control of a failed record shows the same error.
        const QString text = InsertHartArgument(writeErrorFormat, ErrorTextOf(record));
        for (const HartFieldBinding& binding : *writeBindings[i]) {
            if (binding.control)
                binding.control->SetState(HART_STATE_ERROR, text);
        }
    }
}

BOOL CHartPageData::StartCyclic(QObject* notifyWindow, CHartDriver* driver)
{
    // A start is refused while one is running, without a driver, or for a negative command number.
    // cyclicCommand is then filled from the driver.
    if (cyclicRunning || !driver || cyclicCommandNumber < 0)
        return FALSE;
    if (!driver->GetCommand(cyclicCommandNumber, cyclicCommand))
        return FALSE;
    // The flag stays 0 when the driver does not start.
    cyclicRunning = driver->StartCyclic(&cyclicCommand, notifyWindow) ? 1 : 0;
    return cyclicRunning ? TRUE : FALSE;
}

void CHartPageData::StopCyclic(CHartDriver* driver)
{
    if (!cyclicRunning)
        return;
    if (driver)
        driver->StopCyclic();
    // The flag is cleared even without a driver, so a later start remains possible.
    cyclicRunning = 0;
}

void CHartPageData::BindCommandButton(QAbstractButton* button, int command)
{
    if (!button)
        return;
    // The level stays 0 until Bind reads the command's level; it is applied at once.
    m_commandButtons.push_back({button, command, 0});
    ApplyCommandButtons();
}

void CHartPageData::ApplyCommandButtons()
{
    for (const CommandButton& entry : m_commandButtons) {
        if (entry.button)
            entry.button->setEnabled(m_accessLevel >= entry.minAccessLevel);
    }
}

void CHartPageData::ReadPageNow()
{
    CTransmitterModule* module = CommandModule();
    if (!module || !module->driver) {
        ShowCommandError(theN6App.LoadString(IDS_NO_MODULE));
        return;
    }
    PrepareRead();
    // The queue holds pointers into readCommands, so it is cleared before and after the run to
    // leave no stale pointers in the module.
    module->commandQueue.clear();
    for (CHartCommand& record : readCommands)
        module->commandQueue.push_back(&record);
    module->RunCommandQueue(FALSE);
    module->commandQueue.clear();
    // ReadDone sorts out the answered and the failed records itself.
    ReadDone();
}

BOOL CHartPageData::RunPageCommand(int command, const HartRequestFields& fields, CHartCommand* result)
{
    CTransmitterModule* module = CommandModule();
    if (!module || !module->driver) {
        ShowCommandError(theN6App.LoadString(IDS_NO_MODULE));
        return FALSE;
    }
    // A fresh record comes from the driver, so the page's own records stay untouched.
    CHartCommand record;
    if (!module->driver->GetCommand(command, record)) {
        ShowCommandError(theN6App.LoadString(IDS_NO_PARAMETERS));
        return FALSE;
    }
    std::vector<HartHeldBackField> refused;
    for (const HartRequestField& field : fields) {
        // A value shown as read goes out as the device sent it, not as its rounded text.
        const auto* control = dynamic_cast<const CHartControl*>(field.source);
        // A field counts as read only when its text is both what the control shows and the
        // control's last read value; a text the user typed over it fails the first test.
        const bool asRead =
            control && field.text == control->GetCurrentText() && field.text == control->GetLastReadValue();
        if (asRead && control->HasReadValue() && SetFieldBytes(record, field.fieldName, control->readBytes))
            continue;
        // A value never read and not typed would go out as whatever the field shows: nothing.
        const bool notRead = asRead && !control->HasReadValue();
        // Every field is checked before anything is refused, so the box lists all the bad fields
        // at once.
        if (!notRead && record.SetValueText(field.fieldName, field.text))
            continue;
        CHartField info;
        record.GetFieldInfo(field.fieldName, info);
        const QString reason = notRead ? theN6App.LoadString(IDS_NOT_READ) : InvalidInputReason(info.type);
        MarkHeldBack(field.source, InsertHartArgument(writeErrorFormat, reason));
        refused.push_back({command, field.fieldName, reason, n6::FieldLabel(field.source)});
    }
    // A text the field cannot take would go out as another value: nothing is sent.
    if (!refused.empty()) {
        ShowHeldBackBox(refused);
        return FALSE;
    }
    module->commandQueue.clear();
    module->commandQueue.push_back(&record);
    // This is the count of failed commands. result receives the record even when the command
    // failed.
    const int failed = module->RunCommandQueue(TRUE);
    module->commandQueue.clear();
    if (result)
        *result = record;
    if (failed > 0) {
        ShowCommandError(InsertHartArgument(theN6App.LoadString(IDS_COMMAND_FAILED), record.errorText));
        return FALSE;
    }
    // What was typed for the device went to it.
    for (const HartRequestField& field : fields) {
        // The property is cleared only after success; after a failure it stays as it was.
        if (field.source)
            field.source->setProperty(kTypedNotSent, false);
    }
    return TRUE;
}
