/*
 * Edits the scale series stored on the order document's current calculation record, one series
 * entry at a time. SetData binds the editor to that record by index and lists the .ska definition
 * files. EnsureScaleSeries makes sure at least one entry exists and loads it into the choice lists
 * and the point and text grids; NavigateSeries writes the shown entry back before it loads
 * another, and GetData writes it back before ResetEditor clears everything. RegenerateScale turns
 * the point grid into the scale's reference points, rebuilds the drawn layers and lists blocks
 * that cannot be graduated. OnSave and OnOutput refuse while such a block remains, then write a
 * file or send the scale to a printer or to m_laser, and Changed flags tell the view which parts
 * to redraw.
 */
#include "ScaleEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CalibrationStringIds.h"
#include "FixedText.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "ResultsValidity.h"
#include "ScaleRendererGdi.h"
#include "ScaleRun.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "WindowThreadWait.h"

namespace {

// Subdivision counts offered in both subdivision lists; Init adds them in this order and selects
// the first, so a fresh editor shows 1.
constexpr int kSubdivisions[] = {1, 2, 4, 5, 10};

} // namespace

// Linear search that returns the index of the first item with this data, or -1; if two items share
// a data value, only the first is ever found.
int ScaleChoice::FindData(int data) const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data)
            return static_cast<int>(i);
    return -1;
}

// Exact, case-sensitive text match; SetData uses it to reselect the remembered definition name
// after the list is rebuilt, because the indices may have shifted.
int ScaleChoice::FindText(const QString& text) const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text)
            return static_cast<int>(i);
    return -1;
}

// An unlisted value leaves the selection as it was, so callers that set selected beforehand
// (LoadSeriesEntry sets 0 or -1) keep that value as the fallback.
bool ScaleChoice::SelectData(int data)
{
    const int found = FindData(data);
    if (found < 0)
        return false;
    selected = found;
    return true;
}

// Falls back to none when nothing is selected, and also when the index points past the end after
// the items were cleared.
int ScaleChoice::SelectedData(int none) const
{
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[std::size_t(selected)].data : none;
}

QString ScaleChoice::SelectedText() const
{
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[std::size_t(selected)].text : QString();
}

// Null for any position outside the grid, including columns past the end of a shorter row; SetText
// relies on this to ignore such writes.
ScaleGridCell* ScaleGrid::Cell(int row, int column)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= static_cast<int>(rows[std::size_t(row)].size()))
        return nullptr;
    return &rows[std::size_t(row)][std::size_t(column)];
}

// Empty string for any position outside the grid, checked the same way as in Cell.
QString ScaleGrid::Text(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= static_cast<int>(rows[std::size_t(row)].size()))
        return QString();
    return rows[std::size_t(row)][std::size_t(column)].text;
}

void ScaleGrid::SetText(int row, int column, const QString& text)
{
    if (ScaleGridCell* cell = Cell(row, column))
        cell->text = text;
}

// Returns the first row whose text in the column matches, or -1; because Text gives an empty
// string outside the grid, an empty search text matches row 0 of a missing column.
int ScaleGrid::FindRow(int column, const QString& text) const
{
    for (int row = 0; row < RowCount(); ++row)
        if (Text(row, column) == text)
            return row;
    return -1;
}

// Matches names of at least four characters that start with 'Q', have '_' third and end in a
// digit: "Q1_3" matches, "Q1_" is too short and "Q1_A" ends in a letter. ShowEntryTexts leaves
// these names out of the text variables.
bool IsFlowMark(const std::string& name)
{
    return name.size() >= 4 && name[0] == 'Q' && name[2] == '_' && name.back() >= '0' && name.back() <= '9';
}

// The position is padded to at least three digits after a dot, so 7 gives ".007" and 1234 gives
// ".1234". The result joins the header's sub-position number, a slash, the commission number and
// that suffix.
std::string ScaleKomNo(int position)
{
    char number[16];
    std::snprintf(number, sizeof number, ".%03d", position);
    return std::string(FixedTextBytes(g_orderDocument.Header.SubPositionNo)) + "/" +
           std::string(FixedTextBytes(g_orderDocument.Header.ComissionNo)) + number;
}

CScaleEditor::CScaleEditor() = default;
CScaleEditor::~CScaleEditor() = default;

QString CScaleEditor::ScalesFolder()
{
    return GetProgramFolder() + QStringLiteral("Scales/");
}

// The editor keeps an index into the order's calculations, not a pointer, and checks it on every
// access, so a replaced or shortened order yields null instead of a stale record.
CalculationRecord* CScaleEditor::BoundConversion()
{
    if (m_bound < 0 || m_bound >= g_orderDocument.CalculationCount())
        return nullptr;
    return &g_orderDocument.Calculations[std::size_t(m_bound)];
}

int CScaleEditor::SeriesCount()
{
    const CalculationRecord* conversion = BoundConversion();
    return conversion ? conversion->ScaleCount() : 0;
}

bool CScaleEditor::ValidIndex(int index)
{
    return index >= 0 && index < SeriesCount();
}

// Null when nothing is bound or m_actScaleSeries is out of range; ClearScaleSeries sets the index
// to -1, so nothing is current until EnsureScaleSeries resets it.
ScaleSeriesEntry* CScaleEditor::CurrentEntry()
{
    CalculationRecord* conversion = BoundConversion();
    if (!conversion || m_actScaleSeries < 0 || m_actScaleSeries >= conversion->ScaleCount())
        return nullptr;
    return &conversion->Scales[std::size_t(m_actScaleSeries)];
}

// Used to check conversion choices, where -1 is the data of the scale-only item and therefore
// never counts as a conversion.
bool CScaleEditor::IsConversionIndex(int index) const
{
    return index >= 0 && index < g_orderDocument.CalculationCount();
}

// Behaves like CurrentEntry, but when a conversion is bound and the index is still out of range it
// traces the caller's line before returning null.
ScaleSeriesEntry* CScaleEditor::CheckedCurrentEntry(int line)
{
    if (!BoundConversion())
        return nullptr;
    ScaleSeriesEntry* entry = CurrentEntry();
    // A bound conversion without the entry means the index went astray somewhere.
    if (!entry && g_traceLog.IsEnabled(LOGLEVEL_TRACE))
        g_traceLog.Trace("%s[%d] actScaleSeries out of range 0<= %d <%d!", "ScaleEditor", line, m_actScaleSeries,
                         SeriesCount());
    return entry;
}

// Starts from an empty scale: the point grid is set up before RegenerateScale reads it, and the
// properties grid is filled for no layer and no object. Both subdivision lists are refilled, and
// output defaults to its second item, the laser.
void CScaleEditor::Init()
{
    m_scale.Clear();
    InitPointGrid();
    RegenerateScale(true);
    FillPropertiesGrid(-1, -1);
    for (ScaleChoice* choice : {&subdivisions1, &subdivisions2}) {
        choice->Clear();
        for (const int n : kSubdivisions)
            choice->Add(QString::number(n), n);
        choice->selected = 0;
    }
    output.Clear();
    output.Add(LoadResString(IDS_PRINTER), int(IDS_PRINTER));
    output.Add(LoadResString(IDS_LASER), int(IDS_LASER));
    output.selected = 1;
    Changed(PART_ALL);
}

void CScaleEditor::SetData()
{
    // Binds to the order's current calculation, or to -1 when that index names no record.
    m_bound = g_orderDocument.CurrentCalculation;
    if (!BoundConversion())
        m_bound = -1;

    // The selected definition is remembered by name, because its index changes with the folder's
    // contents; a name that has gone leaves nothing selected.
    const QString remembered = definition.SelectedText();
    definition.Clear();
    m_definitionFiles.clear();
    // Hidden and system files are listed too, so every .ska file in the folder is offered.
    const QFileInfoList entries = QDir(ScalesFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The length check leaves out a file named only ".ska", which would give an empty item
        // once four characters are chopped.
        if (name.size() > 4 && name.endsWith(QStringLiteral(".ska"), Qt::CaseInsensitive))
            m_definitionFiles << name;
    }
    // A sorted list, as the user sees it.
    std::sort(m_definitionFiles.begin(), m_definitionFiles.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Each item's data is its index in m_definitionFiles, which LoadDefinition uses to rebuild the
    // path; the shown text drops the extension.
    for (int i = 0; i < m_definitionFiles.size(); ++i)
        definition.Add(m_definitionFiles[i].chopped(4), i);
    definition.selected = remembered.isEmpty() ? -1 : definition.FindText(remembered);
    Changed(PART_CHOICES);

    // Without a bound conversion only the definition list is refreshed; otherwise a stale index
    // falls back to the first entry before the conversion lists are filled and the entry is
    // loaded.
    if (!BoundConversion())
        return;
    if (SeriesCount() > 0 && !ValidIndex(m_actScaleSeries))
        m_actScaleSeries = 0;
    FillConversionCombos();
    EnsureScaleSeries();
}

// The order matters: the shown entry has to be written back before the reset clears the grids and
// choices it is read from.
void CScaleEditor::GetData()
{
    StoreSeriesEntry();
    ResetEditor();
}

void CScaleEditor::FillConversionCombos()
{
    const ScaleSeriesEntry* entry = CurrentEntry();
    // Scale-only mode is chosen when there are no entries, no current entry, or the first block's
    // calculation is negative.
    m_scaleOnly = SeriesCount() == 0 || !entry || entry->Data[0].Calculation < 0 ? 1 : 0;
    conversion1.Clear();
    conversion2.Clear();
    // Only conversion1 gets the scale-only item, with data -1; in conversion2 the indices match
    // the calculations directly.
    conversion1.Add(LoadResString(IDS_SCALE_ONLY), -1);
    for (int i = 0; i < g_orderDocument.CalculationCount(); ++i) {
        const QString name = GetFixedText(g_orderDocument.Calculations[std::size_t(i)].Name);
        conversion1.Add(name, i);
        conversion2.Add(name, i);
    }
    if (m_scaleOnly)
        conversion1.selected = 0;
    else
        conversion1.SelectData(entry->Data[0].Calculation);
    // The second block's conversion is selected only when a conversion is used and the definition
    // has a second block.
    if (!m_scaleOnly && m_scale.HasSecondBlock())
        conversion2.SelectData(entry->Data[1].Calculation);
    Changed(PART_CHOICES);
    UpdateControls();
}

void CScaleEditor::EnsureScaleSeries()
{
    CalculationRecord* conversion = BoundConversion();
    if (!conversion)
        return;
    // An empty series asks how to start; with no chooser installed it defaults to a single scale.
    // Manual series editing and the open command may both change the order.
    if (conversion->ScaleCount() == 0) {
        const int choice = RunNewScaleChoice ? RunNewScaleChoice() : IDC_SINGLE_SCALE;
        if (choice == IDC_MANUAL_SERIES) {
            EditSeries();
        } else if (choice == IDC_LOAD_DATA) {
            OnLoad();
            // The open command may have replaced the whole order.
            m_bound = g_orderDocument.CurrentCalculation;
        }
        // Fetched again because the step above may have replaced the order; if the binding is
        // lost, the method ends with m_bound set to -1.
        conversion = BoundConversion();
        if (!conversion) {
            m_bound = -1;
            return;
        }
        // Whatever the chosen start left behind, at least one initialised entry exists from here
        // on, so the index check and LoadSeriesEntry have something to work with.
        if (conversion->ScaleCount() == 0) {
            conversion->Scales.resize(1);
            ScaleSeriesEntry::Init(&conversion->Scales[0]);
        }
    }
    if (!ValidIndex(m_actScaleSeries))
        m_actScaleSeries = 0;
    LoadSeriesEntry();
    RegenerateScale(false);
    UpdateSeriesLabel();
    UpdateControls();
}

void CScaleEditor::LoadDefinition(int item)
{
    // item must be a valid index into definition.items; only the item's data is range-checked
    // against the file list.
    const int file = definition.items[std::size_t(item)].data;
    if (file < 0 || file >= m_definitionFiles.size())
        return;
    const QString path = ScalesFolder() + m_definitionFiles[file];
    // A definition that cannot be read leaves the scale as the reader left it.
    if (!m_scale.LoadFile(path))
        OSR_ERROR("LoadFile(%s) failed", ToCp1252(path).c_str());
    // Generation declares the rest-point texts: they exist before a scale's own texts go in.
    m_scale.BuildDynamicLayers(false);
    Changed(PART_VIEW);
}

void CScaleEditor::TakeConversions(const ScaleSeriesEntry& entry)
{
    // An invalid first calculation means scale-only mode with m_conversion1 at 0; an invalid
    // second calculation leaves m_conversion2 at 0.
    m_scaleOnly = IsConversionIndex(entry.Data[0].Calculation) ? 0 : 1;
    m_conversion1 = m_scaleOnly ? 0 : entry.Data[0].Calculation;
    m_conversion2 = IsConversionIndex(entry.Data[1].Calculation) ? entry.Data[1].Calculation : 0;
}

void CScaleEditor::ShowPoints(const ScaleData& data, int block, const QStringList* flows)
{
    // Each block uses two grid columns, 2*block for flows and 2*block+1 for SKT values. Both are
    // cleared first, and the flow column takes the given flow texts when there are any.
    for (int row = 0; row < kPointRows; ++row) {
        points.SetText(row, 2 * block, flows ? flows->value(row) : QString());
        points.SetText(row, 2 * block + 1, QString());
    }
    if (!flows) {
        // A scale of its own: the flows typed with their SKT values. A later scale that has
        // none shows the first scale's flows, to be read anew.
        const ScaleReading* own = &data.Own;
        const CalculationRecord* conversion = BoundConversion();
        // A later scale borrows the first scale's flows for the same block, but not its SKT
        // values, since ofThisScale is then false.
        if (own->Q.empty() && m_actScaleSeries > 0 && conversion && conversion->ScaleCount() > 0)
            own = &conversion->Scales[0].Data[block].Own;
        const bool ofThisScale = own == &data.Own;
        for (std::size_t k = 0; k < own->Q.size() && k < std::size_t(kPointRows); ++k) {
            points.SetText(int(k), 2 * block, FormatDouble(own->Q[k]));
            if (ofThisScale && k < own->Skt.size())
                points.SetText(int(k), 2 * block + 1, FormatDouble(own->Skt[k]));
        }
        return;
    }
    // An SKT value goes only beside the flow it was read at, of the run it was read against.
    ScaleReading reading;
    // If no values belong to the current run, the SKT column stays empty.
    if (!SktValuesOfRun(block, data, &reading))
        return;
    // Each grid row takes at most one reading, matched by comparing FormatDouble's text with the
    // flow text. With readings at 5 and 5 and two rows showing "5", the first reading goes to the
    // first row and the second reading to the second row.
    std::vector<bool> taken(std::size_t(kPointRows), false);
    for (std::size_t k = 0; k < reading.Q.size() && k < reading.Skt.size(); ++k) {
        const QString flow = FormatDouble(reading.Q[k]);
        for (int row = 0; row < flows->size() && row < kPointRows; ++row) {
            if (!taken[std::size_t(row)] && (*flows)[row] == flow) {
                taken[std::size_t(row)] = true;
                points.SetText(row, 2 * block + 1, FormatDouble(reading.Skt[k]));
                break;
            }
        }
    }
}

void CScaleEditor::ShowEntryPoints()
{
    const ScaleSeriesEntry* entry = CurrentEntry();
    const bool fromConversions = FillsFromConversions();
    // Both blocks are shown even when the definition has only one. Without a current entry an
    // empty ScaleData is used, and flows come from the block's conversion only when
    // FillsFromConversions holds.
    for (int b = 0; b < 2; ++b) {
        const QStringList flows = ConversionFlowTexts(BlockConversion(b));
        ShowPoints(entry ? entry->Data[b] : ScaleData{}, b, fromConversions ? &flows : nullptr);
    }
    Changed(PART_POINTS);
}

// Gives the series' first entry only while a later entry is current; the first scale itself gets
// null, so it never follows itself.
const ScaleSeriesEntry* CScaleEditor::LaterScalesFirst()
{
    const CalculationRecord* conversion = BoundConversion();
    return CurrentEntry() && m_actScaleSeries > 0 && conversion && conversion->ScaleCount() > 0 ? &conversion->Scales[0]
                                                                                                : nullptr;
}

std::string CScaleEditor::ShownText(const std::string& name, const std::map<std::string, std::string>& given,
                                    const ScaleSeriesEntry* entry, const ScaleSeriesEntry* first) const
{
    // A later scale follows the texts typed for the first one, apart from those of its own
    // position and readings.
    const auto followsFirst = [&name] {
        // Names longer than seven characters that start with "_RP", names ending in "_SKT_" and
        // KOM_NO belong to each scale on its own.
        return name != "KOM_NO" && !(name.size() > 7 && name.compare(0, 3, "_RP") == 0) &&
               !(name.size() >= 5 && name.compare(name.size() - 5, 5, "_SKT_") == 0);
    };
    // The rest-point labels say what generation gives them until a text is typed for them.
    std::string shown = name == "RP1" || name == "RP2" ? std::string("RP") : std::string();
    const auto text = given.find(name);
    const bool orderGives = text != given.end() && !text->second.empty();
    if (text != given.end())
        shown = text->second;
    const ScaleText* kept = entry ? KeptText(*entry, name) : nullptr;
    if (!kept && first && followsFirst())
        kept = KeptText(*first, name);
    if (kept && (kept->Typed || !orderGives))
        shown = kept->Value;
    return shown;
}

void CScaleEditor::ShowEntryTexts()
{
    // The entry's kept texts are settled against the given texts before any variable is set. Every
    // variable with a name is then reset, except YEAR and flow marks.
    const std::map<std::string, std::string> given = GivenTexts();
    ScaleSeriesEntry* entry = CurrentEntry();
    if (entry)
        SettleKeptTexts(*entry, given);
    const ScaleSeriesEntry* first = LaterScalesFirst();
    std::vector<std::string> names;
    for (const ScaleVariable& variable : m_scale.Variables())
        if (!variable.name.empty() && variable.name != "YEAR" && !IsFlowMark(variable.name))
            names.push_back(variable.name);
    // Nothing another scale or mode showed stays.
    for (const std::string& name : names)
        m_scale.SetVariable(name, ShownText(name, given, entry, first));
    // The year the scale was made; a scale not stored yet is made now.
    m_scale.SetVariable("YEAR", entry && entry->Year ? *entry->Year : std::to_string(Today().year()));
    Changed(PART_FIELDS | PART_VIEW);
}

bool CScaleEditor::HasBlock(int block) const
{
    // Block 0 exists when the first dynamic data has a defined base type, and block 1 exists when
    // the definition has a second block; DynamicData counts from 1 while blocks count from 0.
    return block == 0 ? m_scale.DynamicData(1).baseType != SCALE_BASE_UNDEFINED : m_scale.HasSecondBlock();
}

bool CScaleEditor::SktValuesOfRun(int block, const ScaleData& data, ScaleReading* reading) const
{
    // False without a validity checker; otherwise the checker decides for the block's conversion
    // and fills reading.
    return m_validity && m_validity->SktValuesOfRun(g_orderDocument, BlockConversion(block), data, reading);
}

bool CScaleEditor::SktValuesToReadAgain(int block)
{
    const ScaleSeriesEntry* entry = CurrentEntry();
    // The block has to be in play: a current entry, filling from conversions, the second block
    // present when block is 1, and no pending calculation.
    if (!entry || !FillsFromConversions() || (block == 1 && !m_scale.HasSecondBlock()) || AwaitsCalculation(block))
        return false;
    const ScaleData& data = entry->Data[block];
    ScaleReading reading;
    // True when the entry holds SKT values that no longer belong to the current run of its
    // conversion.
    return HoldsSktValues(data) && !SktValuesOfRun(block, data, &reading);
}

bool CScaleEditor::SktColumnEmpty(int block) const
{
    // WithoutGraduation uses this to tell when a conversion block still needs its values read
    // again.
    for (int row = 0; row < kPointRows; ++row)
        if (!points.Text(row, 2 * block + 1).isEmpty())
            return false;
    return true;
}

void CScaleEditor::LoadSeriesEntry()
{
    ScaleSeriesEntry* current = CheckedCurrentEntry(__LINE__);
    if (!current)
        return;
    ScaleSeriesEntry& entry = *current;
    // A current entry exists, so the series is bound and holds at least one entry.
    ScaleSeriesEntry& first = BoundConversion()->Scales[0];
    const bool isFirst = m_actScaleSeries == 0;

    // The first scale names the series' definition. A later scale shown without one (the
    // page was left on it) loads it too, so that the series can be walked from there.
    if (isFirst || definition.selected < 0) {
        definition.selected = -1;
        m_scale.Clear();
        const int item = definition.FindText(FromCp1252(FixedTextBytes(first.ScaleDefinitionFile)));
        if (item >= 0) {
            definition.selected = item;
            LoadDefinition(item);
        }
        Changed(PART_CHOICES | PART_VIEW);
        InitPointGrid();
        RebuildFieldsGrid();
    }
    // A later entry that has no calculation or subdivisions of its own takes the first entry's
    // values, and these are written into the entry itself.
    if (!isFirst) {
        for (int b = 0; b < 2; ++b) {
            if (entry.Data[b].Calculation < 0)
                entry.Data[b].Calculation = first.Data[b].Calculation;
            if (entry.Data[b].Subdivisions < 0)
                entry.Data[b].Subdivisions = first.Data[b].Subdivisions;
        }
    }

    // Block 0 falls back to scale-only and the first subdivision count, block 1 to no selection,
    // when the stored value is not listed; the scale's subdivisions change only when the stored
    // value is listed.
    conversion1.selected = 0;
    conversion1.SelectData(entry.Data[0].Calculation);
    conversion2.selected = -1;
    conversion2.SelectData(entry.Data[1].Calculation);
    subdivisions1.selected = 0;
    if (subdivisions1.SelectData(entry.Data[0].Subdivisions))
        m_scale.DynamicData(1).subdivisions = entry.Data[0].Subdivisions;
    subdivisions2.selected = -1;
    if (subdivisions2.SelectData(entry.Data[1].Subdivisions))
        m_scale.DynamicData(2).subdivisions = entry.Data[1].Subdivisions;
    TakeConversions(entry);
    Changed(PART_CHOICES);

    ShowEntryPoints();

    // The entry keeps what the user typed; what the order, the conversions and the first
    // scale give is taken from them as they are now.
    FillFromConversions();
    RebuildFieldsGrid();
    // Set last, so StoreSeriesEntry writes back only after a complete load.
    m_showsEntry = true;
}

void CScaleEditor::StoreSeriesEntry()
{
    // An editor that shows no entry has nothing of it to store.
    if (!m_showsEntry)
        return;
    ScaleSeriesEntry* current = CheckedCurrentEntry(__LINE__);
    if (!current)
        return;
    ScaleSeriesEntry& entry = *current;
    // A later entry copies the first entry's definition bytes as they are; the first entry takes
    // the selected name, if there is one.
    if (m_actScaleSeries > 0)
        std::memcpy(entry.ScaleDefinitionFile, BoundConversion()->Scales[0].ScaleDefinitionFile,
                    sizeof entry.ScaleDefinitionFile);
    else if (definition.selected >= 0)
        CopyFixedText(entry.ScaleDefinitionFile, ToCp1252(definition.SelectedText()));

    // The scale-only item, or no selection at all, is stored as -1.
    const auto conversionOf = [this](const ScaleChoice& choice) {
        const int data = choice.SelectedData(-1);
        return IsConversionIndex(data) ? data : -1;
    };
    entry.Data[0].Calculation = conversionOf(conversion1);
    entry.Data[1].Calculation = conversionOf(conversion2);
    // No selected subdivision count is stored as -1, which LoadSeriesEntry later replaces with the
    // first scale's value for later entries.
    entry.Data[0].Subdivisions = subdivisions1.SelectedData(-1);
    entry.Data[1].Subdivisions = subdivisions2.SelectedData(-1);

    StorePoints();

    // The texts typed went into the entry as they were typed; the year the scale was made is
    // the one it shows.
    for (int row = 0; row < fields.RowCount(); ++row)
        if (fields.Text(row, 0) == QLatin1String("YEAR") && !fields.Text(row, 2).isEmpty())
            entry.Year = ToCp1252(fields.Text(row, 2));
}

void CScaleEditor::RegenerateScale(bool rebuildFields)
{
    // Reference points of both dynamic blocks are cleared first, so a row emptied in the grid
    // leaves no old point behind.
    for (int b = 1; b <= 2; ++b)
        for (ScaleReferencePoint& point : m_scale.DynamicData(b).points)
            point = ScaleReferencePoint{};

    const bool second = m_scale.HasSecondBlock();
    const bool awaits[2] = {AwaitsCalculation(0), AwaitsCalculation(1)};
    const bool fromConversions = FillsFromConversions();
    const auto number = [](const QString& text) { return ReadInterfaceNumber(ToCp1252(text)); };
    // Only the first block is read unless there is a second one, and rows past kPointRows or past
    // the grid are ignored.
    for (int row = 0; row < kPointRows && row < points.RowCount(); ++row) {
        for (int b = 0; b < (second ? 2 : 1); ++b) {
            if (ScaleGridCell* cell = points.Cell(row, 2 * b))
                cell->readOnly = !m_scaleOnly;
            // Without flows an SKT value has nothing to go with; nor beside a point of the
            // conversion that has none (the core refused it).
            const bool noFlow = awaits[b] || (fromConversions && points.Text(row, 2 * b).isEmpty());
            if (ScaleGridCell* cell = points.Cell(row, 2 * b + 1))
                cell->readOnly = noFlow;
            // A row becomes a point only when it can be edited and its SKT cell has text. Row 3
            // with flow "10" and SKT "42", as read by ReadInterfaceNumber, sets point 3 of that
            // block to {10, 42}.
            if (!noFlow && !points.Text(row, 2 * b + 1).isEmpty())
                m_scale.DynamicData(b + 1).points[row] = {number(points.Text(row, 2 * b)),
                                                          number(points.Text(row, 2 * b + 1))};
        }
    }
    // The grid's notice lists every block that cannot be graduated, one per line.
    pointsNotice = WithoutGraduation().join(QLatin1Char('\n'));
    Changed(PART_POINTS);

    m_scale.BuildDynamicLayers(true);
    // A definition without dynamic blocks shows its variables too.
    m_scale.UpdateVariableTexts();
    Changed(PART_VIEW);

    if (rebuildFields)
        RebuildFieldsGrid();

    // The overlap warning appears at most once, even when both blocks overlap.
    for (int block = 0; block < 2; ++block) {
        if (m_scale.CheckTextOverlaps(block)) {
            GetNotifier().MessageBox(LoadResString(IDS_TEXTS_OVERLAP), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                     MB_OK | MB_ICONWARNING);
            break;
        }
    }

    FillLayerGrid();
    // The layer and properties grids follow the scale's current selection after the rebuild.
    FillPropertiesGrid(static_cast<std::uint16_t>(m_scale.GetSelectedLayerId()),
                       static_cast<std::uint16_t>(m_scale.GetSelectedObjectId()));
}

QString CScaleEditor::ConversionName(int conversion) const
{
    // Empty for any index outside the order, including the scale-only -1.
    return IsConversionIndex(conversion) ? GetFixedText(g_orderDocument.Calculations[std::size_t(conversion)].Name)
                                         : QString();
}

QStringList CScaleEditor::WithoutGraduation()
{
    QStringList lines;
    // Repeated texts are kept once, so two blocks waiting on the same conversion give a single
    // line.
    const auto add = [&lines](const QString& line) {
        if (!lines.contains(line))
            lines << line;
    };
    // A definition without the block has no graduation to lose.
    for (int b = 0; b < 2; ++b)
        if (HasBlock(b) && AwaitsCalculation(b))
            add(LoadResString(IDS_CALCULATE_FIRST).arg(ConversionName(BlockConversion(b))));
    // A block shown for a conversion without a value read in its run, a fresh scale's, one
    // whose values are of another run or one that follows the first scale away from its own
    // pairs: said until the user types the first value read; the entry keeps the others, so
    // that they return with their run or mode.
    for (int b = 0; b < 2; ++b)
        if (HasBlock(b) && FillsFromConversions() && !AwaitsCalculation(b) && SktColumnEmpty(b))
            add(LoadResString(IDS_READ_SKT_AGAIN).arg(ConversionName(BlockConversion(b))));
    return lines;
}

bool CScaleEditor::RefusedWithoutGraduation()
{
    // Shows every line in one warning and returns true, so the caller stops; with no lines it
    // returns false and shows nothing.
    const QStringList lines = WithoutGraduation();
    if (lines.isEmpty())
        return false;
    GetNotifier().MessageBox(lines.join(QLatin1Char('\n')), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                             MB_OK | MB_ICONWARNING);
    return true;
}

void CScaleEditor::OnDefinitionFileSelected()
{
    // Nothing happens while no definition is selected. After loading, both conversion handlers run
    // again to apply the mode, texts and subdivisions to the new scale.
    if (definition.selected < 0)
        return;
    LoadDefinition(definition.selected);
    InitPointGrid();
    OnConversion1Selected();
    OnConversion2Selected();
}

void CScaleEditor::OnConversion1Selected()
{
    // Data -1, from the scale-only item or from no selection, switches to scale-only mode; the
    // entry's first calculation is updated at once.
    const int data = conversion1.SelectedData(-1);
    if (IsConversionIndex(data)) {
        m_scaleOnly = 0;
        m_conversion1 = data;
    } else {
        m_scaleOnly = 1;
        m_conversion1 = 0;
    }
    ScaleSeriesEntry* entry = CurrentEntry();
    if (entry)
        entry->Data[0].Calculation = m_scaleOnly ? -1 : m_conversion1;
    // Only what belongs to the mode, the scale and the definition shows now; the texts follow
    // with FillScaleVariables.
    if (entry && m_showsEntry)
        ShowEntryPoints();
    UpdateControls();
    FillScaleVariables();
    // Ends by reapplying the first block's subdivisions to the scale.
    OnSubdivision1Selected();
}

void CScaleEditor::OnConversion2Selected()
{
    // Ignored when the definition has no second block; a selection that names no calculation is
    // stored in the entry as -1.
    if (!m_scale.HasSecondBlock())
        return;
    const int data = conversion2.SelectedData(-1);
    const bool valid = IsConversionIndex(data);
    m_conversion2 = valid ? data : 0;
    if (ScaleSeriesEntry* entry = CurrentEntry())
        entry->Data[1].Calculation = valid ? data : -1;
    FillScaleVariables();
    OnSubdivision2Selected();
}

void CScaleEditor::OnSubdivision1Selected()
{
    // Nothing is done while no count is selected. The scale's count is set every time, but the
    // entry is changed and the layers rebuilt only when the value differs.
    if (subdivisions1.selected < 0)
        return;
    const int n = subdivisions1.SelectedData();
    m_scale.DynamicData(1).subdivisions = n;
    ScaleSeriesEntry* entry = CurrentEntry();
    if (entry && entry->Data[0].Subdivisions != n) {
        entry->Data[0].Subdivisions = n;
        m_scale.BuildDynamicLayers(true);
        Changed(PART_VIEW);
    }
}

void CScaleEditor::OnSubdivision2Selected()
{
    // Same as for the first block, applied to dynamic data 2 and the entry's second block.
    if (subdivisions2.selected < 0)
        return;
    const int n = subdivisions2.SelectedData();
    m_scale.DynamicData(2).subdivisions = n;
    ScaleSeriesEntry* entry = CurrentEntry();
    if (entry && entry->Data[1].Subdivisions != n) {
        entry->Data[1].Subdivisions = n;
        m_scale.BuildDynamicLayers(true);
        Changed(PART_VIEW);
    }
}

void CScaleEditor::NavigateSeries(int delta)
{
    if (!BoundConversion())
        return;
    // A target outside the series does not move the index; it gives a message only when the series
    // has a single entry.
    if (ValidIndex(m_actScaleSeries + delta)) {
        // Only the first scale stores the definition; a later one takes the first one's.
        if (m_actScaleSeries == 0 && definition.selected < 0) {
            GetNotifier().MessageBox(LoadResString(IDS_NO_DEFINITION), MessageCaption(IDS_PRODUCT, IDS_INFORMATION),
                                     MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The shown entry is stored before the index moves, because StoreSeriesEntry writes into
        // the current entry.
        StoreSeriesEntry();
        m_actScaleSeries += delta;
        LoadSeriesEntry();
        UpdateControls();
        RegenerateScale(false);
        UpdateSeriesLabel();
    } else if (SeriesCount() == 1) {
        GetNotifier().MessageBox(LoadResString(IDS_NO_SERIES), MessageCaption(IDS_PRODUCT, IDS_INFORMATION),
                                 MB_OK | MB_ICONINFORMATION);
    }
}

void CScaleEditor::OnSeriesIndexKillFocus(const QString& text)
{
    const int count = SeriesCount();
    if (count <= 0)
        return;
    bool ok = false;
    // The typed text counts from 1, and anything that is not a number counts as 0; the result is
    // clamped into the series. With five entries, "9" goes to the fifth and "abc" or "0" to the
    // first.
    long long number = text.trimmed().toLongLong(&ok);
    if (!ok)
        number = 0;
    const int target = static_cast<int>(std::clamp<long long>(number - 1, 0, count - 1));
    // The same index only redraws the label, which replaces whatever was typed.
    if (target != m_actScaleSeries)
        NavigateSeries(target - m_actScaleSeries);
    else
        UpdateSeriesLabel();
}

void CScaleEditor::EditSeries()
{
    CalculationRecord* conversion = BoundConversion();
    if (!conversion)
        return;
    // The series editor may shorten the series past the current index; in that case the first
    // entry is loaded and the scale rebuilt.
    if (RunEditSeries)
        RunEditSeries(conversion);
    if (!ValidIndex(m_actScaleSeries)) {
        m_actScaleSeries = 0;
        LoadSeriesEntry();
        RegenerateScale(false);
    }
    UpdateSeriesLabel();
}

void CScaleEditor::UpdateSeriesLabel()
{
    seriesLabel = LoadResFilled(IDS_SERIES_OF, {QString::number(SeriesCount())});
    // Shown counting from 1, so the -1 left by ClearScaleSeries shows as 0.
    seriesIndex = QString::number(m_actScaleSeries + 1);
    Changed(PART_SERIES);
}

void CScaleEditor::UpdateControls()
{
    // The definition can be chosen only on the first scale, or when nothing is current; the second
    // conversion needs conversion mode and a second block.
    definition.enabled = m_actScaleSeries <= 0;
    conversion2.enabled = !m_scaleOnly && m_scale.HasSecondBlock();
    subdivisions2.enabled = m_scale.HasSecondBlock();
    Changed(PART_CHOICES);
}

void CScaleEditor::OnClearInputs()
{
    // Only a Yes answer clears the series; EnsureScaleSeries then asks again how to start and
    // creates a fresh entry.
    if (GetNotifier().MessageBox(LoadResString(IDS_CLEAR_QUESTION), MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ClearScaleSeries();
    EnsureScaleSeries();
}

void CScaleEditor::ClearScaleSeries()
{
    if (CalculationRecord* conversion = BoundConversion())
        ScaleSeriesEntry::FreeArray(&conversion->Scales);
    // With -1 nothing is current, so nothing can be stored until an index is set again.
    m_actScaleSeries = -1;
}

void CScaleEditor::ResetEditor()
{
    // Cleared first, so no later StoreSeriesEntry writes the emptied grids and choices back into
    // an entry.
    m_showsEntry = false;
    definition.selected = -1;
    m_scale.Clear();
    InitPointGrid();
    pointsNotice.clear();
    fields.Clear();
    layers.Clear();
    properties.Clear();
    properties.visible = false;
    Changed(PART_ALL);
}

void CScaleEditor::OnSave()
{
    // The entry is stored first, so the graduation check and the saved file reflect what was
    // typed.
    StoreSeriesEntry();
    // A scale without the flows of its conversion has no graduation.
    if (RefusedWithoutGraduation())
        return;
    // The scale goes to a fixed file name in the scales folder; a failure gives a warning, but
    // RunFileSave is still called either way.
    const QString path = ScalesFolder() + QLatin1String(kSavedScaleName);
    if (!m_scale.SaveFile(path)) {
        OSR_ERROR("SaveFile(%s) failed", ToCp1252(path).c_str());
        GetNotifier().MessageBox(LoadResString(IDS_SAVE_FAILED).arg(QDir::toNativeSeparators(path)),
                                 MessageCaption(IDS_PRODUCT, IDS_WARNING), MB_OK | MB_ICONWARNING);
    }
    if (RunFileSave)
        RunFileSave();
}

void CScaleEditor::OnLoad()
{
    if (RunFileOpen)
        RunFileOpen();
}

void CScaleEditor::OnOutput()
{
    // The plate is of what the screen shows: nothing goes out while a page refuses it.
    if (StoreShownPage && !StoreShownPage())
        return;
    // The order's texts as the databases installed now name them, as the printed report has
    // them: an update may have replaced them while the scale was shown.
    FillScaleVariables();
    // A plate marked without graduation is lost.
    if (RefusedWithoutGraduation())
        return;
    // The device is chosen by comparing the selected text with the two resource strings; any other
    // text, or no selection, gives a warning.
    const QString device = output.SelectedText();
    if (device == LoadResString(IDS_PRINTER))
        OutputToPrinter();
    else if (device == LoadResString(IDS_LASER))
        OutputToLaser();
    else
        GetNotifier().MessageBox(LoadResString(IDS_NO_OUTPUT_DEVICE), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                 MB_OK | MB_ICONWARNING);
}

void CScaleEditor::OutputToPrinter()
{
    std::unique_ptr<QPrinter> owned;
    // ChoosePrinter may hand the printer over through owned, which then keeps it alive until the
    // method returns; null means no printer was chosen.
    QPrinter* printer = ChoosePrinter ? ChoosePrinter(&owned) : nullptr;
    if (!printer)
        return;
    printer->setDocName(LoadResString(IDS_PRODUCT));
    QPainter painter;
    if (!printer->isValid() || !painter.begin(printer)) {
        GetNotifier().MessageBox(LoadResString(IDS_PRINTER_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
        return;
    }
    CScaleRendererGdi renderer;
    renderer.SetOffset(g_programConfig.GdiXOffset, g_programConfig.GdiYOffset);
    // The renderer is attached to the painter only while it draws and is detached before the
    // painter ends; a failed drawing aborts the print job.
    renderer.AttachDC(&painter, true);
    const bool printed = renderer.Output(&m_scale);
    renderer.AttachDC(nullptr, false);
    if (!printed)
        printer->abort();
    painter.end();
}

void CScaleEditor::OutputToLaser()
{
    // Initialisation is tried only while m_laser is not initialised yet, so a failure is tried
    // again on the next output.
    if (!m_laser.IsInitialized() && !m_laser.Init()) {
        GetNotifier().MessageBox(LoadResString(IDS_LASER_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
        return;
    }
    // Offset, alignment and field size are taken from the program configuration before every
    // output, so changes there apply to the next plate.
    m_laser.SetOffset(g_programConfig.FobaXOffset, g_programConfig.FobaYOffset);
    m_laser.SetAlign(g_programConfig.FobaXAlign, g_programConfig.FobaYAlign);
    m_laser.SetFieldSize(g_programConfig.FobaXSize, g_programConfig.FobaYSize);
    bool output = false;
    {
        // The marking system takes the scale on the window thread; a second "Ausgabe" given
        // meanwhile would mark it twice.
        const CWindowThreadWait wait;
        output = m_laser.Output(&m_scale);
    }
    // The marking system's own description of a failed call reaches the user.
    if (!output && !m_laser.LastError().isEmpty())
        GetNotifier().MessageBox(m_laser.LastError(), MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
}
