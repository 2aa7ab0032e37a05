#pragma once
// Where a print goes, the same in both programs and for every print: the printer chosen with
// the program's printer set-up, when it can print; without any installed printer a PDF file the user names (the
// print dialog would offer an empty list); otherwise the print dialog, or, for a print that
// does not ask, the default printer (the first installed one when none is the default).

#include <QAbstractPrintDialog>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

struct PrintTargetRequest
{
    // The printer of the program's printer set-up; null when none was chosen.
    QPrinter* setUpPrinter = nullptr;
    bool askForPrinter = true;
    QAbstractPrintDialog::PrintDialogOptions dialogOptions;
    // The PDF file dialog's title and the name it proposes (".pdf" is added to it), and the
    // caption of the question whether to replace an existing PDF file.
    QString pdfTitle;
    QString pdfName;
    QString replaceCaption;
    QWidget* parent = nullptr;
};

class CPrintTarget
{
public:
    // The printer to start the print on; null when the user cancelled. owned keeps a
    // printer made for this print.
    static QPrinter* Choose(const PrintTargetRequest& request, std::unique_ptr<QPrinter>* owned);
    // A PDF file with a name, or a printer installed here.
    static bool CanStart(const QPrinter& printer);
};
