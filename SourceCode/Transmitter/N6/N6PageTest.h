#pragma once
// The Test page: the loop test (command 40), the 4 mA and 20 mA trims (45, 46), restart,
// self test, factory defaults and acknowledging errors, and the additional device status of
// command 48 as lists of warnings and errors. No control is bound to a field; every button
// sends its own command.

#include <array>
#include <cstdint>

#include "N6Page.h"
#include "N6SwitchButtons.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace n6 {

class CPageTest : public CN6Page
{
    Q_OBJECT
public:
    // Texts of the status bits of command 48, per status byte and bit.
    struct StatusKey
    {
        int byte;
        int bit;
        const char* key;
        bool error; // false: a warning
    };
    static const StatusKey kStatusKeys[24];

    CPageTest(CN6Transmitter* module, QWidget* parent);

    void BindPage() override {}
    // Shows the status of command 48; replaces the bound display, which this page has not.
    void ReadDone() override;
    // The module ends: a loop test still on is ended on its device (command 40 with 0), which
    // would otherwise go on driving a fixed current into the loop. The trace log says how it went.
    void EndLoopTest();
    // The device took the identity written: a loop test it holds is still its own.
    void DeviceMoved(const std::array<std::uint8_t, 5>& from, const std::array<std::uint8_t, 5>& to);

    // The box of a loop test left on at the device before, once every page is done with it.
    void TellEndedWork() override;

protected:
    // Another device: the loop test shown was the last one's, and nothing goes to this one for it.
    // One that was on stays on at the device before, which may still drive its fixed current:
    // the logs say so at once, the box when every page is done with that device.
    void EndDeviceWork() override;

private:
    // A loop test that may still be on at its device: logText goes to the trace log and the
    // module's log, and a box says why (outcome) and how to end it.
    void TellLoopTestLeftOn(const QString& logText, const QString& outcome);
    void LogLoopTestLeftOn(const QString& logText);
    void ShowLoopTestLeftOn(const QString& outcome);
    // The level of the loop test: the one chosen while on, 0 when off.
    HartRequestFields LoopTest() const;
    // "Ein" or "Aus" stays pressed only when the device took the command.
    void OnLoopTestClicked();
    void OnLevelChosen();
    // Sends the command, then reads and shows the status whatever its outcome.
    void RunAndReadStatus(int command);

    QPushButton* m_loopOn;
    QPushButton* m_loopOff;
    // What the device's loop test is, as far as the page sent it; none pressed when not known.
    CSwitchButtons m_loopTest;
    // The unique id of the device the loop test was switched on at.
    std::array<std::uint8_t, 5> m_loopTestDevice{};
    // Why the loop test ended with the device before was left on, until the box said so.
    QString m_untoldLoopTest;
    QComboBox* m_level;
    QLineEdit* m_zeroCurrent;
    QLineEdit* m_spanCurrent;
    QPlainTextEdit* m_warnings;
    QPlainTextEdit* m_errors;
};

} // namespace n6
