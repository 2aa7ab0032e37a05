#pragma once
// The Output values page: the calibration and operating range, the present flow and
// counter (followed while the page is shown), the units, damping and low-flow cut-off that
// a write-all sends, and buttons that switch the cut-off and drive the counter at once.

#include <QString>

#include "N6Page.h"
#include "N6SwitchButtons.h"

class CHartCheckButton;
class CHartComboBox;
class CHartEdit;
class QButtonGroup;
class QPushButton;

namespace n6 {

class CPageOutputValues : public CN6Page
{
    Q_OBJECT
public:
    CPageOutputValues(CN6Transmitter* module, QWidget* parent);

    void BindPage() override;
    void ReadDone() override;

protected:
    // The flow and counter as polled.
    void OnCyclicData() override;
    // The cut-off and the counter as the last device took them say nothing of another one.
    void EndDeviceWork() override;

private:
    void BuildLayout();
    // The fields of the cut-off switched to the state, with the thresholds as typed.
    HartRequestFields LowFlowCutOff(const QString& state) const;
    // "On" or "Off" stays pressed only when the device took the command.
    void SwitchLowFlowCutOff(const QString& state);
    // "Start" or "Stop" the same.
    void SwitchCounter(const QString& state);

    CHartEdit* m_fullScale = nullptr;         // 1335
    CHartComboBox* m_fullScaleUnit = nullptr; // 1337
    CHartEdit* m_lowerRange = nullptr;        // 1260
    CHartEdit* m_lowerSensorLimit = nullptr;  // 1378
    CHartEdit* m_upperSensorLimit = nullptr;  // 1155
    CHartEdit* m_upperRange = nullptr;        // 1426
    CHartComboBox* m_rangeUnit = nullptr;     // 1257
    CHartEdit* m_flow = nullptr;              // 1330
    CHartComboBox* m_flowUnit = nullptr;      // 1332
    CHartCheckButton* m_cutOffOn = nullptr;   // 1297
    CHartCheckButton* m_cutOffOff = nullptr;  // 1294
    QButtonGroup* m_cutOffGroup = nullptr;
    // The cut-off as read or as the device last took it.
    CSwitchButtons m_cutOff;
    CHartEdit* m_cutOffOnValue = nullptr;   // 1298
    CHartEdit* m_cutOffOffValue = nullptr;  // 1295
    CHartEdit* m_damping = nullptr;         // 1399
    CHartEdit* m_counter = nullptr;         // 1119
    CHartComboBox* m_counterUnit = nullptr; // 1140
    QPushButton* m_counterStart = nullptr;  // 1138
    QPushButton* m_counterStop = nullptr;   // 1139
    // The counter as the device last took it.
    CSwitchButtons m_counterSwitch;
    QPushButton* m_counterReset = nullptr; // 1137
};

} // namespace n6
