#pragma once
// Puts one report page on paper or into a PDF file: the print job around COsrReport::Print.
// Both outputs share the report's drawing code.

#include <QString>

class COrderDocument;
class QPrinter;

class CReportPrinter
{
public:
    // Prints the conversion on a printer that is set up but not yet started; the job is
    // aborted when the report fails.
    static bool PrintToPrinter(QPrinter& printer, const COrderDocument& document, int calcIdx, const QString& language);
    // The same page as an A4 PDF file; an existing file is replaced only when the page
    // was drawn.
    static bool PrintToPdf(const QString& path, const COrderDocument& document, int calcIdx, const QString& language);
};
