// The four grids of the scale editor: reference points, text variables, layers and the
// properties of the selected object.

#include <cmath>

#include "CalibrationStringIds.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "ResultsValidity.h"
#include "ScaleEditor.h"
#include "ScaleRun.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Beyond 100 m a length is a typing error, and x 100 would overflow an int.
constexpr double kMaxLength = 1e7;

const char* const kDynamicLayers[] = {"_DYNAMIC1_", "_DYNAMIC2_"};

bool IsDynamicLayer(const std::string& name)
{
    return name == kDynamicLayers[0] || name == kDynamicLayers[1];
}

double ScreenNumber(const QString& text)
{
    return ReadInterfaceNumber(ToCp1252(text));
}

QString Fixed2(double value)
{
    return QString::fromStdString(WithDecimalSeparator(FormatFixed(value, 2), DecimalSeparatorOf(DisplayLanguage())));
}

ScaleGridCell Fixed(const QString& text)
{
    return ScaleGridCell{text, true, false, {}};
}

ScaleGridCell Value(const QString& text, bool decimal, bool readOnly = false)
{
    return ScaleGridCell{text, readOnly, decimal, {}};
}

QStringList AlignOptions()
{
    return {LoadResString(IDS_LEFT), LoadResString(IDS_CENTER), LoadResString(IDS_RIGHT)};
}

QStringList OrientationOptions()
{
    return {LoadResString(IDS_ORIENT_0), LoadResString(IDS_ORIENT_90), LoadResString(IDS_ORIENT_180),
            LoadResString(IDS_ORIENT_270)};
}

} // namespace

QString CScaleEditor::FormatLength(int hundredths)
{
    return Fixed2(hundredths / 100.0);
}

// Takes the screen text in the display language's number format and scales it to hundredths before
// the range check, so the 1e7 bound means 100 000 mm either way.
bool CScaleEditor::ReadLength(const QString& text, int* hundredths)
{
    const double value = ScreenNumber(text) * 100.0;
    // A result that is not finite is refused, as is one beyond the bound; on either refusal
    // *hundredths is left untouched.
    if (!std::isfinite(value) || std::fabs(value) > kMaxLength)
        return false;
    // To the nearest hundredth: 2,3 mm is 229.99999999999997 hundredths as a double.
    *hundredths = static_cast<int>(std::lround(value));
    return true;
}

// The two generated tick layers carry internal names, so the grids show them as the localized
// ticks label with 1 or 2; any other layer shows its own name.
QString CScaleEditor::LayerDisplayName(const std::string& name) const
{
    if (name == kDynamicLayers[0])
        return LoadResString(IDS_TICKS) + QStringLiteral(" 1");
    if (name == kDynamicLayers[1])
        return LoadResString(IDS_TICKS) + QStringLiteral(" 2");
    return FromCp1252(name);
}

// Block 0 fills columns 0 (flow) and 1 (SKT), and a second block adds columns 2 and 3. Every one
// of the kPointRows rows starts as empty, editable decimal cells, so the grid has 2 or 4 columns
// by 12 rows.
void CScaleEditor::InitPointGrid()
{
    points.Clear();
    points.titles << LoadResString(IDS_FLOW) << LoadResString(IDS_SKT);
    if (m_scale.HasSecondBlock())
        points.titles << LoadResString(IDS_FLOW2) << LoadResString(IDS_SKT2);
    for (int row = 0; row < kPointRows; ++row)
        points.rows.emplace_back(std::size_t(points.ColumnCount()), Value(QString(), true));
    Changed(PART_POINTS);
}

void CScaleEditor::StorePoints()
{
    // After leaving has emptied the editor the grid holds nothing of an entry, and storing it
    // would overwrite the entry.
    if (!m_showsEntry)
        return;
    ScaleSeriesEntry* entry = CheckedCurrentEntry(__LINE__);
    if (!entry)
        return;
    // A block whose conversion awaits its calculation shows no flows, and one whose SKT values
    // must be read again none of them until the first is typed: its entry keeps the points it
    // has as they are. So does a block the definition shows no column of.
    bool keep[2];
    ScaleReading typed[2];
    // Block 1 is kept when the definition has no second block, so its columns 2 and 3, which the
    // grid lacks, are never read.
    for (int b = 0; b < 2; ++b)
        keep[b] = (b == 1 && !m_scale.HasSecondBlock()) || AwaitsCalculation(b) ||
                  (SktValuesToReadAgain(b) && SktColumnEmpty(b));
    for (int row = 0; row < kPointRows; ++row) {
        for (int b = 0; b < 2; ++b) {
            if (keep[b])
                continue;
            const QString flow = points.Text(row, 2 * b);
            const QString skt = points.Text(row, 2 * b + 1);
            // A row counts for a block only when both its flow and its SKT cell hold text; a
            // half-filled row is left out of the reading, not stored with a gap.
            if (flow.isEmpty() || skt.isEmpty())
                continue;
            typed[b].Q.push_back(ScreenNumber(flow));
            typed[b].Skt.push_back(ScreenNumber(skt));
        }
    }
    // Values typed beside a conversion's flows were read against its run as it is now; those
    // of its other runs stay with theirs. A scale of its own has its own pairs, of no run.
    for (int b = 0; b < 2; ++b) {
        if (keep[b])
            continue;
        // A scale that shows no conversion replaces its own pairs outright, with no run attached.
        if (OwnScale()) {
            entry->Data[b].Own = std::move(typed[b]);
            continue;
        }
        // Without a results-validity answer the typed reading is stored with no run of its
        // conversion.
        if (m_validity)
            typed[b].Run = m_validity->Run(g_orderDocument, BlockConversion(b));
        StoreReading(entry->Data[b], std::move(typed[b]));
    }
}

void CScaleEditor::OnPointEdited()
{
    StorePoints();
    RegenerateScale(false);
}

// Column 0 holds the variable's raw name and is hidden; OnFieldEdited reads it back to know which
// variable a row is.
void CScaleEditor::RebuildFieldsGrid()
{
    fields.Clear();
    fields.titles << QStringLiteral("VAR_NAME") << LoadResString(IDS_FIELD) << LoadResString(IDS_CONTENT);
    fields.hiddenColumns = {0};
    for (const ScaleVariable& variable : m_scale.Variables()) {
        // Nameless variables and the flow marks are left out; those marks are written by
        // generation, not typed.
        if (variable.name.empty() || IsFlowMark(variable.name))
            continue;
        // A variable above the user's access level is shown, not changed.
        const bool locked = variable.accesslevel > g_orderDocument.AccessLevel;
        fields.rows.push_back({Fixed(FromCp1252(variable.name)), Fixed(FromCp1252(variable.friendlyname)),
                               Value(FromCp1252(variable.value), false, locked)});
    }
    Changed(PART_FIELDS);
}

// The order of steps matters. The scale takes the value first, then the entry records whether it
// is typed. A value equal to the one the scale shows returns early, so the entry is not touched. A
// name the scale does not know still reaches the entry.
void CScaleEditor::OnFieldEdited(int row)
{
    const std::string name = ToCp1252(fields.Text(row, 0));
    const std::string value = ToCp1252(fields.Text(row, 2));
    if (name.empty())
        return;
    if (ScaleVariable shown; m_scale.FindVariable(name, &shown)) {
        // A field left as it shows is not typed: it goes on following what gives it.
        if (shown.value == value)
            return;
        m_scale.SetVariable(name, value);
        RegenerateScale(false);
    }
    ScaleSeriesEntry* entry = CurrentEntry();
    if (!entry)
        return;
    // YEAR goes to the entry's Year, not into its text maps.
    if (name == "YEAR") {
        entry->Year = value;
        return;
    }
    // Typed, an emptied field too, for the mode shown; a text of a field that depends on a
    // conversion, for the conversion shown. A text of no conversion is the scale's in either
    // mode: the one typed last shows in both.
    const bool own = OwnScale();
    const int block = ScaleTextBlock(name);
    std::map<std::string, ScaleText>& texts = own ? entry->OwnVariables : entry->Variables;
    // A field of no conversion is dropped from both maps, so the value stored below is the only
    // one and shows in both modes.
    if (block < 0) {
        entry->Variables.erase(name);
        entry->OwnVariables.erase(name);
    } else if (KeptText(*entry, name)) {
        texts.erase(name);
    }
    // Typed as what gives the field now gives it: the field follows that again, also when the
    // order or the conversion changes later.
    if (value == ShownText(name, GivenTexts(), nullptr, LaterScalesFirst()))
        return;
    // The typed text names the conversion shown only in conversion mode for a field of a block;
    // otherwise its conversion is -1.
    texts[name] = ScaleText{value, true, !own && block >= 0 ? BlockConversion(block) : -1};
}

// Every cell is read-only; visibility and output are switched by double click in
// OnLayerGridDblClk, which refills this grid.
void CScaleEditor::FillLayerGrid()
{
    layers.Clear();
    layers.titles << LoadResString(IDS_LAYER) << LoadResString(IDS_SCREEN) << LoadResString(IDS_OUTPUT);
    const auto yesNo = [](bool on) { return LoadResString(on ? IDS_YES : IDS_NO); };
    for (const auto& layer : m_scale.Layers())
        layers.rows.push_back(
            {Fixed(LayerDisplayName(layer->m_name)), Fixed(yesNo(layer->m_visible)), Fixed(yesNo(layer->m_printable))});
    Changed(PART_LAYERS);
}

// Only the screen and output columns toggle; the header, the name column and rows out of range are
// ignored.
void CScaleEditor::OnLayerGridDblClk(int row, int column)
{
    if (row < 0 || row >= layers.RowCount() || (column != 1 && column != 2))
        return;
    const QString shown = layers.Text(row, 0);
    std::string name = ToCp1252(shown);
    // The shown name of a tick layer is the localized label, so it is mapped back to the internal
    // name before the lookup; any other name is converted back to the scale's encoding.
    if (shown == LayerDisplayName(kDynamicLayers[0]))
        name = kDynamicLayers[0];
    else if (shown == LayerDisplayName(kDynamicLayers[1]))
        name = kDynamicLayers[1];
    CScaleLayer* layer = m_scale.FindLayer(name);
    if (!layer)
        return;
    if (column == 1)
        layer->m_visible = !layer->m_visible;
    else
        layer->m_printable = !layer->m_printable;
    Changed(PART_VIEW);
    FillLayerGrid();
}

// The grid is emptied and reported changed first, so a selection of nothing also clears what the
// page shows.
void CScaleEditor::FillPropertiesGrid(int layerId, int objectId)
{
    properties.Clear();
    Changed(PART_PROPERTIES);
    const CScaleLayer* layer = nullptr;
    for (const auto& candidate : m_scale.Layers())
        if (layerId >= 0 && candidate->m_id == layerId) {
            layer = candidate.get();
            break;
        }
    // FindObject takes a 16-bit id, so an id below 0 or above 0xFFFF stands for no object and
    // hides the grid.
    const CScaleObject* object = layer && objectId >= 0 && objectId <= 0xFFFF
                                     ? layer->FindObject(static_cast<std::uint16_t>(objectId))
                                     : nullptr;
    if (!object) {
        properties.visible = false;
        return;
    }
    // Column 0 holds each row's key and is hidden; GetPropertyValue and OnPropertyEdited find the
    // values through it.
    properties.titles << QStringLiteral("_ID_") << LoadResString(IDS_PROPERTY) << LoadResString(IDS_VALUE);
    properties.hiddenColumns = {0};
    const auto add = [this](const char* key, unsigned label, ScaleGridCell value) {
        properties.rows.push_back({Fixed(QString::fromLatin1(key)), Fixed(LoadResString(label)), std::move(value)});
    };
    add("_LAYER_", IDS_PROPERTY_LAYER, Fixed(LayerDisplayName(layer->m_name)));
    add("_ID_", IDS_OBJECT_ID, Fixed(QString::number(object->m_id)));
    add("_TYPE_", IDS_OBJECT_TYPE, Fixed(FromCp1252(object->GetType())));
    // Objects on the tick layers are made by generation, so their line and circle geometry is
    // shown read-only; text geometry stays editable.
    const bool generated = IsDynamicLayer(layer->m_name);
    const auto length = [generated](int value) { return Value(FormatLength(value), true, generated); };

    const std::string type = object->GetType();
    if (type == "TEXT") {
        const auto* text = static_cast<const CScaleText*>(object);
        add("_X_", 274, Value(FormatLength(text->m_x), true));
        add("_Y_", 275, Value(FormatLength(text->m_y), true));
        add("_WIDTH_", 276, Value(FormatLength(text->m_width), true));
        add("_HEIGHT_", 277, Value(FormatLength(text->m_height), true));
        add("_TEXT_HEIGHT_", 278, Value(FormatLength(text->m_textSize), true));
        add("_FONT_", 279, Value(FromCp1252(text->m_fontName), false));
        const QStringList aligns = AlignOptions();
        // Any alignment other than centre or right shows as left (index 0), matching the order of
        // AlignOptions.
        const int align = text->m_align == ALIGN_CENTER ? 1 : text->m_align == ALIGN_RIGHT ? 2 : 0;
        add("_ALIGN_", IDS_ALIGN, ScaleGridCell{aligns[align], false, false, aligns});
        const QStringList orientations = OrientationOptions();
        // Only 90, 180 and 270 map to their entries; any other angle shows as the first one, 0
        // degrees.
        const int orientation = text->m_orientation == 90    ? 1
                                : text->m_orientation == 180 ? 2
                                : text->m_orientation == 270 ? 3
                                                             : 0;
        add("_ORIENTATION_", IDS_ORIENTATION, ScaleGridCell{orientations[orientation], false, false, orientations});
        // A text bound to a variable shows the variable's name read-only instead of an editable
        // text, since the variable gives its content.
        if (text->m_variable.empty())
            add("_TEXT_", 280, Value(FromCp1252(text->m_text), false));
        else
            add("_VARIABLE_", 281, Fixed(FromCp1252(text->m_variable)));
    } else if (type == "LINE") {
        const auto* line = static_cast<const CScaleLine*>(object);
        add("_X1_", 282, length(line->m_x));
        add("_Y1_", 283, length(line->m_y));
        add("_X2_", 284, length(line->m_x2));
        add("_Y2_", 285, length(line->m_y2));
        add("_PENWIDTH_", 286, length(line->m_penWidth));
    } else if (type == "CIRCLE") {
        const auto* circle = static_cast<const CScaleCircle*>(object);
        add("_X_", 274, length(circle->m_x));
        add("_Y_", 275, length(circle->m_y));
        add("_ALPHA1_", 287, Value(Fixed2(circle->m_alpha1), true, generated));
        add("_ALPHA2_", 288, Value(Fixed2(circle->m_alpha2), true, generated));
        add("_RADIUS_", 289, length(circle->m_radius));
        add("_PENWIDTH_", 286, length(circle->m_penWidth));
    }
    properties.visible = true;
}

QString CScaleEditor::GetPropertyValue(const QString& key) const
{
    // An absent key gives an empty string, which ReadLength and the checks below then judge.
    const int row = properties.FindRow(0, key);
    return row >= 0 ? properties.Text(row, 2) : QString();
}

void CScaleEditor::OnPropertyEdited(int)
{
    CScaleObject* object = m_scale.GetSelectedObject();
    if (!object)
        return;
    // The grid may still show another object than the one selected now; unless the hidden ID and
    // type rows both match, nothing is written.
    const auto id = static_cast<std::uint16_t>(LeadingInteger(ToCp1252(GetPropertyValue(QStringLiteral("_ID_")))));
    if (id != object->m_id || ToCp1252(GetPropertyValue(QStringLiteral("_TYPE_"))) != object->GetType())
        return;

    // Every number is checked before anything changes: a refused value gives the cells
    // their old values back.
    const std::string type = object->GetType();
    // The order of each key list is the order of the indexes used in the assignments below, for
    // example lengths[2] is a circle's radius.
    std::vector<const char*> lengthKeys;
    if (type == "TEXT")
        lengthKeys = {"_X_", "_Y_", "_WIDTH_", "_HEIGHT_", "_TEXT_HEIGHT_"};
    else if (type == "LINE")
        lengthKeys = {"_X1_", "_Y1_", "_X2_", "_Y2_", "_PENWIDTH_"};
    else if (type == "CIRCLE")
        lengthKeys = {"_X_", "_Y_", "_RADIUS_", "_PENWIDTH_"};
    std::vector<int> lengths;
    bool valid = true;
    for (const char* key : lengthKeys) {
        int value = 0;
        // After the first refusal valid stays false and ReadLength is no longer called, but a 0 is
        // still pushed so the indexes keep their places.
        valid = valid && ReadLength(GetPropertyValue(QString::fromLatin1(key)), &value);
        lengths.push_back(value);
    }
    double alpha1 = 0.0, alpha2 = 0.0;
    if (type == "CIRCLE") {
        alpha1 = ScreenNumber(GetPropertyValue(QStringLiteral("_ALPHA1_")));
        alpha2 = ScreenNumber(GetPropertyValue(QStringLiteral("_ALPHA2_")));
        valid = valid && std::isfinite(alpha1) && std::isfinite(alpha2);
    }
    if (!valid) {
        // Refilling from the selected object puts back the values it still holds, discarding every
        // edit of this round.
        FillPropertiesGrid(m_scale.GetSelectedLayerId(), m_scale.GetSelectedObjectId());
        return;
    }

    if (type == "TEXT") {
        auto* text = static_cast<CScaleText*>(object);
        text->m_x = lengths[0];
        text->m_y = lengths[1];
        text->m_width = lengths[2];
        text->m_height = lengths[3];
        text->m_textSize = lengths[4];
        // The font name is cut to kMaxScaleFontName - 1 characters.
        text->m_fontName = ToCp1252(GetPropertyValue(QStringLiteral("_FONT_"))).substr(0, kMaxScaleFontName - 1);
        const QString align = GetPropertyValue(QStringLiteral("_ALIGN_"));
        // The chosen text is compared with the localized option texts; anything else becomes left.
        text->m_align = align == LoadResString(IDS_CENTER)  ? ALIGN_CENTER
                        : align == LoadResString(IDS_RIGHT) ? ALIGN_RIGHT
                                                            : ALIGN_LEFT;
        const QString orientation = GetPropertyValue(QStringLiteral("_ORIENTATION_"));
        text->m_orientation = orientation == LoadResString(IDS_ORIENT_270)   ? 270
                              : orientation == LoadResString(IDS_ORIENT_180) ? 180
                              : orientation == LoadResString(IDS_ORIENT_90)  ? 90
                                                                             : 0;
        // Only a free text takes the _TEXT_ row; a variable-bound text has no such row and keeps
        // its text.
        if (text->m_variable.empty())
            text->m_text = ToCp1252(GetPropertyValue(QStringLiteral("_TEXT_")));
    } else if (type == "LINE") {
        auto* line = static_cast<CScaleLine*>(object);
        line->m_x = lengths[0];
        line->m_y = lengths[1];
        line->m_x2 = lengths[2];
        line->m_y2 = lengths[3];
        line->m_penWidth = lengths[4];
    } else if (type == "CIRCLE") {
        auto* circle = static_cast<CScaleCircle*>(object);
        circle->m_x = lengths[0];
        circle->m_y = lengths[1];
        circle->m_radius = lengths[2];
        circle->m_penWidth = lengths[3];
        circle->m_alpha1 = alpha1;
        circle->m_alpha2 = alpha2;
    }
    // The object's region is recomputed from the new geometry before the view is told to redraw.
    object->UpdateRegion();
    Changed(PART_VIEW);
}

LRESULT CScaleEditor::OnScaleObjectSelected(LPARAM lParam)
{
    // The high 16 bits carry the layer id and the low 16 bits the object id, sign-extended. For
    // example, 0x0002FFFF gives layer 2 and object -1, which hides the grid.
    const auto bits = static_cast<std::int32_t>(lParam);
    FillPropertiesGrid(bits >> 16, static_cast<std::int16_t>(bits & 0xFFFF));
    return 0;
}
