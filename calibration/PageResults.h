#pragma once
// The results page: the calculation of the current conversion and its results. The
// operating medium's values on the left, the reference medium's on the right, a grid with
// one row per support point, and the choice of the support points: manual input, the 10 %
// steps, or one of the division series of the maximum flow shown as small scales in a
// list. The page holds the program's one core object for the whole run.

#include <QImage>
#include <memory>

#include "ConversionCalculation.h"
#include "DocumentPage.h"
#include "PointSeries.h"
#include "ResultsValidity.h"
#include "RunTexts.h"

class CCoreConnection;
class CGridCtrl;
class IOstrel32_CoreCreator;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class CPageResults : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 131;
    // Control ids of the dialog that tests and the main window refer to.
    enum ControlIds : int {
        IDC_GRID = 1060,
        IDC_CALCULATE = 1062,
        IDC_PRINT = 1063,
        IDC_SAVE = 1064,
        IDC_RUPPEL_OPERATING = 1068,
        IDC_RUPPEL_REFERENCE = 1069,
        IDC_MIN_FLOW_OPERATING = 1070,
        IDC_MAX_FLOW_OPERATING = 1071,
        IDC_MIN_FLOW_REFERENCE = 1072,
        IDC_MAX_FLOW_REFERENCE = 1073,
        IDC_ALPHA_M_OPERATING = 1080,
        IDC_ALPHA_M_REFERENCE = 1081,
        IDC_RU_MIN = 1085,
        IDC_RU_MAX = 1086,
        IDC_RU_TABLE_MIN = 1087,
        IDC_SERIES_LIST = 1105,
        IDC_MANUAL = 1106,
        IDC_DIVISION = 1107,
        IDC_MESSAGE_OPERATING = 1111,
        IDC_MESSAGE_REFERENCE = 1112,
    };
    // The grid's columns; a column whose index is -1 is not shown.
    enum GridColumn : int {
        COLUMN_OPERATING,
        COLUMN_REFERENCE,
        COLUMN_CURRENT,
        COLUMN_DELTA,
        COLUMN_ALPHA_OPERATING,
        COLUMN_ALPHA_REFERENCE,
        COLUMN_OPERATING_CORRECTED,
        COLUMN_REFERENCE_UNCORRECTED,
        COLUMN_COUNT
    };

    // Connects the core the creator makes (registering it first when it is not known yet)
    // on ConnectCore or the first use of the core, so that the main window shows first.
    explicit CPageResults(IOstrel32_CoreCreator& creator, QWidget* parent = nullptr);
    ~CPageResults() override;

    // One calculation run of the current series; false when it stopped.
    bool RecalculateValues();
    // The grid and the value fields from the current conversion.
    void ShowResults();
    // A loaded or new order: nothing of the previous order's runs stays, neither texts nor
    // manual points.
    void ClearPointMessages();
    // Results of other inputs than their conversion's own go as not calculated (see
    // CResultsValidity); the page shows them as none already. SKT values read against them
    // stay with their run.
    void DropResultsOfOtherInputs();
    // Which results belong to their inputs: the one answer every reader of results asks.
    const CResultsValidity& Validity() const { return m_validity; }

    // Once: a core that cannot be connected is told then, and the page calculates without.
    void ConnectCore();
    IOstrel32_CoreBase* Core();
    int SeriesType() const { return m_seriesType; }
    int ColumnIndex(GridColumn column) const { return m_columns[column]; }
    CGridCtrl* Grid() const { return m_grid; }
    QListWidget* SeriesList() const { return m_list; }
    // The small scale of a division series (series index from 2).
    QImage DrawSeriesPreview(int seriesIndex, int width, int height) const;

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;

private:
    void CreateControls();
    // Before a run: the program's databases follow the files installed now and the core's
    // tables the state of the device database the run reads (readState); the revisions the
    // run then calculates with.
    HRESULT FollowDatabases(const CConversionCalculation::StateReader& readState, QString& deviceRevision,
                            QString& substanceRevision);
    void SetupGridColumns();
    void FormatGridColumns();
    enum class Direction { ToGrid, FromGrid };
    void SyncSupportPoints(Direction direction);
    void SelectSeries(int type);
    // "Manuelle Eingabe" ticked: the grid's flows are the manual points.
    bool InManualMode() const;
    // The manual points typed go into the conversion, where they stay until calculated.
    void StoreManualPoints();
    void ResetSeriesControls();
    // Which series controls can be used, from the ticked boxes and the order's device.
    void UpdateSeriesControls();
    void BuildDivisionSeries();
    void ShowRuOptions(bool show);
    void StoreRuOptions();
    void AddResultRow(int row, const CalculationResults& results, bool manual);
    // A flow shown in the flow column keeps its number beside the text: a cell not typed
    // over gives back the number, not the digits shown.
    void ShowFlow(int row, int column, double flow, const QString& text);
    double ShownFlow(int row) const;

    void OnCalculate();
    void OnManualInput();
    void OnDivision();
    void OnSeriesChanged();

    CGridCtrl* m_grid = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_manual = nullptr;
    QCheckBox* m_division = nullptr;
    QCheckBox* m_ruMin = nullptr;
    QCheckBox* m_ruMax = nullptr;
    QCheckBox* m_ruTableMin = nullptr;
    QPushButton* m_calculate = nullptr;
    QLabel* m_ruppel[2] = {};
    QLabel* m_alphaM[2] = {};
    QLabel* m_maxFlow[2] = {};
    QLabel* m_minFlow[2] = {};
    QLabel* m_message[2] = {};

    int m_columns[COLUMN_COUNT];
    int m_seriesType = CPointSeries::TYPE_MANUAL;
    bool m_suppress = false;
    CSeriesList m_series;
    std::unique_ptr<CCoreConnection> m_connection;
    bool m_coreConnected = false;
    CConversionCalculation m_calculation;
    CResultsValidity m_validity;
    CRunTexts m_runTexts;
};
