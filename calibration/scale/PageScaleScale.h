#pragma once
// The scale editor page ("Beschriftung"): shows the choices, grids and view of its
// CScaleEditor and hands the user's input to it.

#include "DialogPage.h"
#include "ScaleEditor.h"

class CGridCtrl;
class CNumericEdit;
class CScaleWnd;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class CPageScaleScale : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 199;
    enum ControlId : int {
        IDC_VIEW = 1105,
        IDC_DEFINITION = 1112,
        IDC_CONVERSION1 = 1113,
        IDC_SUBDIVISIONS1 = 1114,
        IDC_POINT_GRID = 1115,
        IDC_FIELDS_GRID = 1116,
        IDC_LAYERS_GRID = 1117,
        IDC_PROPERTIES_GRID = 1118,
        IDC_FIELDS_LABEL = 1119,
        IDC_LAYERS_LABEL = 1120,
        IDC_PROPERTIES_LABEL = 1121,
        IDC_OUTPUT_DEVICE = 1122,
        IDC_POINTS_LABEL = 1123,
        IDC_CONVERSION2 = 1124,
        IDC_SUBDIVISIONS2 = 1125,
        IDC_CONVERSION2_LABEL = 1126,
        IDC_SUBDIVISIONS2_LABEL = 1127,
        IDC_PREV_SCALE = 1132,
        IDC_NEXT_SCALE = 1133,
        IDC_SERIES_LABEL = 1134,
        IDC_SERIES_INDEX = 1141,
        IDC_CLEAR_INPUTS = 1142,
        IDC_POINTS_NOTICE = 1143,
        IDC_OUTPUT = 1063,
        IDC_SAVE = 1064,
        IDC_LOAD = 1065,
    };

    explicit CPageScaleScale(QWidget* parent = nullptr);
    ~CPageScaleScale() override;

    LRESULT setData() override;
    // Leaving: stores the shown scale and empties the editor.
    LRESULT getData() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ClearScaleSeries();
    void ResetEditor();

    CScaleEditor& Editor() { return m_editor; }
    CScaleWnd* View() const { return m_view; }
    CGridCtrl* PointGrid() const { return m_pointGrid; }
    CGridCtrl* FieldsGrid() const { return m_fieldsGrid; }
    CGridCtrl* LayersGrid() const { return m_layersGrid; }
    CGridCtrl* PropertiesGrid() const { return m_propertiesGrid; }
    // Shows what the editor changed since the last call.
    void Sync();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs an editor step, then shows its changes. What the user typed into a grid goes to the
    // editor first, also a cell still being edited: no step works on what the cell showed before.
    template <typename Step>
    void Run(Step step)
    {
        TakeGridEdits();
        step();
        Sync();
    }
    // Closes the grids' cell editors and hands their edits, queued until the editor has
    // closed, to the editor now.
    void TakeGridEdits();
    // Stores the shown scale; hidden: the page goes from the screen afterwards.
    void Store(bool hidden);
    void CreateControls();
    void ConnectControls();
    void SyncChoice(QComboBox* combo, const ScaleChoice& choice);
    void SyncGrid(CGridCtrl* grid, const ScaleGrid& model, bool rightAligned, bool fitColumns);
    void Pick(QComboBox* combo, ScaleChoice& choice, void (CScaleEditor::*handler)());
    void CellEdited(CGridCtrl* grid, ScaleGrid& model, int row, int column, void (CScaleEditor::*handler)(int));

    CScaleEditor m_editor;
    CScaleWnd* m_view = nullptr;
    QComboBox* m_definition = nullptr;
    QComboBox* m_conversion1 = nullptr;
    QComboBox* m_conversion2 = nullptr;
    QComboBox* m_subdivisions1 = nullptr;
    QComboBox* m_subdivisions2 = nullptr;
    QComboBox* m_outputDevice = nullptr;
    CGridCtrl* m_pointGrid = nullptr;
    CGridCtrl* m_fieldsGrid = nullptr;
    CGridCtrl* m_layersGrid = nullptr;
    CGridCtrl* m_propertiesGrid = nullptr;
    QLabel* m_propertiesLabel = nullptr;
    QLabel* m_pointsNotice = nullptr;
    QHBoxLayout* m_lists = nullptr;
    QLabel* m_seriesLabel = nullptr;
    CNumericEdit* m_seriesIndex = nullptr;
    QPushButton* m_buttons[6] = {};
};
