#pragma once
// The substance page: the operating medium or the reference medium of the current
// conversion, whichever the main window chose with SelectedMedium before showing it. The
// unit combo set moves the values between the record and the controls and computes the
// standardised values; the page moves the medium between the document and the set, and
// takes a substance over from the substance selection dialog.

#include "DocumentPage.h"
#include "SubstanceControls.h"
#include "UnitComboSet.h"

class CPageSubstance : public CDocumentPage, public CUnitComboSet
{
    Q_OBJECT
public:
    static constexpr int IDD = 103;
    enum {
        IDC_AGGREGATE = 1004,
        IDC_NAME = 1005,
        IDC_FORMULA = 1006,
        IDC_TEMPERATURE = 1007,
        IDC_TEMPERATURE_UNIT = 1008,
        IDC_PRESSURE = 1009,
        IDC_PRESSURE_UNIT = 1010,
        IDC_DENSITY = 1011,
        IDC_DENSITY_UNIT = 1012,
        IDC_COMPRESSIBILITY = 1016,
        IDC_DENSITY_REFERENCE = 1017,
        IDC_PRESSURE_REFERENCE = 1018,
        IDC_SELECT_BY_NAME = 1019,
        IDC_SELECT_BY_FORMULA = 1020,
        IDC_FLOW_TYPE = 1021,
        IDC_VOLUME_REFERENCE = 1022,
        IDC_MAX_FLOW = 1023,
        IDC_FLOW_UNIT = 1024,
        IDC_TEMPERATURE_NORM = 1027,
        IDC_PRESSURE_NORM = 1028,
        IDC_DENSITY_NORM = 1029,
        IDC_COMPRESSIBILITY_NORM = 1031,
        IDC_FLOW_NORM = 1032,
        IDC_VOLUME_REFERENCE_LABEL = 1034,
        IDC_COMPRESSIBILITY_LABEL = 1035,
        IDC_DENSITY_DISPLAY = 1036,
        IDC_VISCOSITY = 1054,
        IDC_VISCOSITY_UNIT = 1055,
        IDC_VISCOSITY_NORM = 1056,
        IDC_FLOW_NORM_GROUP = 1080,
        IDC_FLOW_NORM_UNIT = 1081
    };

    explicit CPageSubstance(QWidget* parent = nullptr);
    ~CPageSubstance() override;

    // 0: operating medium, 1: reference medium; set by the main window.
    int SelectedMedium = 0;
    // The medium the last fill loaded, into which a store goes.
    int LoadedMedium = 0;

    QWidget* Control(int id) const;
    // Runs the substance selection dialog searching by "Medium" (the name) or
    // "Chem_Formel" (the formula) and takes its values over when the user confirms.
    void SelectSubstance(const QString& searchColumn);

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
    // The contents belong to the medium they were loaded for.
    int DataKey() const override { return SelectedMedium; }

private:
    void OnAggregateSelected();
    // Clears the device features that depend on the aggregate state, and tells the user
    // when one was chosen.
    void ResetDeviceFeatures();
    bool HasCurrentConversion() const;

    CSubstanceControls* m_controls = nullptr;
    // The substance database revision of the values the dialog gave since the page was loaded;
    // empty while the values are the order's.
    QString m_valuesRevision;
};
