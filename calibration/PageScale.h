#pragma once
// The scale page: hosts the pages of scale design, generation and output and passes the
// page messages on to the one of them that is shown. Until the settings page joins it, it
// shows the scale editor.

#include "DialogPage.h"

class CPageScaleScale;

class CPageScale : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 198;

    explicit CPageScale(QWidget* parent = nullptr);

    // Deletes the current conversion's scale series and forgets the current series entry.
    // File New and loading an order call it before the document changes.
    void ClearScaleSeries();
    // Forgets the chosen scale definition and the scale document; called right after
    // ClearScaleSeries.
    void ResetEditor();

    // Answer 0 to the main window in every case.
    LRESULT setData() override;
    LRESULT getData() override;

    CPageScaleScale& EditorPage() { return *m_editorPage; }

private:
    CPageScaleScale* m_editorPage = nullptr;
};
