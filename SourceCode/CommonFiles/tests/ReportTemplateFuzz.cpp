// Fuzz target of the report template: every input is printed as the template of a new
// order onto an image page.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "CommonFilesStrings.h"
#include "FuzzTarget.h"
#include "OrderDocument.h"
#include "OsrReport.h"
#include "ProgramFolder.h"
#include "ReportStrings.h"
#include "UserUnits.h"

namespace {

QString g_templatePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication application(*argc, *argv);
    static CFuzzNotifier notifier;
    SetNotifier(&notifier);
    RegisterCommonFilesStrings();
    RegisterReportStrings();
    // A program folder of its own: the report reads its template from "Reports/" there.
    const QString folder =
        QDir::tempPath() + QStringLiteral("/osr_fuzz_report_%1/").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder + "Reports");
    OverrideExecutablePathForTesting(folder + "ostrel");
    COsrReport report;
    report.SetLanguage("en");
    g_templatePath = report.TemplatePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile file(g_templatePath);
    if (!file.open(QIODevice::WriteOnly))
        FuzzFail("the template could not be written");
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    CUserUnits units;
    COrderDocument document;
    document.UserUnits = &units;
    units.Document = &document;
    document.New();
    COsrReport report;
    report.SetDocument(&document);
    report.SetLanguage("en");
    QImage page(420, 594, QImage::Format_RGB32);
    page.setDotsPerMeterX(2000);
    page.setDotsPerMeterY(2000);
    QPainter painter(&page);
    report.SetDC(&painter);
    report.Print(0);
    painter.end();
    report.SetDC(nullptr);
    return 0;
}
