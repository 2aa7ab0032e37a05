/*
 * Picks the QPrinter a print starts on. A set-up printer that can start is returned as it is.
 * Otherwise a new high-resolution printer is made, and owned keeps it alive for the caller. It is
 * pointed at a PDF file, at the default printer, or at what the print dialog sets. A null return
 * means a dialog was cancelled.
 */
#include "PrintTarget.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "CommonFilesStringIds.h"
#include "ResourceStrings.h"
#include "SaveFileChooser.h"
#include "TextCodec.h"
#include "TraceLog.h"

bool CPrintTarget::CanStart(const QPrinter& printer)
{
    // A PDF print needs only a file name. A printer print needs a name QPrinterInfo still finds
    // among the installed printers.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

QPrinter* CPrintTarget::Choose(const PrintTargetRequest& request, std::unique_ptr<QPrinter>* owned)
{
    if (request.setUpPrinter) {
        if (CanStart(*request.setUpPrinter))
            return request.setUpPrinter;
        // The set-up also takes no printer at all (on a machine without one), and a printer
        // may be gone since: such a print goes the way of a print without set-up.
        OSR_LOG(LOGLEVEL_WARNING, "Drucker '%s' der Druckereinrichtung kann nicht drucken",
                ToCp1252(request.setUpPrinter->printerName()).c_str());
    }
    *owned = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter* printer = owned->get();
    const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
    if (installed.isEmpty()) {
        const QString extension = QStringLiteral(".pdf");
        QString suggested = request.pdfName;
        // "Order" becomes "Order.pdf"; "a.PDF" stays as it is; an empty name stays empty.
        if (!suggested.isEmpty() && !suggested.endsWith(extension, Qt::CaseInsensitive))
            suggested += extension;
        const QString path = CSaveFileChooser::AskSavePath(request.pdfTitle, suggested, LoadResString(IDS_PDF_FILTER),
                                                           extension, request.replaceCaption);
        if (path.isEmpty())
            return nullptr;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    }
    if (!request.askForPrinter) {
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        // installed is not empty here, so front() always exists.
        printer->setPrinterName(standard.isNull() ? installed.front().printerName() : standard.printerName());
        return printer;
    }
    QPrintDialog dialog(printer, request.parent);
    dialog.setOptions(request.dialogOptions);
    // The dialog edits the owned printer in place.
    return dialog.exec() == QDialog::Accepted ? printer : nullptr;
}
