#pragma once
// The monitor's options: the reload interval and the next reload time. Changes take effect
// in memory at once; they are saved when the monitor ends.

#include <QDialog>

class CMonitorSchedule;
class QDateTimeEdit;
class QLineEdit;

class COptionsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 138;
    static constexpr int IDC_INTERVAL = 1020;
    static constexpr int IDC_NEXT_UPDATE = 1021;

    explicit COptionsDlg(CMonitorSchedule& schedule, QWidget* parent = nullptr);

    QLineEdit* IntervalEdit() const { return m_interval; }
    QDateTimeEdit* NextUpdatePicker() const { return m_nextUpdate; }

public Q_SLOTS:
    // Closes only when the values pass their checks.
    void accept() override;

private:
    CMonitorSchedule& m_schedule;
    QLineEdit* m_interval = nullptr;
    QDateTimeEdit* m_nextUpdate = nullptr;
};
