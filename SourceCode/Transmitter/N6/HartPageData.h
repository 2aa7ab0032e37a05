#pragma once
// The HART side of a plug-in page: its read and write commands, the bindings of command
// fields to the page's controls, the command polled while the page is shown, and the two
// texts errors are reported with. The module binds it after connecting and drives reading
// and writing through it.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "HartCommand.h"
#include "WinTypes.h"

class CHartControl;
class CHartDriver;
class QObject;

struct HartFieldBinding
{
    CHartControl* control = nullptr;
    // With no control: the text written into the field on every write of the command.
    QString fixedValue;
    // A field name, optionally with ".ByteN" or ".BitN".
    QString fieldName;
};

using HartBindingList = std::vector<HartFieldBinding>;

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
    // Queues every write record one of whose controls changed, with all its fields set.
    virtual void PrepareWrite(std::vector<CHartCommand*>* queue);
    // Marks the controls of failed write records.
    virtual void WriteDone();
    // FALSE when already running, without driver, without cyclic command or its template.
    virtual BOOL StartCyclic(QObject* notifyWindow, CHartDriver* driver);
    virtual void StopCyclic(CHartDriver* driver);

    // Records from the driver's templates, then BindPage; nothing without a driver.
    void Bind(CHartDriver* driver);
    // The first read (or write) record of that number, or null.
    CHartCommand* FindCommand(int number, BOOL read);

    BOOL IsCyclicRunning() const { return cyclicRunning != 0; }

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

protected:
    // For BindPage: FALSE (with the error beep) when the numbers, records and binding
    // lists of a direction differ in length; TRUE otherwise.
    BOOL CheckListSizes() const;
    // Appends a binding to the list of the index-th read or write record.
    void AddBinding(BOOL read, std::size_t index, const QString& fieldName, CHartControl* control,
                    const QString& fixedValue = QString());
};
