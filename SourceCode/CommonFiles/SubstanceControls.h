#pragma once
// The medium and flow controls that the calibration program's substance page and the
// selection program's medium page share: built into the page's unit combo set, laid out,
// named by the page's control ids, their lists filled, and the standardised values
// recomputed when a value field is left or a unit chosen, and a substance from the dialog
// taken over by one rule. The page keeps what differs: what choosing the state does, what
// else a take-over of another state resets, where the medium is stored.

#include <QObject>
#include <QString>

class CSubstanceDlg;
class CSubstanceSelection;
class CUnitComboSet;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

class CSubstanceControls : public QObject
{
    Q_OBJECT
public:
    // A page's control ids; every page names them alike (IDC_AGGREGATE ...).
    struct ControlIds
    {
        int aggregate, name, formula, temperature, temperatureUnit, pressure, pressureUnit, density, densityUnit,
            compressibility, densityReference, pressureReference, selectByName, selectByFormula, flowType,
            volumeReference, maxFlow, flowUnit, temperatureNorm, pressureNorm, densityNorm, compressibilityNorm,
            flowNorm, volumeReferenceLabel, compressibilityLabel, densityDisplay, viscosity, viscosityUnit,
            viscosityNorm, flowNormGroup, flowNormUnit;

        template <typename Page>
        static constexpr ControlIds Of()
        {
            return {Page::IDC_AGGREGATE,
                    Page::IDC_NAME,
                    Page::IDC_FORMULA,
                    Page::IDC_TEMPERATURE,
                    Page::IDC_TEMPERATURE_UNIT,
                    Page::IDC_PRESSURE,
                    Page::IDC_PRESSURE_UNIT,
                    Page::IDC_DENSITY,
                    Page::IDC_DENSITY_UNIT,
                    Page::IDC_COMPRESSIBILITY,
                    Page::IDC_DENSITY_REFERENCE,
                    Page::IDC_PRESSURE_REFERENCE,
                    Page::IDC_SELECT_BY_NAME,
                    Page::IDC_SELECT_BY_FORMULA,
                    Page::IDC_FLOW_TYPE,
                    Page::IDC_VOLUME_REFERENCE,
                    Page::IDC_MAX_FLOW,
                    Page::IDC_FLOW_UNIT,
                    Page::IDC_TEMPERATURE_NORM,
                    Page::IDC_PRESSURE_NORM,
                    Page::IDC_DENSITY_NORM,
                    Page::IDC_COMPRESSIBILITY_NORM,
                    Page::IDC_FLOW_NORM,
                    Page::IDC_VOLUME_REFERENCE_LABEL,
                    Page::IDC_COMPRESSIBILITY_LABEL,
                    Page::IDC_DENSITY_DISPLAY,
                    Page::IDC_VISCOSITY,
                    Page::IDC_VISCOSITY_UNIT,
                    Page::IDC_VISCOSITY_NORM,
                    Page::IDC_FLOW_NORM_GROUP,
                    Page::IDC_FLOW_NORM_UNIT};
        }
    };
    // The program's string ids of the group titles and labels.
    struct TextIds
    {
        unsigned mediumGroup, aggregate, name, formula, temperature, pressure, density, viscosity, compressibility,
            flowGroup, flowType, maxFlow, volumeReference, normGroup, columnDimension, columnReference;
    };
    struct Layout
    {
        ControlIds ids;
        TextIds texts;
        // The volume reference stands above the maximum flow (else below it).
        bool volumeReferenceFirst = false;
        // The standardised values' column has the norm group's title as its heading.
        bool normHeading = false;
    };

    // Builds the controls on the page and binds them to the set, whose combo texts are
    // already chosen; the lists are filled, nothing is applied yet.
    CSubstanceControls(QWidget* page, CUnitComboSet& set, const Layout& layout);

    QGroupBox* FlowNormGroup() const { return m_flowNormGroup; }
    QLabel* FlowNormUnit() const { return m_flowNormUnit; }
    QPushButton* SelectByName() const { return m_selectByName; }
    QPushButton* SelectByFormula() const { return m_selectByFormula; }

    // ReadControls and ComputeNormValues.
    void Recompute();
    // Recomputes; false (a box naming the field, which gets the focus) when a value is one no
    // medium can have or gives a standardised value that is not finite (ImpossibleMediumValue).
    bool CheckValues();
    // Runs the substance dialog from what the page shows, searching by "Medium" (the name
    // typed) or "Chem_Formel" (the formula); true when the user took a substance over whose
    // name and formula the order can hold (else a box names the field).
    bool RunSubstanceDialog(CSubstanceDlg& dialog, const QString& searchColumn);
    // Shows the substance the dialog gave: name, formula, its aggregate state, temperature,
    // pressure, viscosity, density and compressibility factor, then recomputes. A gas's
    // density is that of the temperature and pressure entered, so it is taken as the
    // operating density; a liquid's as the normal one. The maximum flow keeps its meaning.
    // True when the substance's state differs from the one shown before.
    bool TakeOver(const CSubstanceSelection& result);

Q_SIGNALS:
    // A "?" button: the search column as for RunSubstanceDialog.
    void SelectSubstanceClicked(const QString& searchColumn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog's temperature, pressure, viscosity and density in their units.
    void ShowConditions(const CSubstanceSelection& result);

    CUnitComboSet& m_set;
    TextIds m_texts;
    QGroupBox* m_flowNormGroup = nullptr;
    QLabel* m_flowNormUnit = nullptr;
    QPushButton* m_selectByName = nullptr;
    QPushButton* m_selectByFormula = nullptr;
};
