#pragma once
// The Output limits page: the two limit switches B1 and B2, each set up as a flow limit
// with hysteresis or as a counter limit, with the present flow and counter and the
// switch's status from the device's additional status. Written by a write-all only.

#include <QString>
#include <array>

#include "N6Page.h"

class CHartComboBox;
class CHartControl;
class CHartEdit;
class CHartMultiLineEdit;
class QVBoxLayout;

namespace n6 {

class CPageOutputLimits : public CN6Page
{
    Q_OBJECT
public:
    static constexpr int kSwitches = 2;
    // The functions a switch's parameters depend on.
    static constexpr int kFlowLimit = 1;
    static constexpr int kCounterLimit = 2;

    CPageOutputLimits(CN6Transmitter* module, QWidget* parent);

    void BindPage() override;
    void ReadDone() override;

    // Editability of the switch's parameters by its function and the access level.
    void UpdateLimitSwitchControls(int index);

protected:
    // Controls that may not be edited now are no reason to write.
    bool CountsAsChange(const CHartControl& control) const override;

private:
    struct LimitSwitch
    {
        CHartComboBox* function = nullptr;
        CHartEdit* flow = nullptr;
        CHartEdit* flowLimit = nullptr;
        CHartEdit* hysteresis = nullptr;
        CHartComboBox* flowUnit = nullptr;
        CHartMultiLineEdit* flowStatus = nullptr;
        CHartEdit* counter = nullptr;
        CHartEdit* counterLimit = nullptr;
        CHartComboBox* counterUnit = nullptr;
        CHartMultiLineEdit* counterStatus = nullptr;

        // The nine controls the function decides on, with whether function 1 or 2 opens them.
        struct Parameter
        {
            CHartControl* control;
            bool flowFunction;
            bool counterFunction;
        };
        std::array<Parameter, 9> Parameters() const;
    };

    // The column of one switch, its controls made.
    QVBoxLayout* BuildSwitch(int index);
    int FunctionOf(int index) const;
    // The k-th record of that number in the read or write records, or null.
    CHartCommand* NthCommand(int number, int k, BOOL read);

    std::array<LimitSwitch, kSwitches> m_switches;
};

} // namespace n6
