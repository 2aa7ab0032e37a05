/*
 * Builds a text of star-delimited laser commands from a scale's printable layers and hands it to
 * an automation object. Render first checks every text, font name and the parameter set for
 * command-ending characters. It then shifts the offset for field alignment, emits a parameter line
 * if the set changed, and lets RenderObject turn lines into parallel strokes, circles into
 * concentric rings of arc segments, and texts into text-field commands. Output needs a successful
 * Init; it renders, passes the text and triggers output, and remembers the parameter set globally
 * only after both calls succeed.
 */
#include "ScaleRendererFoba.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "AutomationObject.h"
#include "CommonFilesStringIds.h"
#include "ResourceStrings.h"
#include "Scale.h"
#include "TextCodec.h"

// Shared by all renderer instances, so a parameter set is emitted only when it differs from the
// one last delivered; it is empty until the first successful Output.
std::string g_lastLaserParameterSet;

namespace {

constexpr DISPID kDispidPassCommandText = 17;
constexpr DISPID kDispidTriggerOutput = 2;
// Strokes per line or arcs per circle at most on each side: 10 mm of pen width. A wider pen
// from a file would make a command text of gigabytes.
constexpr int kMaxStrokesPerSide = 64;

// Halves the width in scale units, divides by the 8-unit stroke spacing, truncates, and caps the
// result at 64. Example: width 100 gives 6, so 13 strokes in all; any width below 16 gives 0,
// which means a single stroke.
int StrokesPerSide(int width)
{
    return std::min(static_cast<int>(width / 2.0 / 8.0), kMaxStrokesPerSide);
}

// "*" and line breaks end a command item: whatever followed would act as a command.
bool IsSafeInCommand(const std::string& text)
{
    // Besides '*', this rejects bytes below 0x20 and DEL; bytes from 0x80 upward pass, so CP1252
    // letters stay allowed.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '*' || byte < 0x20 || byte == 0x7F;
    });
}

// Numbers in the command text always have "." and two decimals.
std::string Millimetres(double hundredths)
{
    // Divides hundredths by 100, so 12345 gives "123.45" and -8750 gives "-87.50".
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
    return text;
}

// Doubles each slash, so "a/b" becomes "a//b", before the text is placed between its field
// commands.
std::string WithSlashesDoubled(const std::string& text)
{
    std::string doubled;
    for (const char c : text) {
        doubled += c;
        if (c == '/')
            doubled += '/';
    }
    return doubled;
}

} // namespace

CScaleRendererFoba::CScaleRendererFoba()
{
    // Shifts scale coordinates by minus half of the default 17500-unit field size in each
    // direction.
    m_offsetX = -8750;
    m_offsetY = -8750;
}

CScaleRendererFoba::~CScaleRendererFoba()
{
    Exit();
}

bool CScaleRendererFoba::Init()
{
    m_commandText.clear();
    m_initialized = false;
    // CreateAutomationObject receives m_lastError for the reason of a failure; m_initialized then
    // stays false, so Output refuses to run.
    m_document = CreateAutomationObject(QString::fromLatin1(kProgId), &m_lastError);
    if (!m_document)
        return false;
    m_initialized = true;
    return true;
}

bool CScaleRendererFoba::Exit()
{
    m_document.reset();
    m_initialized = false;
    return true;
}

void CScaleRendererFoba::SetAlign(int xAlign, int yAlign)
{
    m_xAlign = xAlign;
    m_yAlign = yAlign;
}

void CScaleRendererFoba::SetFieldSize(int xSize, int ySize)
{
    m_xSize = xSize;
    m_ySize = ySize;
}

void CScaleRendererFoba::Append(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char buffer[512];
    // vsnprintf returns the length the full text would need. When that length exceeds the 512-byte
    // buffer, only the 511 characters actually written are appended; an encoding error (negative
    // length) appends nothing.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length > 0)
        m_commandText.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

bool CScaleRendererFoba::Render(const CScale* scale)
{
    if (!scale)
        return false;
    // Clearing the pending set here means a failed Render leaves nothing for Output to remember.
    m_lastError.clear();
    m_commandText.clear();
    m_pendingParameterSet.clear();

    // Refused before anything is built, so that nothing half-checked can be sent.
    const std::string parameterSet = scale->GetParameterSet();
    if (!IsSafeInCommand(parameterSet)) {
        m_lastError = LoadResString(IDS_UNSAFE_PARAMETER_SET);
        return false;
    }
    // Only printable layers are checked, the same layers rendered below. An empty text is skipped
    // here because RenderObject emits no command for it.
    for (const auto& layer : scale->Layers()) {
        if (!layer->m_printable)
            continue;
        for (const auto& object : layer->Objects()) {
            if (object->GetType() != "TEXT")
                continue;
            const auto* text = static_cast<const CScaleText*>(object.get());
            if (!text->m_text.empty() && (!IsSafeInCommand(text->m_text) || !IsSafeInCommand(text->m_fontName))) {
                m_lastError = LoadResString(IDS_UNSAFE_LASER_TEXT)
                                  .arg(object->m_id)
                                  .arg(FromCp1252(layer->m_name))
                                  .arg(FromCp1252(text->m_text));
                return false;
            }
        }
    }

    // The renderer's own offset is saved here and restored at the end, so repeated Render calls do
    // not pile up the scale offset and the alignment shift.
    const int savedX = m_offsetX;
    const int savedY = m_offsetY;
    // The param line leads the command text. It is left out when the set is empty or equals the
    // one last delivered.
    if (!parameterSet.empty() && parameterSet != g_lastLaserParameterSet) {
        m_commandText += "*param=" + parameterSet + "*\n";
        m_pendingParameterSet = parameterSet;
    }
    SetScaleSize(scale->GetWidth(), scale->GetHeight());

    // Sums in long long so that a file's offset cannot overflow int before TruncToInt clamps the
    // result.
    long long offsetX = static_cast<long long>(m_offsetX) + scale->GetOffsetX();
    long long offsetY = static_cast<long long>(m_offsetY) + scale->GetOffsetY();
    // Left and bottom alignment add an 8-unit margin only when the scale's own offset is below 8.
    // Right and top alignment put the scale's far edge 8 units inside the field, and centre
    // alignment splits the leftover field. Example: field 17500 and width 5000 give +6250 for
    // centre and 17500 - 5000 - 8 = 12492 for right.
    if (m_xAlign == ALIGN_LEFT) {
        if (scale->GetOffsetX() < 8)
            offsetX += 8;
    } else if (m_xAlign == ALIGN_RIGHT) {
        offsetX += static_cast<long long>(m_xSize) - scale->GetWidth() - 8;
    } else if (m_xAlign == ALIGN_CENTER) {
        offsetX += (static_cast<long long>(m_xSize) - scale->GetWidth()) / 2;
    }
    if (m_yAlign == ALIGN_TOP) {
        offsetY += static_cast<long long>(m_ySize) - scale->GetHeight() - 8;
    } else if (m_yAlign == ALIGN_BOTTOM) {
        if (scale->GetOffsetY() < 8)
            offsetY += 8;
    } else if (m_yAlign == ALIGN_CENTER) {
        offsetY += (static_cast<long long>(m_ySize) - scale->GetHeight()) / 2;
    }
    m_offsetX = TruncToInt(static_cast<double>(offsetX));
    m_offsetY = TruncToInt(static_cast<double>(offsetY));

    // Objects are emitted in layer order; object types RenderObject does not know add nothing.
    for (const auto& layer : scale->Layers())
        if (layer->m_printable)
            for (const auto& object : layer->Objects())
                RenderObject(object.get());

    m_offsetX = savedX;
    m_offsetY = savedY;
    return true;
}

bool CScaleRendererFoba::Output(const CScale* scale)
{
    if (!scale || !m_initialized)
        return false;
    // Nothing is sent unless Render succeeds, and a failed PassCommandText stops before output is
    // triggered. Invoke receives m_lastError for the reason.
    if (!Render(scale) || !PassCommandText() || !TriggerOutput())
        return false;
    // Remembered only once the marking system has it: after a failed transfer the next
    // output must send the laser parameters again.
    if (!m_pendingParameterSet.empty())
        g_lastLaserParameterSet = m_pendingParameterSet;
    return true;
}

bool CScaleRendererFoba::PassCommandText()
{
    Variant result;
    const HRESULT hr =
        m_document->Invoke(kDispidPassCommandText, {Variant::FromString(FromCp1252(m_commandText)), Variant::FromI4(1)},
                           &result, &m_lastError);
    return SUCCEEDED(hr);
}

bool CScaleRendererFoba::TriggerOutput()
{
    return SUCCEEDED(m_document->Invoke(kDispidTriggerOutput, {Variant::FromI2(1)}, nullptr, &m_lastError));
}

bool CScaleRendererFoba::RenderObject(const CScaleObject* object)
{
    if (!object)
        return false;
    const std::string type = object->GetType();
    if (type == "LINE") {
        const auto* line = static_cast<const CScaleLine*>(object);
        // The pen width in scale units times the zoom, at least 1, decides how many parallel
        // strokes cover the line.
        const int width = std::max(1, TruncToInt(line->m_penWidth * m_zoom));
        AddStrokes(MapX(line->m_x), MapY(line->m_y), MapX(line->m_x2), MapY(line->m_y2), width, line->m_color);
    } else if (type == "CIRCLE") {
        const auto* circle = static_cast<const CScaleCircle*>(object);
        const int width = std::max(1, TruncToInt(circle->m_penWidth * m_zoom));
        const int n = StrokesPerSide(width);
        m_commandText += "*mi=" + Millimetres(MapX(circle->m_x)) + "," + Millimetres(MapY(circle->m_y)) + "*\n";
        // Ring k, for k from -n to n, has its radius shifted by 8k units and pen width 1, so 2n+1
        // concentric arcs cover the pen width. Each arc is emitted as single strokes between
        // consecutive ArcPoints. Example: width 100 gives n = 6, so radius 1000 yields rings from
        // 952 to 1048.
        for (int k = -n; k <= n; ++k) {
            const CScaleCircle ring(circle->m_x, circle->m_y, TruncToInt(circle->m_radius + 8.0 * k), circle->m_alpha1,
                                    circle->m_alpha2, circle->m_color, 1);
            const auto& points = ring.ArcPoints();
            for (std::size_t i = 1; i < points.size(); ++i)
                AddStrokes(MapX(static_cast<int>(points[i - 1].x)), MapY(static_cast<int>(points[i - 1].y)),
                           MapX(static_cast<int>(points[i].x)), MapY(static_cast<int>(points[i].y)), 1,
                           circle->m_color);
        }
    } else if (type == "TEXT") {
        const auto* text = static_cast<const CScaleText*>(object);
        if (text->m_text.empty())
            return true;
        // The text height is at least 100 units after zoom. H, W and Ht are in millimetres, with W
        // and Ht taken from the text box.
        const double h = std::max(100, TruncToInt(text->m_textSize * m_zoom));
        const double H = h / 100.0;
        const double W = text->m_width / 100.0 * m_zoom;
        const double Ht = text->m_height / 100.0 * m_zoom;
        const double X = MapX(text->m_x) / 100.0;
        const double Y = MapY(text->m_y) / 100.0;
        const int orientation = text->m_orientation;
        double px = X, py = Y;
        // The start point is corrected from the box's lower left corner for each orientation. At
        // 90 it moves right by H and, when centred, up by half of H minus W; at 180 it moves to
        // the opposite corner; at 270 it moves up by the box height. Any other value keeps X, Y.
        if (orientation == 90) {
            px = X + H;
            py = text->m_align == ALIGN_CENTER ? Y + (H - W) / 2 : Y;
        } else if (orientation == 180) {
            px = X + W;
            py = Y + H;
        } else if (orientation == 270) {
            py = Y + Ht;
        }
        Append("*tt=%s ho=%.2f", text->m_fontName.c_str(), H);
        // fr, fm and fl follow ALIGN_RIGHT, ALIGN_CENTER and any other value, in that order.
        m_commandText += text->m_align == ALIGN_RIGHT ? " fr" : text->m_align == ALIGN_CENTER ? " fm" : " fl";
        Append(" po=%.2f,%.2f", px, py);
        // wi gets 360 minus the orientation (90 gives 270), and a wi=0 is appended after the text
        // whenever wi was set. fbe takes the box extent along the text: Ht for 90 and 270, W
        // otherwise.
        if (orientation != 0)
            Append(" wi=%d", 360 - orientation);
        Append(" fbe=%.2f*", orientation == 90 || orientation == 270 ? Ht : W);
        m_commandText += WithSlashesDoubled(text->m_text);
        m_commandText += "*fba";
        m_commandText += orientation != 0 ? " wi=0*\n" : "*\n";
    }
    return true;
}

// Each stroke is offset perpendicular to the line by a multiple of 8 units. Vertical and
// zero-length lines shift in x, horizontal lines in y, and other lines by (-sin a, cos a) * 8,
// where a is the slope angle. Directions alternate: with n = 1, the stroke at -8 runs start to
// end, the one at 0 runs end to start, and the one at +8 runs start to end again, each as a po
// move followed by an li draw.
void CScaleRendererFoba::AddStrokes(int x1, int y1, int x2, int y2, int width, COLORREF)
{
    const int n = StrokesPerSide(width);
    double stepX = 0.0, stepY = 0.0;
    if (x2 == x1) {
        stepX = 8.0;
    } else if (y2 == y1) {
        stepY = 8.0;
    } else {
        const double a = std::atan((static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
        stepX = -std::sin(a) * 8.0;
        stepY = std::cos(a) * 8.0;
    }
    bool forward = true;
    for (int i = -n; i <= n; ++i, forward = !forward) {
        const double fromX = (forward ? x1 : x2) + i * stepX, fromY = (forward ? y1 : y2) + i * stepY;
        const double toX = (forward ? x2 : x1) + i * stepX, toY = (forward ? y2 : y1) + i * stepY;
        m_commandText += "*po=" + Millimetres(fromX) + "," + Millimetres(fromY) + "*\n";
        m_commandText += "*li=" + Millimetres(toX) + "," + Millimetres(toY) + "*\n";
    }
}
