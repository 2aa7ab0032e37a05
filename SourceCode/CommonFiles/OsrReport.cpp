/*
 * Prints one conversion's page from an XML template onto a QPainter. OpenReport parses the
 * template and reads its version and borders. The Load methods then read each section into vectors
 * of plain records, and the Draw methods paint those records after MeasurePage has scaled the
 * painter to tenths of a millimetre. Print runs the whole sequence for one calculation index: it
 * opens the template afresh, and on success and on each failure it frees fonts, bitmaps and the
 * template again. Columns repeat one row for every support point with a result, and texts and
 * column rows pass through ExpandVariables before drawing.
 */
#include "OsrReport.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstring>
#include <tinyxml.h>

#include "AtomicFile.h"
#include "CommonFilesStringIds.h"
#include "InstalledDatabase.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "ProgramFolder.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "XmlFile.h"

namespace {

// Template units are tenths of a millimetre.
constexpr double kTenthMmPerInch = 254.0;
// Texts are drawn into a box this far from their anchor.
constexpr int kTextBoxExtent = 10000;
// Floor for a bitmap's DPI, so the pixel-to-tenths-of-a-millimetre division in DrawBitmaps never
// divides by zero or a negative number.
constexpr int kMinimumDpi = 72;

// The comparison ignores case; a missing or unknown Align value, and "left", give TA_LEFT.
int TextAlignment(const TiXmlElement* element)
{
    const QString align = XmlAttributeText(element, "Align").toLower();
    return align == QLatin1String("right") ? TA_RIGHT : align == QLatin1String("center") ? TA_CENTER : TA_LEFT;
}

// Maps "center" to the centre code and farEnd ("right" for x, "bottom" for y) to
// REPORT_ALIGN_RIGHT; anything else, including a missing attribute, is REPORT_ALIGN_LEFT, which
// stands for left or top.
int AnchorCode(const TiXmlElement* element, const char* name, const char* farEnd)
{
    const QString align = XmlAttributeText(element, name).toLower();
    return align == QLatin1String("center") ? REPORT_ALIGN_CENTER
           : align == QLatin1String(farEnd) ? REPORT_ALIGN_RIGHT
                                            : REPORT_ALIGN_LEFT;
}

// Far beyond any page (in tenths of a millimetre), yet small enough that the report's sums
// of coordinates, borders and sizes never overflow.
constexpr int kTemplateNumberRange = 100000;

// A number of the template, brought into the range of a page.
int TemplateNumber(const TiXmlElement* element, const char* name)
{
    // E.g. 250000 becomes 100000 and -250000 becomes -100000; values inside the range pass through
    // unchanged.
    return std::clamp(XmlInt(element, name), -kTemplateNumberRange, kTemplateNumberRange);
}

// Calls add for every child element of a section.
template <typename Add>
void ForEachChild(const TiXmlElement* section, const char* name, Add add)
{
    for (const TiXmlElement* child = section->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        add(child);
}

// The pixel size whose character cell (ascent plus descent) is the wanted height.
int EmSizeForCellHeight(QFont font, int cellHeight)
{
    // Measures the cell at a large probe size and scales linearly: if 1000 px gives a cell of
    // 1150, a wanted height of 40 gives qRound(40000 / 1150.0) = 35. A font with a zero cell
    // height falls back to the wanted height itself.
    constexpr int kProbe = 1000;
    font.setPixelSize(kProbe);
    const double cell = QFontMetricsF(font).height();
    return cell > 0 ? std::max(1, qRound(cellHeight * kProbe / cell)) : cellHeight;
}

} // namespace

COsrReport::COsrReport() = default;

COsrReport::~COsrReport()
{
    // Releases fonts, bitmaps and any parsed template; the painter and the document are not
    // deleted here.
    FreeFonts();
    FreeBitmaps();
    CloseReport();
}

void COsrReport::SetLanguage(const QString& language)
{
    // Keeps at most the first two characters, e.g. "en_GB" becomes "en"; an empty string stays
    // empty.
    m_language = language.left(2);
}

QRgb COsrReport::ParseColor(const char* text)
{
    // Only exactly six characters are parsed, as hex RRGGBB: "FF8000" gives red 255, green 128,
    // blue 0. Null, a wrong length or a non-hex digit give black.
    if (!text || std::strlen(text) != 6)
        return qRgb(0, 0, 0);
    bool ok = false;
    const uint value = QString::fromLatin1(text).toUInt(&ok, 16);
    return ok ? qRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF) : qRgb(0, 0, 0);
}

QString COsrReport::ResolveBitmapPath(const QString& fileName)
{
    // An empty result means the name was refused; the error is logged here, so callers only have
    // to test for emptiness.
    const QString path = ResolveInsideFolder(ReportsFolder(), fileName);
    if (path.isEmpty())
        OSR_ERROR("COsrReport::LoadBitmaps() Bitmap '%s' liegt nicht im Berichtsordner", ToCp1252(fileName).c_str());
    return path;
}

bool COsrReport::OpenReport(const QString& path)
{
    // Any earlier template is dropped first, so after a failure no template stays open.
    CloseReport();
    const QString file = path.isEmpty() ? TemplatePath() : path;
    auto document = std::make_unique<TiXmlDocument>();
    if (!LoadXmlFile(file, document.get())) {
        QString description;
        // A parser error gives its own description. If the parser reported none but the file reads
        // in whole, the failure is put down to nesting depth; otherwise the file could not be
        // opened at all.
        if (document->Error())
            description = FromCp1252(document->ErrorDesc());
        else
            description = ReadWholeFile(file) ? QStringLiteral("Error document nested too deeply")
                                              : QStringLiteral("Failed to open file");
        OSR_ERROR("OpenReport('%s')=%s", ToCp1252(file).c_str(), ToCp1252(description).c_str());
        // The user sees the message as well as the log; the caller only gets false.
        GetNotifier().MessageBox(LoadResString(IDS_INVALID_REPORT) + "\n\n" + file + "\n\n" + description,
                                 MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONSTOP);
        return false;
    }
    // A document without this root element is refused without a message and is discarded with the
    // local unique_ptr.
    const TiXmlElement* root = document->FirstChildElement("Ostrel32-Report");
    if (!root)
        return false;
    // Version and borders are read only from an accepted template, and the borders are clamped
    // like every other template number.
    m_version = XmlAttributeText(root, "Version");
    m_leftBorder = TemplateNumber(root, "LeftBorder");
    m_topBorder = TemplateNumber(root, "TopBorder");
    // The template is kept only here, so IsReportOpen stays false on each failing path above.
    m_template = std::move(document);
    return true;
}

void COsrReport::CloseReport()
{
    m_template.reset();
}

const TiXmlElement* COsrReport::Section(const char* name) const
{
    // Both a parsed template and a painter are needed, so every Load method fails when SetDC has
    // not been called.
    if (!m_template || !m_dc)
        return nullptr;
    const TiXmlElement* root = m_template->FirstChildElement("Ostrel32-Report");
    return root ? root->FirstChildElement(name) : nullptr;
}

bool COsrReport::LoadFonts()
{
    // Reloading replaces rather than appends: the old fonts are cleared first.
    FreeFonts();
    const TiXmlElement* section = Section("Fonts");
    if (!section)
        return false;
    ForEachChild(section, "Font", [this](const TiXmlElement* element) {
        QFont font(XmlAttributeText(element, "TypeFace"));
        // Any positive Bold or Italic value switches the style on; zero, a negative value or a
        // missing attribute leaves it off.
        font.setWeight(TemplateNumber(element, "Bold") > 0 ? QFont::Bold : QFont::Normal);
        font.setItalic(TemplateNumber(element, "Italic") > 0);
        // Without ligatures, so that the text of a PDF report reads back letter by letter.
        font.setStyleStrategy(QFont::PreferNoShaping);
        // A Size of zero or less keeps the font's default size.
        const int size = TemplateNumber(element, "Size");
        if (size > 0)
            font.setPixelSize(EmSizeForCellHeight(font, size));
        // Fonts are found later by this FontName through FindFont.
        m_fonts.push_back(ReportFont{XmlAttributeText(element, "FontName"), font});
    });
    return true;
}

bool COsrReport::LoadBitmaps()
{
    FreeBitmaps();
    const TiXmlElement* section = Section("Bitmaps");
    if (!section)
        return false;
    ForEachChild(section, "Bitmap", [this](const TiXmlElement* element) {
        ReportBitmap bitmap;
        // Every Bitmap element adds an entry, even when its file is refused or fails to load, and
        // DrawBitmaps skips the empty ones.
        bitmap.Bitmap = std::make_unique<CDibSection>();
        const QString fileName = XmlAttributeText(element, "FileName");
        const QString path = ResolveBitmapPath(fileName);
        if (!path.isEmpty() && !bitmap.Bitmap->LoadBmpFile(path))
            OSR_WARNING("COsrReport::LoadBitmaps() '%s' nicht geladen", ToCp1252(path).c_str());
        // A DPI below 72, including a missing attribute, is raised to 72.
        bitmap.DPI = std::max(kMinimumDpi, TemplateNumber(element, "DPI"));
        bitmap.x = TemplateNumber(element, "x");
        bitmap.y = TemplateNumber(element, "y");
        bitmap.AlignX = AnchorCode(element, "AlignX", "right");
        bitmap.AlignY = AnchorCode(element, "AlignY", "bottom");
        m_bitmaps.push_back(std::move(bitmap));
    });
    return true;
}

bool COsrReport::LoadLines()
{
    // Lines clear their own vector; LoadTexts and LoadColumns append and rely on Print clearing
    // theirs.
    m_lines.clear();
    const TiXmlElement* section = Section("Lines");
    if (!section)
        return false;
    ForEachChild(section, "Line", [this](const TiXmlElement* element) {
        // Positional initialisation follows ReportLine's field order x1, x2, y1, y2, so the order
        // of attributes here must match it.
        m_lines.push_back(ReportLine{TemplateNumber(element, "x1"), TemplateNumber(element, "x2"),
                                     TemplateNumber(element, "y1"), TemplateNumber(element, "y2"),
                                     ParseColor(element->Attribute("Color")), TemplateNumber(element, "Thickness")});
    });
    return true;
}

bool COsrReport::LoadTexts()
{
    const TiXmlElement* section = Section("Texts");
    if (!section)
        return false;
    ForEachChild(section, "Text", [this](const TiXmlElement* element) {
        m_texts.push_back(ReportText{TemplateNumber(element, "x"), TemplateNumber(element, "y"), TextAlignment(element),
                                     ParseColor(element->Attribute("Color")), XmlAttributeText(element, "FontName"),
                                     XmlAttributeText(element, "Text")});
    });
    return true;
}

bool COsrReport::LoadColumns()
{
    const TiXmlElement* section = Section("Columns");
    if (!section)
        return false;
    ForEachChild(section, "Column", [this](const TiXmlElement* element) {
        // y1 and y2 bound the rows DrawColumns draws, and LineHeight is the step between rows.
        m_columns.push_back(ReportColumn{TemplateNumber(element, "x"), TemplateNumber(element, "y1"),
                                         TemplateNumber(element, "y2"), TemplateNumber(element, "LineHeight"),
                                         TextAlignment(element), ParseColor(element->Attribute("Color")),
                                         XmlAttributeText(element, "FontName"), XmlAttributeText(element, "Text")});
    });
    return true;
}

void COsrReport::FreeFonts()
{
    m_fonts.clear();
}

void COsrReport::FreeBitmaps()
{
    m_bitmaps.clear();
}

const ReportFont* COsrReport::FindFont(const QString& name) const
{
    // Linear search: with duplicate names the first font in template order wins, and an unknown
    // name gives nullptr.
    for (const ReportFont& font : m_fonts) {
        if (font.FontName == name)
            return &font;
    }
    return nullptr;
}

int COsrReport::ToPageY(int y) const
{
    // Turns a template y, counted down from the top border, into a y counted up from the page
    // bottom. With a page height of 2970, a top border of 50 and y = 100 it gives 2820; the Draw
    // methods subtract that from m_pageExtentY again and get y + top border = 150.
    return m_pageExtentY - y - m_topBorder;
}

void COsrReport::MeasurePage()
{
    // Needs a painter that is active on its device; Print checks isActive before calling.
    const QPaintDevice* device = m_dc->device();
    // Device pixels become tenths of a millimetre: 4960 pixels at 600 dpi give qRound(4960 * 254 /
    // 600) = 2100, the width of an A4 page.
    m_pageExtentX = qRound(device->width() * kTenthMmPerInch / device->logicalDpiX());
    m_pageExtentY = qRound(device->height() * kTenthMmPerInch / device->logicalDpiY());
    // From here on the painter draws in tenths of a millimetre, y downwards from the top of
    // the printable area; page y values (ToPageY) count upwards from its bottom.
    m_dc->resetTransform();
    // Scales one tenth of a millimetre to the matching number of device pixels, so all later
    // coordinates and pen widths are in template units.
    m_dc->scale(device->logicalDpiX() / kTenthMmPerInch, device->logicalDpiY() / kTenthMmPerInch);
    // Text is drawn without filling its background, so it does not hide the bitmaps and lines
    // beneath it.
    m_dc->setBackgroundMode(Qt::TransparentMode);
}

bool COsrReport::Print(int calcIdx)
{
    // Needs a document and an active painter; otherwise nothing is drawn or logged.
    if (!m_dc || !m_document || !m_dc->isActive())
        return false;
    // The template is parsed afresh for every page, from the default path of the current language.
    if (!OpenReport()) {
        OSR_ERROR("COsrReport::OpenReport() FAILED");
        return false;
    }
    // Saves the painter state, so every exit after this point can give back the caller's
    // transform, pen and font.
    m_dc->save();
    MeasurePage();
    // Shared exit for a failing Load step: it logs the step, restores the painter and frees
    // everything this call set up.
    auto fail = [this](const char* step) {
        OSR_ERROR("COsrReport::%s() FAILED", step);
        m_dc->restore();
        FreeFonts();
        FreeBitmaps();
        CloseReport();
        return false;
    };
    // This check runs only after the template is open, so this path restores the painter and
    // closes the template itself.
    if (calcIdx < 0 || calcIdx >= m_document->CalculationCount()) {
        OSR_ERROR("COsrReport::Print(%d) wrong calcIdx", calcIdx);
        m_dc->restore();
        CloseReport();
        return false;
    }
    // The texts of the databases installed now: an update may have replaced them.
    FollowInstalledDatabases();
    // LoadTexts and LoadColumns append, so all three vectors are emptied here before each page.
    m_lines.clear();
    m_texts.clear();
    m_columns.clear();
    // Each Load step fails only when its section is missing, so a template needs all five sections
    // to print.
    if (!LoadLines())
        return fail("LoadLines");
    if (!LoadTexts())
        return fail("LoadTexts");
    if (!LoadColumns())
        return fail("LoadColumns");
    if (!LoadFonts())
        return fail("LoadFonts");
    if (!LoadBitmaps())
        return fail("LoadBitmaps");

    const CalculationRecord& calculation = m_document->Calculations[static_cast<std::size_t>(calcIdx)];
    // The drawing order sets the stacking: bitmaps first, then lines, then texts and columns on
    // top.
    DrawBitmaps();
    DrawLines();
    DrawTexts(calculation);
    DrawColumns(calculation);

    m_dc->restore();
    FreeFonts();
    FreeBitmaps();
    CloseReport();
    return true;
}

void COsrReport::DrawBitmaps()
{
    for (const ReportBitmap& bitmap : m_bitmaps) {
        if (!bitmap.Bitmap || bitmap.Bitmap->IsEmpty())
            continue;
        const QSize pixels = bitmap.Bitmap->GetSize();
        // Pixels become tenths of a millimetre: 300 pixels at 150 DPI give 300 * 254 / 150 = 508,
        // i.e. 50.8 mm, and integer division truncates.
        const int width = pixels.width() * 254 / bitmap.DPI;
        const int height = pixels.height() * 254 / bitmap.DPI;
        int x = bitmap.x;
        int y = bitmap.y;
        // The anchor is the bitmap's left, centre or right edge: with a width of 508 and x = 1000,
        // centre gives 746 and right gives 492.
        if (bitmap.AlignX == REPORT_ALIGN_CENTER)
            x -= width / 2;
        else if (bitmap.AlignX == REPORT_ALIGN_RIGHT)
            x -= width;
        if (bitmap.AlignY == REPORT_ALIGN_CENTER)
            y -= height / 2;
        else if (bitmap.AlignY == REPORT_ALIGN_RIGHT)
            y -= height;
        // m_pageExtentY - ToPageY(y) is y plus the top border, the painter's downward y.
        bitmap.Bitmap->Stretch(*m_dc, x + m_leftBorder, m_pageExtentY - ToPageY(y), width, height);
    }
}

void COsrReport::DrawLines()
{
    for (const ReportLine& line : m_lines) {
        const QPen previous = m_dc->pen();
        // Thickness is in painter units, tenths of a millimetre, and a thickness of 0 makes Qt
        // draw a cosmetic one-pixel line. The previous pen is put back after each line.
        m_dc->setPen(QPen(QColor(line.Color), line.Thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_dc->drawLine(QPoint(line.x1 + m_leftBorder, m_pageExtentY - ToPageY(line.y1)),
                       QPoint(line.x2 + m_leftBorder, m_pageExtentY - ToPageY(line.y2)));
        m_dc->setPen(previous);
    }
}

void COsrReport::SelectFont(const QString& fontName)
{
    // An unknown font name leaves the painter's current font in place.
    if (const ReportFont* font = FindFont(fontName))
        m_dc->setFont(font->Font);
}

void COsrReport::DrawAligned(int x, int pageY, int alignment, const QString& text, bool singleLine)
{
    // Each text is drawn into a 10000-unit square box starting at its top, shifted so its
    // alignment edge lies on x. For a right-aligned x = 1000 the box spans -9000 to 1000, so the
    // text ends at x.
    int left = x;
    int flags = Qt::AlignTop;
    if (alignment == TA_RIGHT) {
        left = x - kTextBoxExtent;
        flags |= Qt::AlignRight;
    } else if (alignment == TA_CENTER) {
        left = x - kTextBoxExtent / 2;
        flags |= Qt::AlignHCenter;
    } else {
        flags |= Qt::AlignLeft;
    }
    if (singleLine)
        flags |= Qt::TextSingleLine;
    // m_pageExtentY - pageY turns the page y back into the painter's downward y, as in the other
    // Draw methods.
    const QRect box(left + m_leftBorder, m_pageExtentY - pageY, kTextBoxExtent, kTextBoxExtent);
    m_dc->drawText(box, flags, text);
}

void COsrReport::DrawTexts(const CalculationRecord& calculation)
{
    for (const ReportText& item : m_texts) {
        // The font is restored after each item, so an unknown font name falls back to the
        // painter's font from before the loop, not to that of the previous item.
        const QFont previous = m_dc->font();
        SelectFont(item.FontName);
        m_dc->setPen(QColor(item.Color));
        // A literal backslash-n in the template becomes a line break after variable expansion, and
        // only texts without one are drawn as a single line.
        const QString text = ExpandVariables(item.Text, calculation).replace(QLatin1String("\\n"), QLatin1String("\n"));
        DrawAligned(item.x, ToPageY(item.y), item.Alignment, text, !text.contains('\n'));
        m_dc->setFont(previous);
    }
}

QString COsrReport::ColumnValue(const QString& placeholder, const CalculationResults& results, int point) const
{
    // A point beyond the end of a result vector reads as 0.0 instead of indexing past it.
    const auto at = [point](const std::vector<double>& values) {
        return point < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(point)] : 0.0;
    };
    const char separator = DecimalSeparator();
    if (placeholder == QLatin1String("&SUB_FLOW")) {
        QString text = FormatNumber(at(results.FlowSubstance));
        // Whole flows without the ".0".
        const QString zeroDecimal = QString(QChar::fromLatin1(separator)) + '0';
        if (text.endsWith(zeroDecimal))
            text.chop(2);
        return text;
    }
    if (placeholder == QLatin1String("&REF_FLOW"))
        return FormatNumber(at(results.FlowReference));
    // &DELTA gets four and &ESK_MA two fixed decimals in the report's separator; any other
    // placeholder, which from DrawColumns can only be &REF_ALPHA, falls through to the reference
    // alpha.
    if (placeholder == QLatin1String("&DELTA"))
        return FormatFixedForScreen(at(results.Delta), 4, separator);
    if (placeholder == QLatin1String("&ESK_MA"))
        return FormatFixedForScreen(at(results.OutputMa), 2, separator);
    if (placeholder == QLatin1String("&SUB_ALPHA"))
        return FormatNumber(at(results.AlphaSubstance));
    return FormatNumber(at(results.AlphaReference));
}

std::vector<int> COsrReport::PointsWithFlow(const CalculationResults& results)
{
    std::vector<int> points;
    // Keeps the conversion's point order; the number of entries is the most rows a column can
    // draw.
    for (int k = 0; k < results.NumData; ++k)
        if (results.HasResult(k))
            points.push_back(k);
    return points;
}

std::vector<int> COsrReport::RangePoints(const CalculationResults& results, int medium)
{
    std::vector<int> points;
    // Medium 0 also takes points that were asked for but not calculated; any other medium takes
    // only points with a result.
    for (int k = 0; k < results.NumData; ++k)
        if (results.HasResult(k) || (medium == 0 && results.Uncalculated(k)))
            points.push_back(k);
    return points;
}

void COsrReport::DrawColumns(const CalculationRecord& calculation)
{
    // The placeholders are checked in this order, and only the first one a column's text contains
    // is replaced; a column with none is skipped.
    static const char* const kPlaceholders[] = {"&SUB_FLOW", "&REF_FLOW",  "&DELTA",
                                                "&ESK_MA",   "&SUB_ALPHA", "&REF_ALPHA"};
    const CalculationResults& results = calculation.Results;
    for (const ReportColumn& column : m_columns) {
        QString placeholder;
        for (const char* candidate : kPlaceholders) {
            if (column.Text.contains(QLatin1String(candidate))) {
                placeholder = QLatin1String(candidate);
                break;
            }
        }
        if (placeholder.isEmpty())
            continue;
        const QFont previous = m_dc->font();
        SelectFont(column.FontName);
        m_dc->setPen(QColor(column.Color));
        // One row for each point with a result, whatever that point's index in the series.
        const std::vector<int> points = PointsWithFlow(results);
        for (std::size_t row = 0; row < points.size(); ++row) {
            // The row y is computed in long long so y1 + row * LineHeight cannot overflow, and
            // rows stop before y2: with y1 = 500, LineHeight = 40 and y2 = 620 the rows are 500,
            // 540 and 580.
            const long long rowY = column.y1 + static_cast<long long>(row) * column.LineHeight;
            if (rowY >= column.y2)
                break;
            const QString text =
                QString(column.Text).replace(placeholder, ColumnValue(placeholder, results, points[row]));
            DrawAligned(column.x, ToPageY(static_cast<int>(rowY)), column.Alignment, ExpandVariables(text, calculation),
                        true);
        }
        m_dc->setFont(previous);
    }
}
