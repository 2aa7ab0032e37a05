#pragma once
// What every page of the plug-in has: the dialog page with its tool bar button and name,
// the HART commands with their bindings, the owning module, the cyclic poll while the page
// is shown, and one tooltip window for the state of its HART controls.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "DialogPage.h"
#include "HartPageData.h"
#include "HtmlToolTipWnd.h"

class CHartDriver;
class CN6Transmitter;
class QPlainTextEdit;

// A page's dialog id, tool bar button, name and commands.
struct N6PageDescription
{
    int templateId = 0;
    int commandId = 0;
    int iconId = 0;
    // A string id of the plug-in (non-zero) or the name itself.
    unsigned nameId = 0;
    const char* name = "";
    std::vector<std::uint8_t> readCommands = {};
    std::vector<std::uint8_t> writeCommands = {};
    int cyclicCommand = 3;
    bool pollOnEnter = true;
};

class CN6Page : public CDialogPage, public CHartPageData
{
    Q_OBJECT
public:
    CN6Page(const N6PageDescription& description, CN6Transmitter* module, QWidget* parent);
    // Stops a poll of this page's record, which the driver's thread would write on.
    ~CN6Page() override;

    CN6Transmitter* Module() const { return m_module; }
    CHartDriver* Driver() const;

    QString GetPageName(const QString& languageCode) const override;
    // Starts the poll when the page polls on entering.
    LRESULT OnEnter(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLeave(WPARAM wParam, LPARAM lParam) override;
    // Starts the poll again when the page is shown and polls on entering but does not poll
    // (its driver was made anew).
    void ResumePoll();
    // Hands each polled answer to OnCyclicData, unless the module is changing its device: an
    // answer then may be the new device's, which no page takes before the change is done.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Another device was identified, served or not: everything the page shows or collects of
    // the last one ends here, alike for every page. Its poll halts, what the page still does
    // with that device ends, and every HART control of the page, bound to a field or filled by
    // the page (a status text, a placeholder), and every status list shows nothing of it.
    // Nothing is shown yet: the other pages end their work first. The labels of the changes
    // dropped.
    QStringList ForgetDevice() final;
    // Once every page forgot the device: says what became of the work ended (a box).
    virtual void TellEndedWork() {}

protected:
    // What the page still does with the last device (a loop test, an average being taken, a
    // recording) ends, and nothing of it goes any further. Shows nothing: what is to be told
    // waits for TellEndedWork.
    virtual void EndDeviceWork() {}
    // A list the page fills from the device itself, bound to no field: emptied with the device.
    static QPlainTextEdit* DeviceList(QPlainTextEdit* list);
    // A plain field (a line edit or an editable combo box) whose value a button of the page sends
    // to the device shown, bound to no field: emptied with the device, and named among the changes
    // dropped when a value typed or chosen there was not sent.
    template <typename Field>
    static Field* DeviceInput(Field* field)
    {
        MarkDeviceInput(field);
        return field;
    }
    CTransmitterModule* CommandModule() const override;
    // A polled answer has come into the cyclic record.
    virtual void OnCyclicData() {}
    // Starts the poll; box 1025 when it cannot.
    bool StartPoll();
    // Reads fields of the cyclic record behind the gate the poll thread writes it behind.
    template <typename Read>
    void ReadCyclicRecord(Read read)
    {
        LockCyclicRecord(true);
        read(cyclicCommand);
        LockCyclicRecord(false);
    }
    // A click sends the command at once with the request fields of that moment; the button
    // is usable only at the command's access level.
    void SendOnClick(QAbstractButton* button, int command, std::function<HartRequestFields()> fields = nullptr);
    // Gives the tooltip window to every HART control of the page, once its layout is built.
    void SetUpToolTips();

    // The Log page has no poll; the Linearization page polls only while it averages.
    bool m_pollOnEnter = true;

private:
    static void MarkDeviceInput(QWidget* field);
    // Empties a field of DeviceInput; its label when it held a value typed and not sent.
    static QString ForgetDeviceInput(QWidget* field);
    void LockCyclicRecord(bool lock);

    CN6Transmitter* m_module;
    unsigned m_nameId;
    QString m_name;
    CHtmlToolTipWnd m_toolTip;
};
