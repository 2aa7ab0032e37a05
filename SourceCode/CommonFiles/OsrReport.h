#pragma once
// One printed page of a conversion, laid out by an XML report template in "Reports/" of
// the program folder, and the variable engine ("$NAME" in template texts) that the scale
// page and the selection program's mail text use without printing.
//
// Drawing goes through a QPainter on any paint device (printer, PDF, image). Template
// coordinates are tenths of a millimetre from the top-left corner of the printable area
// plus the template's borders.
//
// Variables are looked up in the report's language without touching the program's
// language: the strings come from that language's string table and the numbers carry its
// decimal separator.

#include <QFont>
#include <QRgb>
#include <QString>
#include <memory>
#include <vector>

#include "DibSection.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"

class QPainter;
class TiXmlDocument;
class TiXmlElement;

// Text alignment codes of texts and columns.
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;

// Bitmap anchor codes.
constexpr int REPORT_ALIGN_CENTER = 0;
constexpr int REPORT_ALIGN_LEFT = 1;  // also top
constexpr int REPORT_ALIGN_RIGHT = 2; // also bottom

struct ReportFont
{
    QString FontName;
    QFont Font;
};

struct ReportLine
{
    int x1 = 0;
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;
    QRgb Color = 0xFF000000;
    int Thickness = 0;
};

struct ReportText
{
    int x = 0;
    int y = 0;
    int Alignment = TA_LEFT;
    QRgb Color = 0xFF000000;
    QString FontName;
    QString Text;
};

struct ReportColumn
{
    int x = 0;
    int y1 = 0;
    int y2 = 0;
    int LineHeight = 0;
    int Alignment = TA_LEFT;
    QRgb Color = 0xFF000000;
    QString FontName;
    QString Text;
};

struct ReportBitmap
{
    std::unique_ptr<CDibSection> Bitmap; // empty when the file did not load
    int DPI = 72;
    int x = 0;
    int y = 0;
    int AlignX = REPORT_ALIGN_LEFT;
    int AlignY = REPORT_ALIGN_LEFT;
};

class COsrReport
{
public:
    COsrReport();
    virtual ~COsrReport();
    COsrReport(const COsrReport&) = delete;
    COsrReport& operator=(const COsrReport&) = delete;

    void SetDocument(const COrderDocument* document) { m_document = document; }
    // The painter must be active on its device while Print runs.
    void SetDC(QPainter* painter) { m_dc = painter; }
    // One or two characters are taken whole, a longer text gives its first two.
    void SetLanguage(const QString& language);
    QString GetLanguage() const { return m_language; }

    // Draws the page of one conversion. The caller has begun the page on the painter's
    // device and ends it on true, or aborts the job on false.
    bool Print(int calcIdx);

    // Empty path: the template of this program and language (TemplatePath).
    bool OpenReport(const QString& path = QString());
    void CloseReport();
    bool IsReportOpen() const { return m_template != nullptr; }

    bool LoadFonts();
    bool LoadBitmaps();
    bool LoadLines();
    bool LoadTexts();
    bool LoadColumns();
    void FreeFonts();
    void FreeBitmaps();
    const ReportFont* FindFont(const QString& name) const;
    int ToPageY(int y) const;

    QString ExpandVariables(const QString& text, const CalculationRecord& calculation) const;
    QString GetVariable(const QString& name, const CalculationRecord& calculation) const;
    static QString WrapText(const QString& text, int width);
    // The support points a record states: those with a result, in the conversion's order. The
    // other points of a series (manual rows left empty, points the core refused) have none.
    static std::vector<int> PointsWithFlow(const CalculationResults& results);
    // The points a medium's range spans: those stated and, for the operating medium, the flows
    // asked for and not calculated (the selection's range of the chosen device).
    static std::vector<int> RangePoints(const CalculationResults& results, int medium);

    // A string of the report's language: the built-in (German) table, or the string module
    // of that language beside the program; "?" for an id the table lacks.
    QString LoadReportString(unsigned id) const;

    // "<program folder>Reports/"
    static QString ReportsFolder();
    // "<program folder>Reports/<application>_Report_<language>.xml"
    QString TemplatePath() const;
    // The path of a template's bitmap file inside the reports folder; empty (and logged)
    // for an absolute name or one that leaves the folder.
    static QString ResolveBitmapPath(const QString& fileName);
    // "RRGGBB"; anything else is black.
    static QRgb ParseColor(const char* text);

    const std::vector<ReportFont>& Fonts() const { return m_fonts; }
    const std::vector<ReportLine>& Lines() const { return m_lines; }
    const std::vector<ReportText>& Texts() const { return m_texts; }
    const std::vector<ReportColumn>& Columns() const { return m_columns; }
    const std::vector<ReportBitmap>& Bitmaps() const { return m_bitmaps; }
    QString GetVersion() const { return m_version; }
    int GetLeftBorder() const { return m_leftBorder; }
    int GetTopBorder() const { return m_topBorder; }

private:
    const TiXmlElement* Section(const char* name) const;
    char DecimalSeparator() const;
    QString LanguageCode() const;
    QString FormatNumber(double value) const;
    QString MediumName(const SubstanceData& medium) const;
    QString ColumnValue(const QString& placeholder, const CalculationResults& results, int point) const;

    void MeasurePage();
    void DrawBitmaps();
    void DrawLines();
    void DrawTexts(const CalculationRecord& calculation);
    void DrawColumns(const CalculationRecord& calculation);
    // Text at a template x and a page y, aligned by a text-alignment code.
    void DrawAligned(int x, int pageY, int alignment, const QString& text, bool singleLine);
    void SelectFont(const QString& fontName);

    QString m_language = QStringLiteral("de");
    const COrderDocument* m_document = nullptr;
    std::unique_ptr<TiXmlDocument> m_template;
    QPainter* m_dc = nullptr;
    QString m_version;
    int m_leftBorder = 0;
    int m_topBorder = 0;
    int m_pageExtentX = 0;
    int m_pageExtentY = 0;
    std::vector<ReportFont> m_fonts;
    std::vector<ReportLine> m_lines;
    std::vector<ReportText> m_texts;
    std::vector<ReportColumn> m_columns;
    std::vector<ReportBitmap> m_bitmaps;

    // The string module of a language other than the built-in one, loaded on first use.
    mutable std::unique_ptr<CStringTable> m_languageStrings;
    mutable QString m_languageStringsCode;
};
