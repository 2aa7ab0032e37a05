#pragma once
// The settings page of the selection program: the maximum deviation filter of the
// selection run (kept while the program runs), where the calibration program lies, the
// update settings of the embedded update dialog, and the language of the next start.

#include "DialogPage.h"
#include "Uplift.h"

class CNumericEdit;
class CUpdateSettingsDlg;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CPageConfiguration : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 149;
    enum {
        IDC_MAX_DEVIATION = 1051,
        IDC_OSR_PATH = 1058,
        IDC_BROWSE_OSR_PATH = 1072,
        IDC_UPLIFT_GROUP = 1074,
        IDC_LANGUAGE_GROUP = 1075,
        IDC_LANGUAGE = 1007
    };

    explicit CPageConfiguration(QWidget* parent = nullptr);
    ~CPageConfiguration() override;

    // The controls from the process-wide maximum deviation, the settings and "Uplift.xml".
    LRESULT setData() override;
    // The controls back into them; both files are written. Always 0: the page may be left,
    // also when a file could not be written (the user is told).
    LRESULT getData() override;

    QWidget* Control(int id) const;
    CUpdateSettingsDlg* UpdateSettingsDialog() const { return m_updateDlg; }

    static QString UpdateSettingsPath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnBrowseOsrPath();
    void OnLanguageChosen(int index);
    void PlaceUpdateSettingsDialog();

    double m_maxDeviation = 0.0;
    CNumericEdit* m_maxDeviationEdit = nullptr;
    QLineEdit* m_osrPath = nullptr;
    QPushButton* m_browse = nullptr;
    QGroupBox* m_upliftGroup = nullptr;
    CUpdateSettingsDlg* m_updateDlg = nullptr;
    QComboBox* m_language = nullptr;
    QString m_pageLanguage;
    // The protocol of "Uplift.xml" as read; another program may have chosen one not offered here.
    int m_loadedProtocol = -1;
    CUplift m_uplift;
};
