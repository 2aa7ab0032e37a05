/*
 * A renderer settings page made of a list of two output media and a pane area in which the two
 * renderer panes are stacked in one cell. Each list item stores, as its data, the string id it
 * took its text from. Selecting an item goes through OnRendererChanged to ShowPane and the
 * CPageHost m_panes. The host's PageChecked signal comes back through SelectListItem, so the list
 * follows the pane actually shown. The page starts with no pane shown, and getData stores only the
 * current pane.
 */
#include "PageScaleConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

#include "CalibrationStringIds.h"
#include "ResourceStrings.h"
#include "ScaleRendererConfigDlgs.h"

CPageScaleConfig::CPageScaleConfig(QWidget* parent) : CDialogPage(IDD, parent)
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(IDC_RENDERER_LIST));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({LoadResString(IDS_OUTPUT_MEDIUM)});
    m_list->header()->setSectionsClickable(false);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMaximumWidth(180);
    for (const int id : {kPrinterItem, kLaserItem}) {
        // The same id supplies the item's text and its user data, which OnRendererChanged and
        // SelectListItem compare.
        auto* item = new QTreeWidgetItem(m_list, {LoadResString(unsigned(id))});
        item->setData(0, Qt::UserRole, id);
    }

    auto* area = new QWidget(this);
    area->setObjectName(QString::number(IDC_PANE_AREA));
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_printerPane = new CScaleRendererGdiConfigDlg(area);
    m_laserPane = new CScaleRendererFobaConfigDlg(area);
    // Both panes start hidden and share cell (0,0), so at most the one the host shows is visible.
    for (CDialogPage* pane : {static_cast<CDialogPage*>(m_printerPane), static_cast<CDialogPage*>(m_laserPane)}) {
        pane->hide();
        areaLayout->addWidget(pane, 0, 0);
    }

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(area, 1);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CPageScaleConfig::OnRendererChanged);
    connect(&m_panes, &CPageHost::PageChecked, this, &CPageScaleConfig::SelectListItem);
    // No pane is shown until an item is selected.
    ShowPane(nullptr);
}

CPageScaleConfig::~CPageScaleConfig() = default;

LRESULT CPageScaleConfig::setData()
{
    // A pane reloads its values only when it is shown.
    return 0;
}

LRESULT CPageScaleConfig::getData()
{
    m_panes.StoreCurrentPage();
    return 0;
}

void CPageScaleConfig::OnRendererChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // If the selection is cleared, the pane that is visible stays as it is.
    if (selected.isEmpty())
        return;
    // Single selection mode allows at most one selected item, so the front item is the choice.
    const int id = selected.front()->data(0, Qt::UserRole).toInt();
    if (id == kLaserItem)
        ShowPane(m_laserPane);
    else if (id == kPrinterItem)
        ShowPane(m_printerPane);
}

void CPageScaleConfig::ShowPane(CDialogPage* target)
{
    if (target)
        m_panes.ShowPage(target);
    else
        m_panes.LeavePage();
}

void CPageScaleConfig::SelectListItem(CDialogPage* pane)
{
    // A pane that is neither of the two leaves the list untouched.
    const int id = pane == m_printerPane ? kPrinterItem : pane == m_laserPane ? kLaserItem : 0;
    if (!id)
        return;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == id) {
            // In single selection mode, setting the current item also selects it. This can emit
            // itemSelectionChanged and re-enter OnRendererChanged for the pane just shown.
            m_list->setCurrentItem(item);
            return;
        }
    }
}
