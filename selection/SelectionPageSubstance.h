#pragma once
// The medium page of the selection wizard: the operating medium and the wanted maximum
// flow, bound to the unit combo set with the selection program's own combo texts. Leaving
// stores the medium in the order's current conversion (CMediumCheck); towards the results
// page it is checked first, and an incomplete medium or one outside the devices' range keeps
// the wizard here.

#include "DialogPage.h"
#include "SubstanceControls.h"
#include "UnitComboSet.h"

class CPageSubstance : public CDialogPage, public CUnitComboSet
{
    Q_OBJECT
public:
    static constexpr int IDD = 131;
    enum {
        IDC_AGGREGATE = 1011,
        IDC_NAME = 1012,
        IDC_FORMULA = 1013,
        IDC_TEMPERATURE = 1014,
        IDC_TEMPERATURE_UNIT = 1015,
        IDC_PRESSURE = 1016,
        IDC_PRESSURE_UNIT = 1017,
        IDC_DENSITY = 1018,
        IDC_DENSITY_UNIT = 1019,
        IDC_COMPRESSIBILITY = 1022,
        IDC_DENSITY_REFERENCE = 1023,
        IDC_PRESSURE_REFERENCE = 1024,
        IDC_SELECT_BY_NAME = 1025,
        IDC_SELECT_BY_FORMULA = 1026,
        IDC_FLOW_TYPE = 1027,
        IDC_VOLUME_REFERENCE = 1028,
        IDC_MAX_FLOW = 1029,
        IDC_FLOW_UNIT = 1030,
        IDC_TEMPERATURE_NORM = 1033,
        IDC_PRESSURE_NORM = 1034,
        IDC_DENSITY_NORM = 1035,
        IDC_COMPRESSIBILITY_NORM = 1037,
        IDC_FLOW_NORM = 1038,
        IDC_VOLUME_REFERENCE_LABEL = 1040,
        IDC_COMPRESSIBILITY_LABEL = 1041,
        IDC_DENSITY_DISPLAY = 1056,
        IDC_VISCOSITY = 1064,
        IDC_VISCOSITY_UNIT = 1065,
        IDC_FLOW_NORM_GROUP = 1066,
        IDC_VISCOSITY_NORM = 1067,
        IDC_FLOW_NORM_UNIT = 1068
    };
    // wParam of WM_PAGE_GETDATA when the wizard goes elsewhere than to the results page.
    static constexpr WPARAM kLeaveWithoutChecks = 2;

    explicit CPageSubstance(QWidget* parent = nullptr);
    ~CPageSubstance() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT setData() override;
    // Stores the page; with wParam other than kLeaveWithoutChecks checks it: 1 (after a box)
    // keeps the wizard on the page.
    LRESULT Leave(WPARAM wParam);

    QWidget* Control(int id) const;
    // Runs the substance selection dialog searching by "Medium" (the name) or
    // "Chem_Formel" (the formula) and takes its values over when the user confirms.
    void SelectSubstance(const QString& searchColumn);

private:
    // The substance database revision of the medium values shown (SubstDbVersion).
    QString m_valuesRevision;
    void OnAggregateSelected();

    CSubstanceControls* m_controls = nullptr;
};
