#pragma once
// The device page: the device type chosen from its pictures, then cone size, cone, float
// shape, float material, indicator and transmitter, each list offering only what a device
// variant of the choices above has for the operating medium; experts also see the
// user-defined data (standard data, alpha-Ru table, float diameter, mass and density).
// CDeviceCascade holds the logic; the page shows its state and hands choices on.

#include <array>

#include "DeviceCascade.h"
#include "DocumentPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class CPageDevice : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 106;
    enum {
        IDC_TYPES = 1041,
        IDC_CONE_SIZE = 1042,
        IDC_CONE = 1043,
        IDC_FLOAT = 1044,
        IDC_FLOAT_MATERIAL = 1045,
        IDC_INDICATOR = 1046,
        IDC_TRANSMITTER = 1053,
        IDC_EXPERT_GROUP = 1064,
        IDC_USE_STANDARD_DATA = 1065,
        IDC_ALPHA_RU_TABLE = 1055,
        IDC_FLOAT_DIAMETER = 1066,
        IDC_FLOAT_MASS = 1069,
        IDC_FLOAT_DENSITY = 1071
    };

    explicit CPageDevice(QWidget* parent = nullptr);

    // The lists from the device database and the expert controls for the user's level.
    void OnInitPage() override;
    QWidget* Control(int id) const;
    const CDeviceCascade& Cascade() const { return m_cascade; }

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;

private:
    // A type activated (clicked, Enter) is chosen again, which resets the features below it.
    void OnDeviceTypeActivated(QListWidgetItem* item);
    // The highlight moved to another type (a key, a press): that type is chosen, so the list
    // never shows one type while the order holds another.
    void OnDeviceTypeMoved();
    void OnFeatureSelected(int level, int index);
    void OnUseStandardData();
    void ShowExpertControls(bool show);
    // The expert controls into the cascade's state; a float value that is no number is
    // reported and keeps its previous value.
    void ReadControls();
    void ShowState();

    CDeviceCascade m_cascade;
    QListWidget* m_types = nullptr;
    // The type the highlight has just chosen; the click or Enter that ends that move chooses
    // nothing more. -1 once anything else is chosen.
    int m_typeJustChosen = -1;
    std::array<QComboBox*, CDeviceCascade::LevelCount> m_lists{};
    QGroupBox* m_expertGroup = nullptr;
    QCheckBox* m_useStandardData = nullptr;
    QComboBox* m_alphaRuTable = nullptr;
    QLineEdit* m_floatDiameter = nullptr;
    QLineEdit* m_floatMass = nullptr;
    QLineEdit* m_floatDensity = nullptr;
};
