#pragma once
// The renderer settings page of the scale page: a list of the output media and, right of
// it, the pane of the one selected (none until the user selects one).

#include "DialogPage.h"
#include "PageHost.h"

class CScaleRendererFobaConfigDlg;
class CScaleRendererGdiConfigDlg;
class QTreeWidget;

class CPageScaleConfig : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 200;
    static constexpr int IDC_RENDERER_LIST = 1128;
    static constexpr int IDC_PANE_AREA = 1129;
    // Item data of the list: the string ids of the texts.
    static constexpr int kPrinterItem = 290;
    static constexpr int kLaserItem = 291;

    explicit CPageScaleConfig(QWidget* parent = nullptr);
    ~CPageScaleConfig() override;

    LRESULT setData() override;
    LRESULT getData() override;

    // Leaves the visible pane (it may refuse) and shows the target; none hides both.
    void ShowPane(CDialogPage* target);
    void SelectListItem(CDialogPage* pane);
    CDialogPage* VisiblePane() const { return m_panes.CurrentPage(); }
    CScaleRendererGdiConfigDlg* PrinterPane() const { return m_printerPane; }
    CScaleRendererFobaConfigDlg* LaserPane() const { return m_laserPane; }
    QTreeWidget* List() const { return m_list; }

private:
    void OnRendererChanged();

    CScaleRendererGdiConfigDlg* m_printerPane = nullptr;
    CScaleRendererFobaConfigDlg* m_laserPane = nullptr;
    CPageHost m_panes{PageSwitchOrder::SendDataMayStay};
    QTreeWidget* m_list = nullptr;
};
