#pragma once
// The substance selection dialog ("Messstoff auswählen"): the user picks a substance of the
// substance database and the dialog calculates its density, viscosity and compressibility
// factor at the given temperature and pressure (CSubstanceSelection does the work; the
// dialog shows and collects). The substance page opens it from its "?" buttons.

#include <QDialog>

#include "SubstanceSelection.h"

class CNumericEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CSubstanceDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 194;
    enum {
        IDC_LIST = 1060,
        IDC_CONCENTRATION = 1088,
        IDC_TEMPERATURE = 1007,
        IDC_TEMPERATURE_UNIT = 1008,
        IDC_PRESSURE = 1009,
        IDC_PRESSURE_UNIT = 1010,
        IDC_PRESSURE_REFERENCE = 1018,
        IDC_DENSITY = 1011,
        IDC_VISCOSITY = 1054,
        IDC_COMPRESSIBILITY = 1015,
        IDC_STATUS = 1090,
        IDC_CALCULATE = 1089
    };

    explicit CSubstanceDlg(QWidget* parent = nullptr);
    ~CSubstanceDlg() override;

    // Stores the inputs, presets the compressibility from the order's operating medium
    // (1 without a current conversion) and runs the dialog: 1 taken over, 2 cancelled.
    int Run(const QString& searchColumn, const QString& searchText, int aggregate, double temperature,
            int temperatureUnitId, double pressure, int pressureUnitId, int pressureReference, double concentration);
    // Run without the modal loop: the dialog is filled and ready to be shown (tests).
    void Prepare(const QString& searchColumn, const QString& searchText, int aggregate, double temperature,
                 int temperatureUnitId, double pressure, int pressureUnitId, int pressureReference,
                 double concentration);

    // The outputs after 1.
    const CSubstanceSelection& Selection() const { return m_selection; }
    // The revision of the substance database the values of the last calculation came from;
    // empty before one was accepted.
    const QString& ValuesRevision() const { return m_valuesRevision; }
    QString StatusText() const;

    // The controls by dialog id.
    QWidget* Control(int id) const;

public Q_SLOTS:
    void OnCalculate();
    void accept() override; // "&Werte übernehmen"

private:
    void OnInitDialog();
    void OnListClick();
    void FillUnits(QComboBox* combo, QuantityKind kind, int selectId);
    void ShowState();
    // The numbers of the edits into the state; false (message shown) for one that is not a number.
    bool ReadControls();
    void SetStatus(const QString& text);

    QString m_valuesRevision;
    CSubstanceSelection m_selection;
    QTreeWidget* m_list = nullptr;
    QLabel* m_concentrationLabel = nullptr;
    CNumericEdit* m_concentration = nullptr;
    QLabel* m_concentrationUnit = nullptr;
    CNumericEdit* m_temperature = nullptr;
    QComboBox* m_temperatureUnit = nullptr;
    CNumericEdit* m_pressure = nullptr;
    QComboBox* m_pressureUnit = nullptr;
    QComboBox* m_pressureReference = nullptr;
    QLineEdit* m_density = nullptr;
    QLineEdit* m_viscosity = nullptr;
    QLabel* m_compressibilityLabel = nullptr;
    QLineEdit* m_compressibility = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_takeOver = nullptr;
    QPushButton* m_calculate = nullptr;
};
