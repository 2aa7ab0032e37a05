#pragma once
// The HART side of a plug-in page: its read and write commands, the bindings of command
// fields to the page's controls, the command polled while the page is shown, and the two
// texts errors are reported with. The module binds it after connecting and drives reading
// and writing through it.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "HartCommand.h"
#include "WinTypes.h"

class CHartControl;
class CHartDriver;
class CTransmitterModule;
class QAbstractButton;
class QObject;
class QWidget;

struct HartFieldBinding
{
    CHartControl* control = nullptr;
    // With no control: the text written into the field on every write of the command.
    QString fixedValue;
    // A field name, optionally with ".ByteN" or ".BitN".
    QString fieldName;
};

using HartBindingList = std::vector<HartFieldBinding>;

// A field of a changed write record that kept the record from being sent, and why.
struct HartHeldBackField
{
    int command = 0;
    QString fieldName;
    QString reason;
    // The field's label on the page, as the box names it.
    QString label;
    const CHartControl* control = nullptr;
};

// A request field of a command a page button sends: field name, value text and the page
// field the text comes from (named and marked when the text cannot go out).
struct HartRequestField
{
    QString fieldName;
    QString text;
    QWidget* source = nullptr;
};
using HartRequestFields = std::vector<HartRequestField>;

// The property of a plain page field that holds a value the user typed or chose there and no
// command sent yet.
inline constexpr const char* kTypedNotSent = "n6TypedNotSent";

// The box that names the values not sent and what the user can do about each.
void ShowHeldBackBox(const std::vector<HartHeldBackField>& heldBack);
// Why a field cannot take a text: no number in the screen's format (with an example), no
// date, or any other text the field refuses.
QString InvalidInputReason(std::uint8_t fieldType);
// Marks a page field whose value was not sent with the error state and the reason.
void MarkHeldBack(QWidget* field, const QString& errorText);

class CHartPageData
{
public:
    CHartPageData();
    virtual ~CHartPageData();
    CHartPageData(const CHartPageData&) = delete;
    CHartPageData& operator=(const CHartPageData&) = delete;

    // The page appends its bindings to the lists (after CheckListSizes).
    virtual void BindPage() = 0;
    // Controls of write records editable when the level reaches the record's minimum.
    virtual void SetAccessLevel(int level);
    virtual void PrepareRead();
    // Shows the answers, or the read error, in the bound controls.
    virtual void ReadDone();
    // Queues every write record one of whose controls changed. A record starts from the bytes
    // the device sent for its fields (the read records that share its controls); only what the
    // user changed is set from the screen, so every field, byte and bit not changed goes back
    // as it was read. A changed record stays back (in heldBack) when a field was neither read
    // nor set by the user, or cannot take the text shown.
    virtual void PrepareWrite(std::vector<CHartCommand*>* queue);
    // Marks the controls of failed write records.
    virtual void WriteDone();
    // The device took these records of a write: what they sent is the value read of the
    // fields they carry, so that nothing the device holds counts as a change.
    void TakeSent(const std::vector<CHartCommand*>& sent);
    // FALSE when already running, without driver, without cyclic command or its template.
    virtual BOOL StartCyclic(QObject* notifyWindow, CHartDriver* driver);
    virtual void StopCyclic(CHartDriver* driver);

    // Another device was identified: every bound control forgets what was read, what the user
    // changed without writing it is dropped, since it was meant for the last device, and no byte
    // read from the last device is written again. The labels of the values dropped.
    virtual QStringList ForgetDevice();
    // Records from the driver's templates, then BindPage; nothing without a driver.
    void Bind(CHartDriver* driver);
    // The first read (or write) record of that number, or null.
    CHartCommand* FindCommand(int number, BOOL read);

    BOOL IsCyclicRunning() const { return cyclicRunning != 0; }
    // The level last given to SetAccessLevel.
    int AccessLevelGiven() const { return m_accessLevel; }

    // Sends one command at once through the module's queue, with progress. Boxes 1026
    // without module or driver, 1024 when the descriptions lack the command, the held-back
    // box (nothing sent) when a field cannot take its text, and 1023 with its error text
    // when it fails. TRUE when it ran without error; the record run is
    // copied to result when one is given.
    BOOL RunPageCommand(int command, const HartRequestFields& fields = {}, CHartCommand* result = nullptr);
    // Reads every read record at once through the module's queue, without progress, and
    // shows the answers; failures show in the controls only. Box 1026 without module or driver.
    void ReadPageNow();
    // The button is enabled by SetAccessLevel only when the level reaches the command's
    // minimum access level (known from Bind; until then, and for a command the driver
    // lacks, the button stays enabled so that its click can say why nothing is sent).
    void BindCommandButton(QAbstractButton* button, int command);

    std::vector<std::uint8_t> readCommandNumbers;
    std::vector<CHartCommand> readCommands;
    std::vector<std::unique_ptr<HartBindingList>> readBindings;
    std::vector<std::uint8_t> writeCommandNumbers;
    std::vector<CHartCommand> writeCommands;
    std::vector<std::unique_ptr<HartBindingList>> writeBindings;
    CHartCommand cyclicCommand;
    int cyclicCommandNumber = -1;
    int cyclicRunning = 0;
    QString readErrorFormat = QStringLiteral("HART READ ERROR %s");
    QString writeErrorFormat = QStringLiteral("HART WRITE ERROR %s");
    // What the last PrepareWrite held back.
    std::vector<HartHeldBackField> heldBack;

protected:
    // The module whose driver and queue the page's buttons use; none by default.
    virtual CTransmitterModule* CommandModule() const { return nullptr; }
    // For BindPage: FALSE (with the error beep) when the numbers, records and binding
    // lists of a direction differ in length; TRUE otherwise.
    BOOL CheckListSizes() const;
    // Appends a binding to the list of the index-th read or write record.
    void AddBinding(BOOL read, std::size_t index, const QString& fieldName, CHartControl* control,
                    const QString& fixedValue = QString());
    // The same for the first read or write record of the command.
    void BindField(BOOL read, int command, const QString& fieldName, CHartControl* control,
                   const QString& fixedValue = QString());
    // The index of the k-th read or write record of the command; the list's length when it has none.
    std::size_t RecordIndex(BOOL read, int command, int k = 0) const;
    // Whether a change the control shows is a reason to send its record (else its text only
    // goes out with another change of the record).
    virtual bool CountsAsChange(const CHartControl& control) const;
    // A field of a write record, filled as it would go out, whose value no device may be given
    // (a medium no medium can be), and why: the record stays back as one whose text the field
    // cannot take. An empty field name when the record may go.
    virtual std::pair<QString, QString> RefusedField(CHartCommand& record) const;
    // The device took the record sent in place of the write record of that index: its
    // controls, and those of the read records showing the same fields, take what was sent as
    // read, and the next write starts from those bytes.
    void TakeSent(std::size_t write, const CHartCommand& sent);

    // Write records the next PrepareWrite treats as changed although none of their controls is.
    std::vector<const CHartCommand*> forcedWrites;

private:
    struct CommandButton
    {
        QPointer<QAbstractButton> button;
        int command = 0;
        int minAccessLevel = 0;
    };
    void ApplyCommandButtons();

    // Sets the fields of the write record from the bytes the device last sent for them; the
    // names of the fields set.
    std::vector<QString> SetFromDevice(std::size_t write);

    std::vector<CommandButton> m_commandButtons;
    int m_accessLevel = 0;
    // By read record: the bytes of each field as the device last answered them.
    std::vector<std::map<QString, QByteArray>> m_deviceFields;
};
