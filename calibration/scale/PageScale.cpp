/*
 * A scale page made of a vertical tool bar and two child pages stacked in one grid cell. The two
 * tool bar buttons are exclusive and checkable, and each carries its command id as action data. A
 * click goes through OnCommand and ChildOf to ShowChildPage, and the CPageHost m_children decides
 * which child is visible. The host's PageChecked signal flows back through CheckChildButton, so
 * the checked button follows the page the host reports, not the click alone. Page data messages
 * are passed on to the host's current child.
 */
#include "PageScale.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>

#include "CalibrationStringIds.h"
#include "MainDlg.h"
#include "MainToolBar.h"
#include "PageScaleConfig.h"
#include "PageScaleScale.h"
#include "ResourceStrings.h"

CScaleToolBar::CScaleToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QString::number(IDC_TOOLBAR));
}

void CScaleToolBar::Setup()
{
    setOrientation(Qt::Vertical);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    // The order of this table fixes the slots in m_buttons: slot 0 is the editor button and slot 1
    // the settings button. m_buttons has room for exactly two entries.
    const struct
    {
        int id;
        int icon;
        unsigned text;
    } buttons[] = {{ID_EDITOR, 143, IDS_LABELLING}, {ID_SETTINGS, 133, IDS_SETTINGS}};
    int index = 0;
    for (const auto& button : buttons) {
        QAction* action = addAction(CMainToolBar::LoadIcon(button.icon), LoadResString(button.text));
        action->setCheckable(true);
        action->setData(button.id);
        group->addAction(action);
        if (QWidget* widget = widgetForAction(action)) {
            // The button widget is named by its command id, so it can be found by that id as well
            // as through ButtonWidget.
            widget->setObjectName(QString::number(button.id));
            widget->setMinimumSize(60, 65);
        }
        m_buttons[index++] = action;
    }
    // The editor button starts checked, matching slot 0 of the page's child table.
    m_buttons[0]->setChecked(true);
}

QAction* CScaleToolBar::Button(int commandId) const
{
    for (QAction* action : m_buttons)
        if (action && action->data().toInt() == commandId)
            return action;
    return nullptr;
}

QWidget* CScaleToolBar::ButtonWidget(int commandId) const
{
    QAction* action = Button(commandId);
    return action ? widgetForAction(action) : nullptr;
}

CPageScale::CPageScale(QWidget* parent) : CDialogPage(IDD, parent)
{
    m_toolbar = new CScaleToolBar(this);
    m_toolbar->Setup();
    m_editorPage = new CPageScaleScale(this);
    m_settingsPage = new CPageScaleConfig(this);
    // Slot 0 belongs to the editor command and slot 1 to the settings command. ChildOf and
    // CheckChildButton both rely on this mapping.
    m_childPages[0] = m_editorPage;
    m_childPages[1] = m_settingsPage;

    auto* children = new QGridLayout;
    children->setContentsMargins(0, 0, 0, 0);
    // Every child starts hidden and all share cell (0,0), so only the page the host shows fills
    // the area.
    for (CDialogPage* child : m_childPages) {
        child->hide();
        children->addWidget(child, 0, 0);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addLayout(children, 1);
    // A child learns whether it goes from the screen after it stored: with a switch, or with
    // this page.
    m_children.SetStoreArgument(
        [](CDialogPage*, CDialogPage*, bool hidden) -> WPARAM { return hidden ? kPageHiddenAfterStore : 0; });
    // The host reports the page it really shows, and the tool bar is re-checked to match it.
    connect(&m_children, &CPageHost::PageChecked, this, &CPageScale::CheckChildButton);
    connect(m_toolbar, &QToolBar::actionTriggered, this,
            [this](QAction* action) { OnCommand(action->data().toInt()); });
}

CPageScale::~CPageScale() = default;

void CPageScale::SetChildPage(int commandId, CDialogPage* page)
{
    // Any command id other than ID_SETTINGS maps to slot 0.
    const int index = commandId == CScaleToolBar::ID_SETTINGS ? 1 : 0;
    // While the slot's page is the visible one, the call does nothing, so the page the host is
    // showing is never swapped out from under it.
    if (VisibleChild() == m_childPages[index])
        return;
    m_childPages[index] = page;
}

CDialogPage* CPageScale::ChildOf(int commandId) const
{
    if (commandId == CScaleToolBar::ID_EDITOR)
        return m_childPages[0];
    if (commandId == CScaleToolBar::ID_SETTINGS)
        return m_childPages[1];
    // An unknown id yields null, and OnCommand then does nothing.
    return nullptr;
}

void CPageScale::ClearScaleSeries()
{
    m_editorPage->ClearScaleSeries();
}

void CPageScale::ResetEditor()
{
    m_editorPage->ResetEditor();
}

LRESULT CPageScale::setData()
{
    // The editor slot's page is handed to the host's reload.
    m_children.ReloadCurrentPage(m_childPages[0]);
    return 0;
}

LRESULT CPageScale::getData()
{
    // The store is made without the hidden flag. Compare WindowProc, which passes it on.
    m_children.StoreCurrentPage();
    return 0;
}

LRESULT CPageScale::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAGE_GETDATA) {
        // Only the wParam kPageHiddenAfterStore means hidden; any other value stores for a child
        // that stays on screen.
        m_children.StoreCurrentPage(wParam == kPageHiddenAfterStore);
        return 0;
    }
    return CDialogPage::WindowProc(message, wParam, lParam);
}

void CPageScale::OnCommand(int commandId)
{
    if (CDialogPage* child = ChildOf(commandId))
        ShowChildPage(child);
}

void CPageScale::ShowChildPage(CDialogPage* target)
{
    // A null target makes the host leave the current page without showing another one.
    if (target)
        m_children.ShowPage(target);
    else
        m_children.LeavePage();
}

void CPageScale::CheckChildButton(CDialogPage* child)
{
    // A child in neither slot gives id 0, and no button changes. For example, the old page after
    // SetChildPage replaced it.
    const int id = child == m_childPages[0]   ? CScaleToolBar::ID_EDITOR
                   : child == m_childPages[1] ? CScaleToolBar::ID_SETTINGS
                                              : 0;
    if (QAction* button = id ? m_toolbar->Button(id) : nullptr)
        button->setChecked(true);
}
