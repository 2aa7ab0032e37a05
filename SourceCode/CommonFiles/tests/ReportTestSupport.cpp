/*
 * Sets up what report tests need: a sample order, a program folder of its own and the text of a
 * printed PDF. MakeSampleReportOrder fills a new order with one device and a calculation of six
 * support points whose results are already stored, so a report can print it without running the
 * core. CReportProgramFolder opens the device database once, copies the shipped templates and
 * English strings into its folder, redirects the executable path there and logs to report.log; its
 * destructor closes the log and clears the override. PdfText turns a printed PDF back into text
 * for checks.
 */
#include "ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "DatabaseStrings.h"
#include "DeviceDatabase.h"
#include "FixedText.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "ReportStrings.h"
#include "TraceLog.h"

namespace {

// Stores the number and its unit name as fixed text, as one physical value.
void SetValue(PhysicalValue& value, double number, const char* unit)
{
    value.Value = number;
    SetFixedText(value.UnitName, QString::fromUtf8(unit));
}

// Every medium is set as a liquid, with temperature in °C, pressure in bar, density in kg/l and
// viscosity in mPa s; the pressure and density references are stored as given.
void SetMedium(SubstanceData& medium, const char* name, const char* formula, double concentration, double temperature,
               double pressure, int pressureReference, double density, int densityReference, double viscosity)
{
    SetFixedText(medium.Name, QString::fromUtf8(name));
    SetFixedText(medium.Formula, QString::fromUtf8(formula));
    medium.Concentration = concentration;
    medium.Aggregate = AGGREGATE_LIQUID;
    SetValue(medium.Temperature, temperature, "°C");
    SetValue(medium.Pressure, pressure, "bar");
    medium.PressureReference = pressureReference;
    SetValue(medium.Density, density, "kg/l");
    medium.DensityReference = densityReference;
    SetValue(medium.Viscosity, viscosity, "mPa s");
}

// Sets the maximum flow in l/h, with flow type and volume reference both 2.
void SetFlow(FlowData& flow, double maxFlow)
{
    SetValue(flow.MaxFlow, maxFlow, "l/h");
    flow.FlowType = 2;
    flow.VolumeReference = 2;
}

} // namespace

COrderDocument MakeSampleReportOrder()
{
    COrderDocument document;
    // A fixed date keeps the date of the order the same on every run.
    document.New(QDate(2026, 12, 14));
    SetFixedText(document.Header.SerialNo, QStringLiteral("SN-2026-004711"));
    SetFixedText(document.Header.ComissionNo, QStringLiteral("K-88231"));
    SetFixedText(document.UserName, QStringLiteral("M. Weber"));
    DeviceSelection& device = document.Device;
    device.DeviceTypeId = 2;
    device.ConeSize = 2;
    device.ConeId = 3;
    device.FloatId = 21;
    device.FloatMaterialId = 1;
    device.DeviceDataId = 5;
    SetFixedText(device.AlphaRuTable, QStringLiteral("ARU-25-1"));
    device.FloatDiameter = 23.5;
    device.FloatMass = 28.0;
    device.FloatDensity = 8.0;
    device.PressureDrop = 12.5;

    // Fills the first calculation record, which New has to leave in place.
    CalculationRecord& calculation = document.Calculations.at(0);
    SetFixedText(calculation.Name, QString::fromUtf8("Ethanol, Stützpunkte 1-6"));
    SetFixedText(calculation.Version, QStringLiteral("1.0.0.0"));
    SetFixedText(calculation.CoreVersion, QStringLiteral("2.3.1.7"));
    SetFixedText(calculation.DbVersion, QStringLiteral("2026.11"));
    SetFixedText(calculation.SubstDbVersion, QStringLiteral("4.2"));
    // The float its results were calculated with, as a run keeps it.
    calculation.Float.Known = true;
    SetFixedText(calculation.Float.AlphaRuTable, GetFixedText(device.AlphaRuTable));
    calculation.Float.FloatDiameter = device.FloatDiameter;
    calculation.Float.FloatMass = device.FloatMass;
    calculation.Float.FloatDensity = device.FloatDensity;
    SetMedium(calculation.Media[0], "Ethanol", "C2H5OH", 96.0, 40.0, 6.5, 1, 0.7893, 2, 1.2);
    SetMedium(calculation.Media[1], "Wasser", "H2O", 100.0, 20.0, 1.01325, 2, 0.9982, 1, 1.0);
    SetFlow(calculation.Flows[0], 1600.0);
    SetFlow(calculation.Flows[1], 1600.0); // the same volume as the operating one

    CalculationResults& results = calculation.Results;
    results.Ruppel[0] = 12.5;
    results.Ruppel[1] = 9.75;
    results.AlphaM[0] = 0.0321;
    results.AlphaM[1] = 0.0298;
    results.WarningCode = 0x05;
    // Sizes the result lists for six points before they are filled; a failed allocation is
    // recorded and the order is still returned.
    EXPECT_TRUE(results.Allocate(6));
    results.FlowSubstance = {160, 400, 640, 960, 1280, 1600};
    results.FlowSubstanceCorrected = results.FlowSubstance;
    // As a calculation stores them: reference flows to 4 significant digits, the alpha
    // factors as the core answers them.
    results.FlowReference = {141.5, 353.8, 566.0, 849.1, 1132, 1415};
    results.FlowReferenceUncorrected = results.FlowReference;
    results.Delta = {0.1, 0.25, 0.4, 0.6, 0.8, 1.0};
    results.AlphaSubstance = {0.4123377, 0.4381925, 0.4512802, 0.4630117, 0.4700264, 0.4751583};
    results.AlphaReference = {0.4054718, 0.4310396, 0.4471152, 0.4602275, 0.4683109, 0.4740521};
    results.OutputMa = {4.0, 6.4, 10.4, 13.6, 16.8, 20.0};
    return document;
}

CReportProgramFolder::CReportProgramFolder()
{
    RegisterDatabaseStrings();
    RegisterReportStrings();
    // The database is opened only once; the path override must come first so Open finds it in the
    // binary folder.
    if (!g_osrDb.IsOpen()) {
        OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/ostrel"));
        EXPECT_EQ(g_osrDb.Open(), S_OK);
    }
    // QFile::copy does not overwrite, so a template already in the folder fails the check.
    QDir().mkpath(ReportsPath());
    const QDir shipped(QStringLiteral(OSR_BIN_DIR "/Reports"));
    for (const QString& name : shipped.entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(shipped.filePath(name), ReportsPath() + name)) << name.toStdString();
    // The English strings go next to "ostrel" in the folder, where the report looks for them.
    EXPECT_TRUE(QFile::copy(QStringLiteral(REPORT_STRINGS_EN), m_folder.File("ostrel_en.lng")));
    // Only after the copies is the program pointed at this folder, so the report reads templates
    // from its Reports/ folder.
    OverrideExecutablePathForTesting(m_folder.File("ostrel"));

    // Logging stays off while the log is opened and is set to trace only once it writes to
    // report.log in the folder.
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    EXPECT_TRUE(g_traceLog.Open(m_folder.File("report.log").toLocal8Bit().constData()));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
}

// Undoes the setup in reverse: closes the log, turns logging off and clears the path override.
CReportProgramFolder::~CReportProgramFolder()
{
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    OverrideExecutablePathForTesting(QString());
}

void CReportProgramFolder::WriteReport(const QString& name, const QByteArray& content) const
{
    // Writes into Reports/, where the report reads its templates, so a test can put in a template
    // of its own.
    m_folder.Write("Reports/" + name, content);
}

QString CReportProgramFolder::LogText() const
{
    // The log is read back as Latin-1 text.
    return QString::fromLatin1(m_folder.Read("report.log"));
}

QString PdfText(const QString& pdfPath)
{
    // pdftotext keeps the layout, writes UTF-8 to stdout ("-") and is given 30000 as its time
    // limit; a failed run is recorded, and its output is still returned.
    const ProcessOutcome outcome =
        RunProcess(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdfPath, "-"}, 30000);
    EXPECT_TRUE(outcome.finished && outcome.exitCode == 0) << outcome.output.toStdString();
    return QString::fromUtf8(outcome.output);
}
