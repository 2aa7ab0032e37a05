#pragma once
// What the report tests share: a sample order, a program folder of their own with the
// shipped templates and the English string module, and the log of the run.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "OrderDocument.h"
#include "TestSupport.h"

// An order of one conversion: ethanol operated, water as reference, six support points,
// two warnings; the device is one of the sample device database.
COrderDocument MakeSampleReportOrder();

// The tests run as "ostrel" in a temporary program folder holding "Reports/" (a copy of
// the shipped templates and logo) and "ostrel_en.lng"; the device database is the sample
// file of bin/. The log goes to a file of the folder.
class CReportProgramFolder
{
public:
    CReportProgramFolder();
    ~CReportProgramFolder();
    CReportProgramFolder(const CReportProgramFolder&) = delete;
    CReportProgramFolder& operator=(const CReportProgramFolder&) = delete;

    QString Path() const { return m_folder.Path(); }
    QString ReportsPath() const { return m_folder.Path() + "Reports/"; }
    void WriteReport(const QString& name, const QByteArray& content) const;
    QString LogText() const;

private:
    CTestFolder m_folder;
};

// The text of a PDF file as pdftotext reads it (layout kept); empty when it fails.
QString PdfText(const QString& pdfPath);
