#pragma once
// The monitor's test console: the core's state, a reload by hand, and one family
// calculation from typed-in inputs whose rows can be rounded, converted and filtered.
// The work is CCoreConsole's; the dialog moves the fields to and from its controls.

#include <QDialog>
#include <QHash>

#include "CoreConsole.h"

class QAbstractButton;
class QTreeWidget;

class CConsoleDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 132;
    static constexpr int IDC_ACTIVE_CALCULATIONS = 1004;
    static constexpr int IDC_UPDATE_DATABASE = 1005;
    static constexpr int IDC_DATABASE_STATUS = 1006;
    static constexpr int IDC_DEVICE_ID = 1007;
    static constexpr int IDC_FLOAT_MATERIAL = 1008;
    static constexpr int IDC_LIQUID = 1009;
    static constexpr int IDC_VOLUME_FLOW = 1010;
    static constexpr int IDC_QMAX = 1011;
    static constexpr int IDC_QFACTOR = 1012;
    static constexpr int IDC_RHO = 1013;
    static constexpr int IDC_ETA = 1014;
    static constexpr int IDC_P = 1015;
    static constexpr int IDC_T = 1016;
    static constexpr int IDC_RESULTS = 1017;
    static constexpr int IDC_CALCULATE = 1018;
    static constexpr int IDC_LAST_CALCULATION = 1019;
    static constexpr int IDC_CONVERT = 1020;
    static constexpr int IDC_ROUND = 1021;
    static constexpr int IDC_REFRESH = 1022;
    static constexpr int IDC_TEST_DEBUG = 1023;
    static constexpr int IDC_RHO_STANDARD = 1024;
    static constexpr int IDC_KAPPA = 1025;
    static constexpr int IDC_STANDARD_VOLUME_FLOW = 1026;
    static constexpr int IDC_FILTER = 1027;
    static constexpr int IDC_MAX_DEVIATION = 1028;
    static constexpr int IDC_STANDARD_SUBSTANCE = 1029;
    static constexpr int IDC_TEMPERATURE_CORRECTION = 1030;

    // The frame's last reading of the active calculations and the database status.
    CConsoleDlg(IOstrel32_CoreBase* core, int activeCalculations, int databaseStatus, QWidget* parent = nullptr);

    // The control of an id (edit, check box, label, button or the list).
    QWidget* Control(int id) const { return m_controls.value(id); }
    QTreeWidget* List() const { return m_list; }
    const ConsoleFields& Fields() const { return m_fields; }

    // Fields to controls (false) or controls to fields (true); taking stops at the first
    // value field that holds no number, with the framework's message.
    bool UpdateData(bool saveAndValidate);

private:
    void OnRefresh();
    void OnUpdateDatabase();
    void OnCalculate();
    void OnRound();
    void OnConvert();
    void OnFilter();
    void OnTemperatureCorrection();
    void ShowRows(const ConsoleRows& rows);
    void ShowRows(const std::optional<ConsoleRows>& rows);

    QWidget* AddControl(int id, QWidget* control);
    QAbstractButton* AddButton(int id, const QString& text, void (CConsoleDlg::*handler)());

    CCoreConsole m_console;
    ConsoleFields m_fields;
    QHash<int, QWidget*> m_controls;
    QTreeWidget* m_list = nullptr;
};
