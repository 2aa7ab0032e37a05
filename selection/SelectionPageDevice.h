#pragma once
// The device-family page of the selection wizard: every family of the selection database
// as a picture with its name; the user selects families by hand, all of them, those with
// an electrical output signal, or those that can be built with one float material. A
// right click opens a family's information page. Leaving the page hands the chosen
// families and the material to the selection run, once each chosen family has a device of
// that material (CFamilyFilter decides).

#include <QString>

#include "DialogPage.h"

class CHtmlTipListCtrl;
class CWinAppEx;
class QComboBox;
class QLabel;
class QPushButton;

class CPageDevice : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 130;
    enum {
        IDC_FAMILIES = 1001,
        IDC_FLOAT_MATERIAL = 1003,
        IDC_FLOAT_MATERIAL_LABEL = 1004,
        IDC_ALL_DEVICES = 1005,
        IDC_ELECTRICAL_OUTPUT = 1010
    };

    // Reads the families of g_dnmDb and the float materials of g_osrDb; hides the
    // application's splash window (when there is one) at the end.
    explicit CPageDevice(CWinAppEx* app = nullptr, QWidget* parent = nullptr);
    ~CPageDevice() override;

    LRESULT setData() override;
    // The candidate lists and the order's float material; 1 (after a box) when a chosen
    // family has no device of the chosen material.
    LRESULT getData() override;

    QWidget* Control(int id) const;
    CHtmlTipListCtrl* FamilyList() const { return m_families; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadFamilies();
    // Before the families are read: the selection database installed now, the list filled
    // anew from it when an update replaced it, with the families chosen before chosen again.
    // False (after a box) when a chosen family is gone from the new file.
    bool FollowSelectionDatabase();
    // The materials of the device database's state now; the chosen one stays chosen while
    // it is listed.
    void FillFloatMaterials();
    // Before the list is offered or the choice checked: the device database installed now (an
    // update may have replaced it), the list filled anew when its revision is another.
    void FollowInstalledDatabase();
    void OnFloatMaterialSelected();
    // Tells the user that the families could not be checked against the material (none changed).
    void TellFamiliesNotRead();
    void OnAllDevices();
    void OnElectricalOutput();
    void OnRightClick(const QPoint& position);
    int SelectedMaterialKey() const;

    CHtmlTipListCtrl* m_families = nullptr;
    QLabel* m_materialLabel = nullptr;
    QComboBox* m_floatMaterial = nullptr;
    QPushButton* m_allDevices = nullptr;
    QPushButton* m_electricalOutput = nullptr;
    // The device database's revision the material list was filled from.
    QString m_materialsRevision;
};
