#pragma once
// The Linearization page: the 13 support points of the transmitter's linearisation table
// with their configuration, captured currents (single or averaged over the poll) and the
// records of who linearised last. Cells hold the display form; reading and writing convert
// to and from the device's percent form (CLinearizationTable).

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "N6LinearizationTable.h"
#include "N6Page.h"

class CHartCheckButton;
class CHartComboBox;
class CHartEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace n6 {

class CPageLinearization : public CN6Page
{
    Q_OBJECT
public:
    static constexpr int kRows = CLinearizationTable::kRows;

    CPageLinearization(CN6Transmitter* module, QWidget* parent);

    void BindPage() override;
    void ReadDone() override;
    void PrepareWrite(std::vector<CHartCommand*>* queue) override;
    // Ends an averaging without storing it.
    LRESULT OnLeave(WPARAM wParam, LPARAM lParam) override;

    bool IsAveraging() const { return m_averaging; }

protected:
    // Adds the polled current to the average.
    void OnCyclicData() override;
    // An average being taken ends without a value: its currents were the last device's.
    void EndDeviceWork() override;

private:
    struct SavedCell
    {
        QString text;
        QString lastRead;
    };
    void UpdateNominalCurrents();
    // Every row into device form for the write, the screen's texts saved: the cells the
    // user edited converted, the others as read. Whether an edited cell differs from the
    // device. An edited cell that cannot be converted goes out as read and lands in refused
    // with the reason.
    bool RowsToDevice(std::array<SavedCell, 2 * kRows>& saved, std::vector<std::pair<CHartEdit*, QString>>& refused);
    // The table's records stay back: every value the user changed in them is named and kept
    // through the read-back.
    void HoldBackTable(const std::vector<std::pair<CHartEdit*, QString>>& refused);
    // The screen's texts again after the write was prepared.
    void RestoreRows(const std::array<SavedCell, 2 * kRows>& saved);
    // The device's texts just read into display form, each kept as the cell's device text;
    // a kept cell (held back by the last write) keeps its screen text.
    void RowsFromDevice(const std::array<bool, 2 * kRows>& kept);
    void OnBegin();
    void OnCaptureModeChanged();
    void OnCaptureRow(int row);
    // The loop current of one command 3; nullopt after the box when it fails.
    std::optional<double> ReadCurrentOnce();
    void StartAveraging();
    double StopAveraging();

    std::array<CHartEdit*, kRows> m_scale{};
    std::array<CHartEdit*, kRows> m_flow{};
    std::array<CHartEdit*, kRows> m_current{};
    std::array<QPushButton*, kRows> m_capture{};
    std::array<QLineEdit*, kRows> m_nominal{};
    CHartEdit* m_fullScale;
    CHartComboBox* m_unit;
    CHartComboBox* m_flowType;
    CHartComboBox* m_flowReference;
    CHartComboBox* m_pressureReference;
    CHartComboBox* m_densityReference;
    CHartComboBox* m_medium;
    CHartComboBox* m_referenceMedium;
    std::array<CHartEdit*, 3> m_manufacturerRecord{};
    std::array<CHartEdit*, 3> m_userRecord{};
    CHartEdit* m_calibrations;
    CHartCheckButton* m_begin;
    QComboBox* m_captureMode;
    QLabel* m_progress;

    bool m_averaging = false;
    CLinearizationTable::CAverage m_average;
};

} // namespace n6
