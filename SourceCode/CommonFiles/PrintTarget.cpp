#include "PrintTarget.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "CommonFilesStringIds.h"
#include "Notifier.h"
#include "ResourceStrings.h"

QPrinter* CPrintTarget::Choose(const PrintTargetRequest& request, std::unique_ptr<QPrinter>* owned)
{
    if (request.setUpPrinter)
        return request.setUpPrinter;
    *owned = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter* printer = owned->get();
    const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
    if (installed.isEmpty()) {
        QString path = GetNotifier().GetSaveFileName(request.pdfTitle, request.pdfName, LoadResString(IDS_PDF_FILTER));
        if (path.isEmpty())
            return nullptr;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    }
    if (!request.askForPrinter) {
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        printer->setPrinterName(standard.isNull() ? installed.front().printerName() : standard.printerName());
        return printer;
    }
    QPrintDialog dialog(printer, request.parent);
    dialog.setOptions(request.dialogOptions);
    return dialog.exec() == QDialog::Accepted ? printer : nullptr;
}
