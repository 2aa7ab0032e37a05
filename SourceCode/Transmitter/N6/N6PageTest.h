#pragma once
// The Test page: the loop test (command 40), the 4 mA and 20 mA trims (45, 46), restart,
// self test, factory defaults and acknowledging errors, and the additional device status of
// command 48 as lists of warnings and errors. No control is bound to a field; every button
// sends its own command.

#include "N6Page.h"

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

private:
    // The level of the loop test: the one chosen while on, 0 when off.
    HartRequestFields LoopTest() const;
    void OnLevelChosen();
    // Sends the command, then reads and shows the status whatever its outcome.
    void RunAndReadStatus(int command);

    QPushButton* m_loopOn;
    QPushButton* m_loopOff;
    QComboBox* m_level;
    QLineEdit* m_zeroCurrent;
    QLineEdit* m_spanCurrent;
    QPlainTextEdit* m_warnings;
    QPlainTextEdit* m_errors;
};

} // namespace n6
