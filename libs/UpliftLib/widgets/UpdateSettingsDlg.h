#pragma once
// The update settings dialog: protocol, base location and schedule. It lives embedded in a
// host page (CUplift::CreateSettingsDialog with embedded TRUE) or runs as a popup with Save
// and Cancel (DoModal). Texts are built in, German for "de", English otherwise.

#include <QDialog>
#include <memory>

#include "DynDialog.h"
#include "UpdateSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CUpdateSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    enum ControlId : int {
        IDC_PROTOCOL_LABEL = 1000,
        IDC_PROTOCOL = 1001,
        IDC_BASEDIR_LABEL = 1002,
        IDC_BASEDIR = 1003,
        IDC_SCHEDULE_LABEL = 1004,
        IDC_SCHEDULE = 1005,
        IDC_TIME_LABEL = 1006,
        IDC_TIME = 1007,
        IDC_DAY_LABEL = 1008,
        IDC_DAY = 1009,
        IDC_MONDAY = 1010, // to IDC_SATURDAY 1015
        IDC_SUNDAY = 1016,
        IDC_SAVE = 1017,
        IDC_CANCEL = 2,
    };
    // Items of the schedule list (their data).
    enum ScheduleItem : int {
        SCHEDULE_MANUALLY = 1,
        SCHEDULE_EVERYSTART,
        SCHEDULE_DAILY,
        SCHEDULE_WEEKLY,
        SCHEDULE_MONTHLY,
        SCHEDULE_INTERVAL
    };

    explicit CUpdateSettingsDlg(QWidget* parent = nullptr);
    ~CUpdateSettingsDlg() override;

    void SetLanguage(const QString& language) { m_language = language; }
    // Which sources the protocol list offers; set before the dialog is created.
    BOOL m_offerFtp = TRUE;
    BOOL m_offerHttp = TRUE;
    BOOL m_offerFolder = TRUE;

    // Builds the layout once; embedded, creates the window as a child of the parent at once,
    // else prepares a popup whose window DoModal creates.
    BOOL CreateFromTemplate(BOOL embedded, QWidget* parent);
    // IDOK (1) after Save, IDCANCEL (2) otherwise.
    int DoModal();

    // A schedule that would never run (FindScheduleFault: no time of the form hh:mm, no day of
    // the week, a day out of range) is refused: false, the user told in a box that starts with
    // the field's name, that field focused, the choice kept as it is.
    bool CheckSchedule();

    void SetSettings(const UpdateSettings& settings);
    // The controls' values; a changed schedule gets its next update time.
    UpdateSettings GetSettings();

    QWidget* GetControl(int id) const { return CDynDialog::ControlOf(this, id); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateWindowControls();
    void OnInitDialog();
    void FillControls();
    void ReadControls();
    // The schedule text the controls give.
    QString ScheduleOfControls() const;
    void ShowScheduleControls();
    QComboBox* Combo(int id) const;
    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;
    bool German() const { return m_language == QLatin1String("de"); }

    QString m_dayLabel;
    QString m_intervalLabel;
    std::unique_ptr<CDynDialog> m_template;
    UpdateSettings m_settings;
    QString m_givenSchedule;
    QString m_language;
    BOOL m_embedded = FALSE;
    bool m_created = false;
};
