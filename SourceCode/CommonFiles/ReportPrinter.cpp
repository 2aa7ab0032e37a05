/*
 * Prints one calculation's report page through COsrReport, either on a QPrinter or as an A4
 * portrait PDF with no margins at 600 dpi. Both paths begin a QPainter on the device, hand it to
 * PrintReport and end it. The PDF is built in a memory buffer and written with WriteFileAtomically
 * only when the page printed.
 */
#include "ReportPrinter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "AtomicFile.h"
#include "FixedText.h"
#include "OsrReport.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

constexpr int kPdfResolution = 600;

// The report's page on a painter that is active on the job's device.
bool PrintReport(QPainter& painter, const COrderDocument& document, int calcIdx, const QString& language)
{
    // Each call uses a fresh report, given the document, language and painter before Print.
    COsrReport report;
    report.SetDocument(&document);
    report.SetLanguage(language);
    report.SetDC(&painter);
    return report.Print(calcIdx);
}

} // namespace

bool CReportPrinter::PrintToPrinter(QPrinter& printer, const COrderDocument& document, int calcIdx,
                                    const QString& language)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        OSR_ERROR("CReportPrinter::PrintToPrinter() Drucker '%s' nicht bereit",
                  ToCp1252(printer.printerName()).c_str());
        return false;
    }
    if (!PrintReport(painter, document, calcIdx, language)) {
        // abort drops the job, so a page that failed part way is not printed; the painter is still
        // ended.
        printer.abort();
        painter.end();
        return false;
    }
    // The result of end is returned, so a job that fails on completion is reported as a failure.
    return painter.end();
}

bool CReportPrinter::PrintToPdf(const QString& path, const COrderDocument& document, int calcIdx,
                                const QString& language)
{
    // The page is made in memory and written whole through a temporary file, so a full disk
    // is reported and leaves an earlier file as it was.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    bool printed = false;
    {
        // The block ends the writer's life before the bytes in pdf are used.
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("ostrel"));
        // The serial number becomes the title only for a valid calculation index; otherwise the
        // PDF has no title.
        if (calcIdx >= 0 && calcIdx < document.CalculationCount())
            writer.setTitle(GetFixedText(document.Header.SerialNo));
        QPainter painter;
        if (!painter.begin(&writer)) {
            OSR_ERROR("CReportPrinter::PrintToPdf('%s') kein Zeichenbeginn", ToCp1252(path).c_str());
        } else {
            printed = PrintReport(painter, document, calcIdx, language);
            painter.end();
        }
    }
    // After a failed page nothing is written, so an earlier file at path stays as it was.
    if (!printed)
        return false;
    QString error;
    if (!WriteFileAtomically(path, pdf, &error)) {
        OSR_ERROR("CReportPrinter::PrintToPdf('%s') %s", ToCp1252(path).c_str(), ToCp1252(error).c_str());
        return false;
    }
    return true;
}
