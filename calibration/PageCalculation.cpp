/*
 * Shows the order's conversions as a flat list and turns clicks and the button into WM_COMMAND
 * messages posted to the page itself, which WindowProc hands to OnCommand. Selecting a conversion
 * is wrapped between a store and a reload of the visible page. Edits on that page therefore go
 * into the conversion that was current, and its controls then show the new one. Selecting, adding
 * and renaming write through the CConversionList at once, so StoreToDocument has nothing to store.
 */
#include "PageCalculation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "OrderDocument.h"
#include "RenameConversionDlg.h"
#include "ResourceStrings.h"

namespace {

// Null while no application object exists; the helpers below then do nothing.
CMainDlg* MainDialog()
{
    return theApp ? theApp->MainDialog : nullptr;
}

// WM_PAGE_GETDATA (set 0) or WM_PAGE_SETDATA to the visible page.
void SendToVisiblePage(int set)
{
    if (CMainDlg* dialog = MainDialog())
        dialog->SendPageMessage(set);
}
} // namespace

CPageCalculation::CPageCalculation(QWidget* parent)
    : CDocumentPage(IDD, DataScope::Conversion, parent), m_conversions(g_orderDocument)
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSortingEnabled(false);
    m_list->setHeaderLabels({LoadResString(IDS_COLUMN_NUMBER), LoadResString(IDS_COLUMN_NAME)});
    m_list->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    m_list->header()->resizeSection(0, 100);
    m_list->header()->resizeSection(1, 250);
    m_list->header()->setSectionsClickable(false);
    m_newButton = new QPushButton(LoadResString(IDS_NEW_CONVERSION), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadResString(IDS_CONVERSIONS), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The row index is the offset from ID_SELECT_CONVERSION: a click on row 3 posts 42003.
        PostWindowMessage(this, WM_COMMAND, ID_SELECT_CONVERSION + m_list->indexOfTopLevelItem(item));
    });
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { RenameConversion(m_list->indexOfTopLevelItem(item)); });
    connect(m_newButton, &QPushButton::clicked, this,
            [this] { PostWindowMessage(this, WM_COMMAND, ID_NEW_CONVERSION); });
}

LRESULT CPageCalculation::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        return OnCommand(static_cast<int>(wParam)) ? 0 : 1;
    return CDocumentPage::WindowProc(message, wParam, lParam);
}

void CPageCalculation::FillList()
{
    // The rows are refilled in place: a click selects a conversion and refills the list,
    // and the second click of a double click must still find its row to rename it.
    const std::vector<CConversionList::Row> rows = m_conversions.Rows();
    // Surplus rows are deleted from the end, existing rows are rewritten and missing rows are
    // appended, so the items that stay remain the same objects.
    while (m_list->topLevelItemCount() > static_cast<int>(rows.size()))
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(i));
        if (!item) {
            item = new QTreeWidgetItem;
            item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
            m_list->addTopLevelItem(item);
        }
        item->setText(0, rows[i].Number);
        item->setText(1, rows[i].Name);
    }
    // A negative selected row leaves the current item as it is.
    if (const int selected = m_conversions.SelectedRow(); selected >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(selected));
}

void CPageCalculation::LoadFromDocument()
{
    FillList();
}

LRESULT CPageCalculation::StoreToDocument()
{
    return 0; // the list changes the document as the user works
}

bool CPageCalculation::OnCommand(int commandId)
{
    // Ids 42000 to 42100 inclusive select the conversion at id − 42000; 42007 selects conversion
    // 7.
    if (commandId >= ID_SELECT_CONVERSION && commandId <= ID_LAST_SELECT_CONVERSION) {
        SelectConversion(commandId - ID_SELECT_CONVERSION);
        return true;
    }
    if (commandId == ID_NEW_CONVERSION) {
        AddConversion();
        return true;
    }
    return false;
}

void CPageCalculation::SelectConversion(int index)
{
    // The visible page first writes its controls into the conversion that is still current.
    SendToVisiblePage(0);
    m_conversions.Select(index);
    // WM_STATUS_TEXT with lParam 0 only refreshes the status bar, so its conversion part shows the
    // new current conversion.
    if (CMainDlg* dialog = MainDialog())
        SendWindowMessage(dialog, WM_STATUS_TEXT, 0, 0);
    FillList();
    // The visible page then fills its controls from the newly current conversion.
    SendToVisiblePage(1);
}

void CPageCalculation::AddConversion()
{
    SendToVisiblePage(0);
    const int index = m_conversions.Add();
    // A negative index means nothing was added; the visible page has already stored, and nothing
    // is reloaded.
    if (index < 0)
        return;
    // Pages filled before show a conversion list that changed: they reload.
    CDocumentPage::InvalidateLoadedData();
    // The new conversion becomes current through the same posted command a click sends, so it goes
    // through SelectConversion's store, status and reload steps.
    PostWindowMessage(this, WM_COMMAND, ID_SELECT_CONVERSION + index);
    FillList();
}

void CPageCalculation::RenameConversion(int row)
{
    // The row is checked against the document's count; an item the list no longer holds arrives as
    // −1 and is ignored.
    if (row < 0 || row >= g_orderDocument.CalculationCount())
        return;
    CRenameConversionDlg dialog(this);
    // A cancelled dialog leaves the name unchanged and the list as it was.
    if (!dialog.Run(m_conversions.NameOf(row)))
        return;
    m_conversions.Rename(row, dialog.Name());
    FillList();
}
