// Generation of the flow graduation: ticks and labels on a line or an arc, subdivisions,
// and labels moved apart where they overlap.

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "CommonFilesStringIds.h"
#include "FontHeight.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "ResourceStrings.h"
#include "Scale.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Differences are counted as whole steps at a common scale; a step must stay a 32-bit number.
constexpr double kMaxStep = 2147483647.0;

// Coordinates are computed in 64 bits and clamped to the int range, so large offsets saturate
// instead of wrapping.
int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Loads a resource string, fills its placeholder with the number and converts the result to
// CP-1252.
std::string Numbered(unsigned textId, int number)
{
    return ToCp1252(LoadResFilled(textId, {QString::number(number)}));
}

// Builds a block-specific name from a printf pattern such as "_DYNAMIC%d_". snprintf limits the
// result to 31 characters.
std::string BlockName(const char* format, int block)
{
    char name[32];
    std::snprintf(name, sizeof name, format, block);
    return name;
}

// Unused points carry flow -1.0, so any negative flow counts as unused.
bool IsUsed(const ScaleReferencePoint& point)
{
    return point.flow >= 0;
}

// Trailing decimal zeros stripped: 20 -> 2, 250 -> 25.
long long WithoutTrailingZeros(long long value)
{
    while (value != 0 && value % 10 == 0)
        value /= 10;
    return value;
}

} // namespace

// Sorts the points by descending flow, then by descending SKT, so used points come first and
// unused ones last; for example, flows 5, -1 and 10 become 10, 5, -1. After sorting, a used flow
// not below its predecessor can only mean two equal flows, which shows a warning and returns
// false. Points up to that one are already written back.
bool CScale::SortReferencePoints(ScaleDynamicData* block)
{
    ScaleReferencePoint sorted[kScaleReferencePoints];
    std::copy(std::begin(block->points), std::end(block->points), sorted);
    // A flow that is no number counts as unused rather than breaking the order.
    for (ScaleReferencePoint& point : sorted)
        if (std::isnan(point.flow))
            point.flow = -1.0;
    std::stable_sort(std::begin(sorted), std::end(sorted),
                     [](const ScaleReferencePoint& a, const ScaleReferencePoint& b) {
                         if (a.flow != b.flow)
                             return a.flow > b.flow;
                         return a.skt > b.skt;
                     });
    for (int t = 0; t < kScaleReferencePoints; ++t) {
        block->points[t] = sorted[t];
        if (t >= 1 && IsUsed(sorted[t]) && sorted[t].flow >= sorted[t - 1].flow) {
            GetNotifier().MessageBox(LoadResString(IDS_POINTS_NOT_RISING), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                     MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// The label box width is the wider of the rest point label and the first flow mark Q<b>_0, plus 10
// percent; widths 200 and 180 give 220. The result is 0 when FitFontHeight yields no height.
int CScale::MeasureLabelWidth(int blockNumber)
{
    const ScaleDynamicData& block = DynamicData(blockNumber);
    ITextMeasure* measure = m_textMeasure ? m_textMeasure : &ScreenTextMeasure();
    const int height = FitFontHeight(measure, block.label.textsize, 0, block.label.fontname);
    if (height == 0)
        return 0;
    const std::string restPoint = BlockName("RP%d", blockNumber);
    std::string restText = GetVariableText(restPoint);
    // An unresolved rest point variable is measured by its own name rather than by "?".
    if (restText == "?")
        restText = restPoint;
    const int widest =
        std::max(measure->TextWidth(block.label.fontname, height, restText),
                 measure->TextWidth(block.label.fontname, height, GetVariableText(BlockName("Q%d_0", blockNumber))));
    return TruncToInt(widest * 1.1);
}

// A variable rest point reads its SKT from the variable _RP<b>_SKT_. On first use that variable is
// created with value "0" and a friendly name, so this call can add a variable.
double CScale::RestPointSkt(const ScaleDynamicData& block, int blockNumber)
{
    if (block.restPointType != REST_POINT_VARIABLE)
        return block.restPointSkt;
    const std::string name = BlockName("_RP%d_SKT_", blockNumber);
    ScaleVariable variable;
    if (!FindVariable(name, &variable)) {
        const std::string friendly = ToCp1252(LoadResString(IDS_REST_POINT) + "-" + LoadResString(IDS_SCALE_SKT)) +
                                     " " + std::to_string(blockNumber);
        variable = ScaleVariable{"", "0", friendly, 0};
        PutVariable(name, variable);
    }
    return ReadInterfaceNumber(variable.value);
}

// For each block, the layer _DYNAMIC<b>_ is emptied or created and then filled in order: rest
// point mark, one big mark per used reference point, subdivisions, refreshed variable texts and,
// if asked, fixed overlaps. Sorting must run first because the later steps assume descending flows
// with used points first. A block with an undefined base keeps its emptied layer.
bool CScale::BuildDynamicLayers(bool fixOverlaps)
{
    for (int b = 1; b <= 2; ++b) {
        const std::string layerName = BlockName("_DYNAMIC%d_", b);
        CScaleLayer* layer = FindLayer(layerName);
        if (layer)
            layer->Clear();
        else
            layer = CreateLayer(layerName);
        if (!layer)
            return false;

        ScaleDynamicData& block = DynamicData(b);
        // A failed sort stops the whole build. If block 1 fails, block 2 is not rebuilt.
        if (!SortReferencePoints(&block))
            return false;
        if (block.baseType == SCALE_BASE_UNDEFINED) {
            OSR_TRACE("BASELINE_UNDEFINED");
            continue;
        }
        block.labelWidth = MeasureLabelWidth(b);
        // A growing tick is at least label width plus text size long, computed in 64 bits; length
        // 100, width 220 and text size 50 give 270.
        auto tickLength = [&](const ScaleTickStyle& style) {
            return style.cangrow ? std::max<long long>(style.length,
                                                       static_cast<long long>(block.labelWidth) + block.label.textsize)
                                 : style.length;
        };

        if (block.restPointVisible) {
            // Sort order 20000 lies above every reference mark's i*1000, which is at most 19000.
            AddMark(layer, &block, b, RestPointSkt(block, b), ClampToInt(tickLength(block.restPointTick)),
                    block.restPointTick.width, block.restPointTick.offset, BlockName("RP%d", b),
                    ToCp1252(LoadResString(IDS_REST_POINT)) + " " + std::to_string(b), "RP", 20000);
        }
        for (int i = 0; i < kScaleReferencePoints; ++i) {
            if (!IsUsed(block.points[i]))
                continue;
            // The variable name uses the zero-based index i, while the friendly name counts from
            // 1.
            AddMark(layer, &block, b, block.points[i].skt, ClampToInt(tickLength(block.bigTick)), block.bigTick.width,
                    block.bigTick.offset, "Q" + std::to_string(b) + "_" + std::to_string(i), Numbered(261, i + 1), "",
                    i * 1000);
        }
        AddSubdivisions(layer, &block, b);

        // The label texts take their variable values before the overlap pass runs.
        UpdateVariableTexts();
        if (fixOverlaps)
            FixTextOverlaps(b - 1);
    }
    return true;
}

// Adds a tick and a label box at the tick's outer end, or at the end of a reference line moved out
// by label.offsetline. The box is placed by textPosX and textPosY, and the offsets point along the
// tick's direction. Returns false without adding a label when no tick can be made, for example
// when the SKT lies outside the range.
bool CScale::AddMark(CScaleLayer* layer, ScaleDynamicData* block, int blockNumber, double skt, int length, int width,
                     int offset, const std::string& variable, const std::string& friendlyName, const std::string& text,
                     int sortOrder)
{
    if (!layer || !block)
        return false;
    std::unique_ptr<CScaleLine> tick = CreateTickLine(skt, length, offset, blockNumber);
    if (!tick)
        return false;
    tick->m_penWidth = width;
    tick->UpdateRegion();
    tick->m_sortOrder = sortOrder;
    // A negative id means the tick was not added. The label's id is the tick id plus 1000.
    const int tickId = layer->AddObject(std::move(tick), true);
    if (tickId < 0)
        return false;

    const ScaleLabelStyle& label = block->label;
    // At 90 or 270 degrees the text is turned, so box width and height swap.
    const bool upright = label.orientation == 90 || label.orientation == 270;
    const long long boxWidth = upright ? label.textsize : block->labelWidth;
    const long long boxHeight = upright ? block->labelWidth : label.textsize;

    long long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::unique_ptr<CScaleLine> reference;
    if (label.offsetline != 0)
        reference =
            CreateTickLine(skt, length, ClampToInt(static_cast<long long>(offset) + label.offsetline), blockNumber);
    // The reference line is never added to the layer; it only supplies end points.
    const CScaleObject* ends = reference ? reference.get() : layer->FindObject(static_cast<std::uint16_t>(tickId));
    const auto* line = static_cast<const CScaleLine*>(ends);
    x1 = line->m_x, y1 = line->m_y, x2 = line->m_x2, y2 = line->m_y2;
    // The signs follow the tick's direction, so the offsets push the label outward. A tick from y
    // 100 to 60 has sy -1, so offsety 10 with ALIGN_TOP gives bottom 50.
    const int sx = x2 < x1 ? -1 : 1;
    const int sy = y2 < y1 ? -1 : 1;

    long long left = 0;
    if (block->textPosX == ALIGN_LEFT)
        left = x2 + sx * static_cast<long long>(label.offsetx) - boxWidth;
    else if (block->textPosX == ALIGN_RIGHT)
        left = x2 + sx * static_cast<long long>(label.offsetx);
    else
        left = x2 - boxWidth / 2;
    long long bottom = 0;
    if (block->textPosY == ALIGN_TOP)
        bottom = y2 + sy * static_cast<long long>(label.offsety);
    else if (block->textPosY == ALIGN_BOTTOM)
        bottom = y2 + sy * static_cast<long long>(label.offsety) - boxHeight;
    else
        bottom = y2 + boxHeight / 2 - boxHeight;

    auto labelText =
        std::make_unique<CScaleText>(ClampToInt(left), ClampToInt(bottom), ClampToInt(boxWidth), ClampToInt(boxHeight),
                                     label.textsize, label.fontname, text, variable, friendlyName, 0);
    labelText->m_align = label.align;
    labelText->m_orientation = label.orientation;
    labelText->m_id = static_cast<std::uint16_t>(tickId + 1000);
    // One below the tick's sort order, so the label sorts right beside its tick.
    labelText->m_sortOrder = sortOrder - 1;
    layer->AddObject(std::move(labelText), true);

    // An existing variable keeps its value; only a new name takes the mark's text as its value.
    if (!FindVariable(variable, nullptr))
        PutVariable(variable, ScaleVariable{"", text, friendlyName, 0});
    return true;
}

// Maps the SKT linearly onto the base, as (skt - sktmin) / (sktmax - sktmin) of the way from the
// minimum to the maximum end. Block numbers other than 1 and 2 give null.
std::unique_ptr<CScaleLine> CScale::CreateTickLine(double skt, int length, int offset, int blockNumber) const
{
    if (blockNumber != 1 && blockNumber != 2)
        return nullptr;
    const ScaleDynamicData& block = DynamicData(blockNumber);
    // Written as a negated range test, so a NaN SKT is rejected as well.
    if (!(skt >= block.sktmin && skt <= block.sktmax))
        return nullptr;
    auto tick = std::make_unique<CScaleLine>(0, 0, 0, 0, 0, 1);
    const double position = skt - block.sktmin;
    const double range = block.sktmax - block.sktmin;
    if (block.baseType == SCALE_BASE_LINE) {
        // A line base must be exactly horizontal or exactly vertical; a diagonal base or a single
        // point is refused.
        const bool horizontal = block.ymin == block.ymax;
        const bool vertical = block.xmin == block.xmax;
        if (horizontal == vertical) {
            OSR_ERROR("wrong linebase");
            return nullptr;
        }
        if (horizontal) {
            // For example, xmin 0, xmax 1000, SKT 0..100 and skt 25 give x 250.
            tick->m_x = tick->m_x2 =
                TruncToInt(position * ((static_cast<double>(block.xmax) - block.xmin) / range) + block.xmin);
            // Ticks run toward smaller y, from offset to offset plus length, unless lineAlign is
            // ALIGN_TOP.
            const long long sign = block.lineAlign == ALIGN_TOP ? 1 : -1;
            tick->m_y = ClampToInt(block.ymin + sign * offset);
            tick->m_y2 = ClampToInt(tick->m_y + sign * length);
        } else {
            tick->m_y = tick->m_y2 =
                TruncToInt(position * ((static_cast<double>(block.ymax) - block.ymin) / range) + block.ymin);
            // On a vertical base, ticks run toward smaller x unless lineAlign is ALIGN_RIGHT.
            const long long sign = block.lineAlign == ALIGN_RIGHT ? 1 : -1;
            tick->m_x = ClampToInt(block.xmin + sign * offset);
            tick->m_x2 = ClampToInt(tick->m_x + sign * length);
        }
    } else {
        // The angle in degrees is interpolated like a line position. Ticks run along the radius
        // outward from radius plus offset, or inward from radius minus offset for ALIGN_IN.
        const double angle = position * ((block.alphamax - block.alphamin) / range) + block.alphamin;
        const bool inward = block.lineAlign == ALIGN_IN;
        const double r1 =
            inward ? static_cast<double>(block.radius) - offset : static_cast<double>(block.radius) + offset;
        const double r2 = inward ? r1 - length : r1 + length;
        const double a = angle * kScalePi / 180.0;
        // Each product is truncated toward zero before the centre is added.
        tick->m_x = TruncToInt(std::trunc(std::cos(a) * r1) + block.cx);
        tick->m_y = TruncToInt(std::trunc(std::sin(a) * r1) + block.cy);
        tick->m_x2 = TruncToInt(std::trunc(std::cos(a) * r2) + block.cx);
        tick->m_y2 = TruncToInt(std::trunc(std::sin(a) * r2) + block.cy);
    }
    return tick;
}

double CScale::CommonFlowStep(const ScaleDynamicData& block)
{
    const ScaleReferencePoint* points = block.points;
    double scale = 1.0;
    // Because flows descend, the last positive flow is the smallest. The scale grows by tens until
    // that flow is at least 1, and the 300-step cap ends the loop for tiny values.
    for (int i = kScaleReferencePoints - 1; i >= 1; --i) {
        if (points[i].flow > 0) {
            for (int k = 0; k < 300 && points[i].flow * scale < 1.0; ++k)
                scale *= 10.0;
            break;
        }
    }
    int intervals = 0;
    // Counts consecutive used pairs from the start and stops at the first unused point.
    while (intervals < kScaleReferencePoints - 1 && IsUsed(points[intervals]) && IsUsed(points[intervals + 1]))
        ++intervals;
    double largest = 0.0;
    for (int d = 0; d < intervals; ++d)
        largest = std::max(largest, std::fabs(points[d].flow - points[d + 1].flow));

    // First pass: the final scale. Each difference with a fraction raises it a hundredfold, but
    // never so far that a difference would no longer be a 32-bit step.
    for (int d = 0; d < intervals; ++d) {
        const double f = (points[d].flow - points[d + 1].flow) * scale;
        // The largest difference caps the scale so every step still fits a 32-bit integer.
        if (std::fabs(f - std::trunc(f)) > 0.01 && largest * scale * 100.0 <= kMaxStep)
            scale *= 100.0;
    }
    // Second pass: every difference counted at that scale.
    std::map<long long, int> counts;
    for (int d = 0; d < intervals; ++d) {
        const double f = std::fabs((points[d].flow - points[d + 1].flow) * scale);
        // A step beyond that limit, or NaN, means there is no common step.
        if (!(f <= kMaxStep))
            return 0.0;
        ++counts[static_cast<long long>(f)];
    }
    long long winner = 0;
    int bestCount = -1;
    // The map visits steps in ascending order. On a tie, the larger step replaces the winner
    // unless the winner is 0 or its last non-zero digit is 5. Counts 20:2, 25:2 and 30:2 end with
    // 25.
    for (const auto& [step, count] : counts) {
        if (count > bestCount) {
            winner = step;
            bestCount = count;
        } else if (count == bestCount) {
            const long long w = WithoutTrailingZeros(winner);
            const long long c = WithoutTrailingZeros(step);
            if (w % 10 != 0 && (w % 10 != 5 || c % 10 == 0))
                winner = step;
        }
    }
    // A zero winner yields 0, which AddSubdivisions treats as having no step.
    return winner == 0 ? 0.0 : static_cast<double>(winner) / scale;
}

// Between each pair of consecutive used points, places n-1 ticks at multiples of unit/n flow,
// using that interval's SKT per flow. The first interval counts up from point 1 toward point 0;
// the others count down from point d toward d+1. A tick that would reach the far point ends the
// interval. Unit 2.5 and n 5 give offsets 0.5, 1.0, 1.5 and 2.0.
bool CScale::AddSubdivisions(CScaleLayer* layer, ScaleDynamicData* block, int blockNumber)
{
    if (!layer || !block)
        return false;
    const double unit = CommonFlowStep(*block);
    // Without a common step, the function returns before sorting the layer.
    if (unit == 0.0)
        return false;
    const int n = block->subdivisions;
    const ScaleReferencePoint* points = block->points;
    for (int d = 0; d < kScaleReferencePoints - 1 && IsUsed(points[d]) && IsUsed(points[d + 1]); ++d) {
        const double sktPerFlow = (points[d].skt - points[d + 1].skt) / (points[d].flow - points[d + 1].flow);
        for (int i = 1; i < n; ++i) {
            const double f = i * (unit / n);
            double skt = 0.0;
            if (d == 0) {
                skt = points[1].skt + sktPerFlow * f;
                if (skt >= points[0].skt)
                    break;
            } else {
                skt = points[d].skt - sktPerFlow * f;
                if (skt <= points[d + 1].skt)
                    break;
            }
            // With 4 or 10 subdivisions, the middle tick uses the medium style; every other tick
            // uses the small one.
            const bool medium = (n == 4 && i == 2) || (n == 10 && i == 5);
            const ScaleTickStyle& style = medium ? block->mediumTick : block->smallTick;
            std::unique_ptr<CScaleLine> tick = CreateTickLine(skt, style.length, style.offset, blockNumber);
            // Ticks outside the SKT range or on an unusable base are skipped.
            if (!tick)
                continue;
            tick->m_penWidth = style.width;
            tick->UpdateRegion();
            // The sort order d*1000 + i*10 places these ticks after the big mark of point d and
            // before the mark of point d+1.
            tick->m_sortOrder = d * 1000 + i * 10;
            layer->AddObject(std::move(tick), false);
        }
    }
    // A single sort at the end orders big marks, labels and subdivisions together.
    layer->SortObjectsBySortOrder();
    return true;
}

// Tests every pair of text boxes in the block's layer. Bounds are inclusive, so touching edges
// count as an overlap. In check mode the function returns at the first hit. In fix mode it
// separates each overlapping pair in turn, and later pairs see the boxes already moved.
bool CScale::FindTextOverlaps(int blockIndex, bool fix)
{
    if (blockIndex != 0 && blockIndex != 1)
        return false;
    const CScaleLayer* layer = FindLayer(BlockName("_DYNAMIC%d_", blockIndex + 1));
    if (!layer)
        return false;
    std::vector<CScaleText*> texts;
    for (const auto& object : layer->Objects())
        if (object->GetType() == "TEXT")
            texts.push_back(static_cast<CScaleText*>(object.get()));
    // Fewer than two texts cannot overlap, so the result is false.
    if (texts.size() < 2)
        return false;

    struct Box
    {
        long long left, right, bottom, top;
    };
    auto boxOf = [](const CScaleText* text) {
        return Box{text->m_x, static_cast<long long>(text->m_x) + text->m_width, text->m_y,
                   static_cast<long long>(text->m_y) + text->m_height};
    };
    auto within = [](long long value, long long low, long long high) { return value >= low && value <= high; };

    bool found = false;
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        const Box a = boxOf(texts[i]);
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Box b = boxOf(texts[j]);
            if ((within(a.top, b.bottom, b.top) || within(a.bottom, b.bottom, b.top)) &&
                (within(a.left, b.left, b.right) || within(a.right, b.left, b.right))) {
                found = true;
                if (!fix)
                    return true;
                SeparateTexts(DynamicData(blockIndex + 1), texts[i], texts[j]);
            }
        }
    }
    return found;
}

void CScale::SeparateTexts(const ScaleDynamicData& block, CScaleText* a, CScaleText* b) const
{
    if (!a || !b)
        return;
    switch (block.textCorrectionScheme) {
    case SCHEME_SPREAD_X: {
        CScaleText* left = b->m_x < a->m_x ? b : a;
        CScaleText* right = left == a ? b : a;
        // Both texts move apart by half of the gap or overlap width plus a fifth of their combined
        // heights. Left x 0, width 100, right x 80 and heights 40 give d = (20 + 16) / 2 = 18, so
        // the texts end at x -18 and 98.
        const long long d = (std::llabs(static_cast<long long>(left->m_x) + left->m_width - right->m_x) +
                             (static_cast<long long>(left->m_height) + right->m_height) / 5) /
                            2;
        left->m_x = ClampToInt(left->m_x - d);
        right->m_x = ClampToInt(right->m_x + d);
        left->UpdateRegion();
        right->UpdateRegion();
        break;
    }
    case JUMP_UP: {
        // Only the higher text moves, up by its height plus twice offsety. With equal y, b moves.
        CScaleText* upper = a->m_y > b->m_y ? a : b;
        upper->m_y = ClampToInt(upper->m_y + static_cast<long long>(upper->m_height) + 2LL * block.label.offsety);
        upper->UpdateRegion();
        break;
    }
    case JUMP_DOWN: {
        // Only the lower text moves, down by its height plus twice offsety. With equal y, b moves.
        CScaleText* lower = a->m_y < b->m_y ? a : b;
        lower->m_y = ClampToInt(lower->m_y - static_cast<long long>(lower->m_height) - 2LL * block.label.offsety);
        lower->UpdateRegion();
        break;
    }
    default: {
        CScaleText* upper = b->m_y > a->m_y ? b : a;
        CScaleText* lower = upper == a ? b : a;
        // Spreading along Y works like spreading along X. Upper y 100, lower y 80 and heights 40
        // give d = (20 + 16) / 2 = 18, so the texts end at y 118 and 62. With equal y, a is
        // treated as the upper text.
        const long long d = (std::llabs(static_cast<long long>(upper->m_y) - lower->m_y - lower->m_height) +
                             (static_cast<long long>(upper->m_height) + lower->m_height) / 5) /
                            2;
        upper->m_y = ClampToInt(upper->m_y + d);
        lower->m_y = ClampToInt(lower->m_y - d);
        upper->UpdateRegion();
        lower->UpdateRegion();
        break;
    }
    }
}
