#pragma once
// The scale page: a vertical tool bar switches between the scale editor ("Beschriftung")
// and the renderer settings ("Einstellungen"). A child may refuse to be left; a child that
// becomes visible reloads its data.

#include <QToolBar>

#include "DialogPage.h"
#include "PageHost.h"

class CPageScaleConfig;
class CPageScaleScale;
class QAction;

class CScaleToolBar : public QToolBar
{
    Q_OBJECT
public:
    static constexpr int IDC_TOOLBAR = 16177;
    static constexpr int ID_EDITOR = 16179;
    static constexpr int ID_SETTINGS = 16180;

    explicit CScaleToolBar(QWidget* parent = nullptr);
    // The two buttons as one check group, the editor's checked.
    void Setup();
    QAction* Button(int commandId) const;
    QWidget* ButtonWidget(int commandId) const;

private:
    QAction* m_buttons[2] = {};
};

class CPageScale : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 198;

    explicit CPageScale(QWidget* parent = nullptr);
    ~CPageScale() override;

    // Deletes the current conversion's scale series and forgets the current series entry.
    // File New and loading an order call it before the document changes.
    void ClearScaleSeries();
    // Forgets the chosen scale definition and the scale document; called right after
    // ClearScaleSeries.
    void ResetEditor();

    // Answer 0 to the main window in every case.
    LRESULT setData() override;
    LRESULT getData() override;
    // The page data messages; a store tells the child whether it is hidden afterwards.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnCommand(int commandId);
    void ShowChildPage(CDialogPage* target);
    void CheckChildButton(CDialogPage* child);

    CPageScaleScale& EditorPage() { return *m_editorPage; }
    CPageScaleConfig& SettingsPage() { return *m_settingsPage; }
    CScaleToolBar& ToolBar() { return *m_toolbar; }
    CDialogPage* VisibleChild() const { return m_children.CurrentPage(); }
    // Tests put another page behind a button (a page that refuses to be left).
    void SetChildPage(int commandId, CDialogPage* page);

private:
    CDialogPage* ChildOf(int commandId) const;

    CPageScaleScale* m_editorPage = nullptr;
    CPageScaleConfig* m_settingsPage = nullptr;
    CDialogPage* m_childPages[2] = {};
    CPageHost m_children{PageSwitchOrder::SendDataMayStay};
    CScaleToolBar* m_toolbar = nullptr;
};
