#pragma once
// The scale editor's workflow without widgets: it binds the order's current conversion,
// walks its scale series, loads a definition into its scale document, fills the text
// variables and reference points from the chosen conversions, regenerates and outputs the
// scale. The editor page shows the choices and grids held here and hands user input back;
// tests drive this class directly.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scale.h"
#include "ScaleRendererFoba.h"
#include "WinTypes.h"

class CResultsValidity;
struct CalculationRecord;
struct ScaleSeriesEntry;
struct ScaleData;
struct ScaleReading;
struct ScaleText;
class QPrinter;

// A drop-down list: texts with item data, one selection, enabled or not.
struct ScaleChoice
{
    struct Item
    {
        QString text;
        int data = 0;
    };

    void Clear()
    {
        items.clear();
        selected = -1;
    }
    void Add(const QString& text, int data) { items.push_back({text, data}); }
    int FindData(int data) const;
    int FindText(const QString& text) const;
    // Selects the first item with that data; false (selection unchanged) when none has it.
    bool SelectData(int data);
    int SelectedData(int none = -1) const;
    QString SelectedText() const;

    std::vector<Item> items;
    int selected = -1;
    bool enabled = true;
};

struct ScaleGridCell
{
    QString text;
    bool readOnly = false;
    bool decimal = false;
    QStringList options; // a drop-down list cell when not empty
};

// A grid's content below its one header row.
struct ScaleGrid
{
    void Clear()
    {
        titles.clear();
        hiddenColumns.clear();
        rows.clear();
    }
    int RowCount() const { return static_cast<int>(rows.size()); }
    int ColumnCount() const { return static_cast<int>(titles.size()); }
    ScaleGridCell* Cell(int row, int column);
    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    // The first row whose cell in that column holds the text; -1 when none does.
    int FindRow(int column, const QString& text) const;

    QStringList titles;
    std::vector<int> hiddenColumns;
    std::vector<std::vector<ScaleGridCell>> rows;
    bool visible = true;
};

class CScaleEditor
{
public:
    // What changed since the page last took the changes.
    enum Part : unsigned {
        PART_CHOICES = 0x01,
        PART_POINTS = 0x02,
        PART_FIELDS = 0x04,
        PART_LAYERS = 0x08,
        PART_PROPERTIES = 0x10,
        PART_VIEW = 0x20,
        PART_SERIES = 0x40,
        PART_ALL = 0x7F,
    };
    // The answers of the new-scale choice.
    static constexpr int IDC_SINGLE_SCALE = 1135;
    static constexpr int IDC_MANUAL_SERIES = 1136;
    static constexpr int IDC_LOAD_DATA = 1137;
    static constexpr int kPointRows = 12;
    static constexpr const char* kSavedScaleName = "Neue-Skala.skl";

    CScaleEditor();
    ~CScaleEditor();
    CScaleEditor(const CScaleEditor&) = delete;
    CScaleEditor& operator=(const CScaleEditor&) = delete;

    // The dialogs and commands of the program around the editor. Unset, the choice makes one
    // scale and the others do nothing.
    std::function<int()> RunNewScaleChoice;
    std::function<void(CalculationRecord* conversion)> RunEditSeries;
    std::function<void()> RunFileOpen;
    std::function<void()> RunFileSave;
    // Stores the page shown before an output; false when the page refused what it shows.
    std::function<bool()> StoreShownPage;
    // The printer to print on; null when there is none or the user cancelled. owned keeps a
    // printer made for this job.
    std::function<QPrinter*(std::unique_ptr<QPrinter>* owned)> ChoosePrinter;

    // The day a scale made now is made on ("YEAR").
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // Whose answer says which conversions' results belong to their inputs as they are now
    // (the results page's); without one no conversion gives flows.
    void SetResultsValidity(const CResultsValidity* validity) { m_validity = validity; }

    // The page's creation: empty scale, grids, subdivision and output choices.
    void Init();
    // Showing: binds the current conversion, lists the definitions, loads the series entry.
    void SetData();
    // Leaving: stores the entry shown and empties the editor.
    void GetData();
    // A store while the page stays shown (before the order is saved, printed or replaced):
    // the editor goes on showing the entry.
    void StoreShownEntry() { StoreSeriesEntry(); }
    // Hiding.
    void Unbind() { m_bound = -1; }

    void ClearScaleSeries();
    void ResetEditor();
    void FillConversionCombos();
    void EnsureScaleSeries();
    void LoadSeriesEntry();
    void StoreSeriesEntry();
    void RegenerateScale(bool rebuildFields);
    void NavigateSeries(int delta);
    void UpdateControls();
    void UpdateSeriesLabel();
    // Fills the variables and flows from the chosen conversions, then regenerates.
    void FillScaleVariables();

    // The user's choices and buttons.
    void OnDefinitionFileSelected();
    void OnConversion1Selected();
    void OnConversion2Selected();
    void OnSubdivision1Selected();
    void OnSubdivision2Selected();
    void OnPrevScale() { NavigateSeries(-1); }
    void OnNextScale() { NavigateSeries(+1); }
    // The index field was left holding this text.
    void OnSeriesIndexKillFocus(const QString& text);
    void EditSeries();
    void OnClearInputs();
    void OnSave();
    void OnLoad();
    void OnOutput();

    // The grids.
    void InitPointGrid();
    void StorePoints();
    void OnPointEdited();
    void RebuildFieldsGrid();
    void OnFieldEdited(int row);
    void FillLayerGrid();
    void OnLayerGridDblClk(int row, int column);
    void FillPropertiesGrid(int layerId, int objectId);
    QString GetPropertyValue(const QString& key) const;
    void OnPropertyEdited(int row);
    LRESULT OnScaleObjectSelected(LPARAM lParam);

    // Lengths as the grids show them: millimetres with two decimals.
    static QString FormatLength(int hundredths);
    // A typed length in 1/100 mm, truncated toward zero; false beyond 100 m or not a number.
    static bool ReadLength(const QString& text, int* hundredths);

    CScale& Scale() { return m_scale; }
    CScaleRendererFoba& LaserRenderer() { return m_laser; }
    // The bound conversion, looked up in the order document; null when none is bound.
    CalculationRecord* BoundConversion();
    ScaleSeriesEntry* CurrentEntry();
    int ActScaleSeries() const { return m_actScaleSeries; }
    int ScaleOnly() const { return m_scaleOnly; }
    int Conversion1() const { return m_conversion1; }
    int Conversion2() const { return m_conversion2; }
    // The folder the definitions are listed from.
    static QString ScalesFolder();
    unsigned TakeChanges()
    {
        const unsigned changes = m_changes;
        m_changes = 0;
        return changes;
    }

    ScaleChoice definition;
    ScaleChoice conversion1;
    ScaleChoice conversion2;
    ScaleChoice subdivisions1;
    ScaleChoice subdivisions2;
    ScaleChoice output;
    ScaleGrid points;
    ScaleGrid fields;
    ScaleGrid layers;
    ScaleGrid properties;
    QString seriesLabel = QStringLiteral("/1");
    QString seriesIndex;
    // What the page says above the point grid: which conversion must be calculated first.
    QString pointsNotice;

private:
    void Changed(unsigned parts) { m_changes |= parts; }
    int SeriesCount();
    bool ValidIndex(int index);
    // CurrentEntry for the load and store of the series grids; an index out of range while a
    // conversion is bound is traced with the caller's line.
    ScaleSeriesEntry* CheckedCurrentEntry(int line);
    void LoadDefinition(int item);
    // The conversions and the scale-only state of the entry are the page's while it shows it.
    void TakeConversions(const ScaleSeriesEntry& entry);
    // The scale's texts (ShowEntryTexts), and the chosen conversions' flows in the point grid;
    // false (no flows filled) without conversions to fill from.
    bool FillFromConversions();
    // The texts the order gives the scale's fields now, by name: through the conversions the
    // scale shows, a scale of its own through the conversion whose series it is.
    std::map<std::string, std::string> GivenTexts();
    // The text the entry keeps for the field in the mode shown: typed in this mode (beside the
    // conversion shown, for a field that depends on one), else typed in the other mode for a
    // field of no conversion; null when none applies.
    const ScaleText* KeptText(const ScaleSeriesEntry& entry, const std::string& name) const;
    // The shown entry's texts of the mode shown, told apart once the order's texts are known:
    // a copy of the earlier layout goes where the order gives the field, else it is typed; a
    // text typed before texts named their conversion is of the one shown.
    void SettleKeptTexts(ScaleSeriesEntry& entry, const std::map<std::string, std::string>& given);
    bool FillsFromConversions() const;
    // The conversion has results, and they belong to its inputs as they are now.
    bool ResultsCurrent(int conversion) const;
    // The block (0, 1) shows the flows of a conversion whose results are not current: it has
    // no points until the conversion is calculated, and keeps those of its entry meanwhile.
    bool AwaitsCalculation(int block) const;
    // The flows of a conversion's support points as the point grid shows them, one per row;
    // none while its results are not current.
    QStringList ConversionFlowTexts(int conversion) const;
    // The conversion whose flows the block (0, 1) shows.
    int BlockConversion(int block) const { return block == 0 ? m_conversion1 : m_conversion2; }
    // The entry's points of a block in the point grid. With the conversion's flows, an SKT
    // value goes beside the flow it was read at, only while it belongs to the conversion's
    // run as it is now; without, the scale's own pairs (a later scale without any: the first
    // scale's flows, SKT values empty).
    void ShowPoints(const ScaleData& data, int block, const QStringList* flows);
    // The entry's points of every block as its mode shows them: the grid never keeps what it
    // held for another mode, scale or definition.
    void ShowEntryPoints();
    // The entry's texts as its mode shows them, field by field: a text typed for the scale
    // (an emptied field too); else, on a later scale, one typed for the first scale; else what
    // the order gives now; else a copy of the earlier layout. YEAR is when the scale was made.
    void ShowEntryTexts();
    // The text a field shows: the one the entry keeps for it (none: null), else what follows
    // the first scale (first: null on the first scale), the order and the conversions.
    std::string ShownText(const std::string& name, const std::map<std::string, std::string>& given,
                          const ScaleSeriesEntry* entry, const ScaleSeriesEntry* first) const;
    // The first scale of the series while a later one is shown; else null.
    const ScaleSeriesEntry* LaterScalesFirst();
    // The scale shows no conversion: its points and texts are its own.
    bool OwnScale() const { return !FillsFromConversions(); }
    // The definition has the block (0, 1) to graduate.
    bool HasBlock(int block) const;
    // The block's SKT values of the run of the conversion it shows, their flows in its unit
    // now (the results page's answer); false where it keeps none of that run.
    bool SktValuesOfRun(int block, const ScaleData& data, ScaleReading* reading) const;
    // The entry holds SKT values of the block that were read against another run than the
    // one its conversion has now: none is shown, they must be read again.
    bool SktValuesToReadAgain(int block);
    bool SktColumnEmpty(int block) const;
    QString ConversionName(int conversion) const;
    // What the page says of each block shown that has no graduation: its conversion must be
    // calculated first, or its SKT values read again.
    QStringList WithoutGraduation();
    // A scale without graduation goes nowhere: the box says why.
    bool RefusedWithoutGraduation();
    bool IsConversionIndex(int index) const;
    void OutputToPrinter();
    void OutputToLaser();
    QString LayerDisplayName(const std::string& name) const;

    CScale m_scale;
    CScaleRendererFoba m_laser;
    const CResultsValidity* m_validity = nullptr;
    // Real file names of the definition items, by item data.
    QStringList m_definitionFiles;
    int m_scaleOnly = 0;
    int m_conversion1 = -1;
    int m_conversion2 = -1;
    int m_bound = -1;
    int m_actScaleSeries = -1;
    // The editor shows the current entry, so leaving stores it. After leaving emptied the
    // editor there is nothing to store until an entry is loaded again: a second store
    // would overwrite the entry with the empty editor.
    bool m_showsEntry = false;
    unsigned m_changes = PART_ALL;
};

// The flow marks generation makes: "Q<b>_<i>".
bool IsFlowMark(const std::string& name);

// The block (0, 1) whose conversion gives the text of that name (medium, density ...); -1 for a
// text that depends on no conversion.
int ScaleTextBlock(const std::string& name);

// The order's "<SubPositionNo>/<ComissionNo>.<position, three digits>" (Windows-1252).
std::string ScaleKomNo(int position);
