/*
 * Works out, without any widgets, what the results list shows and what choosing a row writes into
 * the order. Fill classes each row, stores its background colour and decides which rows are
 * hidden; Headers, CellTexts and TipText give the texts the list displays. ChooseRow copies a
 * chosen row's device identifiers, flow range and float data into the document and stamps the
 * calculation with version texts. ColumnWidths and HelpPath are small helpers for the results page
 * layout and help link.
 */
#include "ResultTable.h"

#include <algorithm>
#include <cmath>

#include "CoreTexts.h"
#include "FixedText.h"
#include "ModuleText.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SelectionDatabase.h"
#include "SelectionStringIds.h"

namespace {

struct ColumnWidth
{
    int factor;
    int minimum;
};
// Columns 1 to 9: their share of the width (in 40ths) and their smallest width.
constexpr ColumnWidth kColumnWidths[9] = {{4, 80}, {3, 60},  {3, 60},  {4, 80}, {6, 120},
                                          {4, 80}, {6, 120}, {6, 120}, {4, 80}};

// Strips trailing spaces and line feeds; every tip section ends in a blank line, which this
// removes from the last one.
QString TrimmedEnd(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// Light red for rows that cannot be used, light yellow for rows usable after a check, light green
// for usable rows and for any class value not listed.
COLORREF CResultTable::ClassColor(SelectionRowClass rowClass)
{
    switch (rowClass) {
    case SelectionRowClass::NotUsable:
        return RGB(255, 190, 190);
    case SelectionRowClass::UsableAfterCheck:
        return RGB(255, 255, 190);
    case SelectionRowClass::Usable:
        break;
    }
    return RGB(190, 255, 190);
}

unsigned CResultTable::LegendTextId(SelectionRowClass rowClass)
{
    switch (rowClass) {
    case SelectionRowClass::NotUsable:
        return IDS_NOT_USABLE;
    case SelectionRowClass::UsableAfterCheck:
        return IDS_USABLE_AFTER_CHECK;
    case SelectionRowClass::Usable:
        break;
    }
    return IDS_USABLE;
}

QString CResultTable::LegendHtml(SelectionRowClass rowClass)
{
    return QStringLiteral("<font size='9pt' face='Arial'> ") + LoadResString(LegendTextId(rowClass)) +
           QStringLiteral("</font>");
}

QStringList CResultTable::Headers(const QString& qMinHeader, const QString& qMaxHeader)
{
    QStringList headers{QStringLiteral(" ")};
    // Relies on the five column headings having consecutive string ids starting at IDS_FAMILY.
    for (unsigned id = IDS_FAMILY; id < IDS_FAMILY + 5; ++id)
        headers << LoadResString(id);
    headers << qMinHeader << qMaxHeader << LoadResString(IDS_PRESSURE_DROP) + QStringLiteral(" [mbar]")
            << LoadResString(IDS_RHO_OPERATING) + QStringLiteral(" [kg/l]");
    return headers;
}

QStringList CResultTable::CellTexts(const SelectionRow& row)
{
    return {row.FamilyName,
            row.DeviceName,
            row.ConeName,
            row.FloatName,
            row.FloatMaterialName,
            FormatDouble(row.MinFlow),
            row.FlowRangeText.isEmpty() ? FormatDouble(row.MaxFlow) : row.FlowRangeText,
            FormatDouble(row.PressureDrop),
            FormatDouble(row.OperatingDensity)};
}

QString CResultTable::TipText(const SelectionRow& row, const QString& language)
{
    // The first line names family, cone and float in bold, with the family in blue.
    QString tip = QStringLiteral("<b><font color='#2184FF'>%1</font> - %2 - %3</b>\n\n")
                      .arg(row.FamilyName, row.ConeName, row.FloatName);
    if (row.ErrorCode != 0) {
        tip += QStringLiteral("<b><font color='#FF2121'>") + LoadResString(IDS_ERROR) +
               QStringLiteral(":</font></b>\n") + GetCoreErrorText(row.ErrorCode, language) + QStringLiteral("\n\n");
    }
    if (row.WarningCode != 0)
        tip += LoadResString(IDS_ACHTUNG) + QStringLiteral(":\n") + GetCoreWarningTexts(row.WarningCode, language) +
               QStringLiteral("\n\n");
    // The texts of the file installed now: an update may have replaced it.
    g_dnmDb.FollowInstalledFile();
    if (row.FlowRangeText.isEmpty()) {
        // A row without a range text should span one to ten: MaxFlow 100 over MinFlow 10 gives 10
        // and adds nothing, while 100 over 12 gives about 8.3 and adds the message.
        const double ratio = row.MaxFlow / row.MinFlow;
        if (!(std::fabs(ratio) >= 9.99 && std::fabs(ratio) <= 10.01))
            tip += g_dnmDb.LookupMessage(QStringLiteral("No_1-10_Flowrange"), language) + QStringLiteral("\n\n");
    } else {
        tip += g_dnmDb.LookupMessage(QStringLiteral("Choose_Max_Flow"), language) + QStringLiteral("\n\n");
    }
    return TrimmedEnd(tip);
}

CResultTable::Filling CResultTable::Fill(std::vector<SelectionRow>& rows, bool hide, bool calledByRun)
{
    Filling filling;
    filling.Total = static_cast<int>(rows.size());
    for (int index = 0; index < filling.Total; ++index) {
        SelectionRow& row = rows[static_cast<std::size_t>(index)];
        // Hidden rows are only counted; their stored colour is not updated.
        if (hide && row.Preferred == 0) {
            ++filling.Hidden;
            continue;
        }
        row.BackgroundColor = ClassColor(ClassOf(row));
        filling.Shown.push_back(index);
    }
    // For example, a run over three rows with none preferred hides all three, so it fills again
    // showing all three with Hidden 0 and ShowAllTicked set; calledByRun is false in that call, so
    // the refill cannot recurse again.
    if (calledByRun && hide && filling.Total > 0 && filling.Hidden == filling.Total) {
        filling = Fill(rows, false, false);
        filling.ShowAllTicked = true;
    }
    return filling;
}

QString CResultTable::StatusText(int total, int hidden)
{
    // The total goes in the first placeholder, the hidden count in the second.
    return LoadResFilled(IDS_STATUS, {QString::number(total), QString::number(hidden)});
}

std::array<int, 9> CResultTable::ColumnWidths(int clientWidth)
{
    // The first 25 pixels are for the icon column; each column then gets factor fortieths of the
    // rest, never less than its minimum. With a client width of 825, factor 4 gives 80 and factor
    // 6 gives 120; with 425, factor 4 gives 40, raised to 80.
    const int width = clientWidth - 25;
    std::array<int, 9> widths{};
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int share = static_cast<int>(width * kColumnWidths[column].factor * 0.025);
        widths[column] = std::max(share, kColumnWidths[column].minimum);
    }
    return widths;
}

void CResultTable::ChooseRow(COrderDocument& document, const SelectionRow* row, const SelectionVersions& versions)
{
    CalculationRecord* calculation = document.GetCurrentCalculation();
    if (row) {
        DeviceSelection& device = document.Device;
        device.DeviceTypeId = row->DeviceTypeId;
        device.ConeSize = row->ConeSizeId;
        device.ConeId = row->ConeId;
        device.FloatId = row->FloatId;
        device.FloatMaterialId = row->FloatMaterialId;
        device.DeviceDataId = row->DeviceId;
        device.PressureDrop = row->PressureDrop;
        // The selection calculated the device with its standard data.
        device.UseStandardData = 1;
        // A chosen device makes a new order: its history starts with its own first save.
        document.Revisions.clear();
        // Without a current calculation only the device in the document changes.
        if (calculation) {
            CalculationResults& results = calculation->Results;
            // The old results are released first; each series is then set to two zeros so all
            // match NumData before the flow series gets the row's minimum and maximum.
            CalculationResults::Free(&results);
            results.NumData = 2;
            results.ErrorCode = row->ErrorCode;
            results.WarningCode = row->WarningCode;
            for (std::vector<double> CalculationResults::*points :
                 {&CalculationResults::FlowSubstance, &CalculationResults::FlowReference, &CalculationResults::Delta,
                  &CalculationResults::AlphaSubstance, &CalculationResults::AlphaReference,
                  &CalculationResults::OutputMa})
                (results.*points).assign(2, 0.0);
            results.FlowSubstance = {row->MinFlow, row->MaxFlow};
            // The float the range belongs to, whatever the database holds by the time it is printed.
            CalculatedFloat& calculated = calculation->Float;
            // Reset first so a row without float data leaves no values from an earlier choice.
            calculated = CalculatedFloat{};
            if (row->FloatKnown) {
                calculated.Known = true;
                SetFixedText(calculated.AlphaRuTable, row->AlphaRuTable);
                calculated.FloatDiameter = row->FloatDiameter;
                calculated.FloatMass = row->FloatMass;
                calculated.FloatDensity = row->FloatDensity;
            }
        }
    }
    // The version texts are written whenever a calculation exists, with or without a chosen row.
    if (!calculation)
        return;
    SetFixedText(calculation->Version, versions.Program);
    SetFixedText(calculation->CoreVersion, versions.Core);
    SetFixedText(calculation->DbVersion, versions.Database);
    SetFixedText(calculation->SubstDbVersion, versions.SubstanceDatabase);
}

QString CResultTable::HelpPath(const QString& programFolder, const QString& language)
{
    QString folder = programFolder;
    // A slash is added only when missing; language "de" gets the German help page, any other value
    // the English one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return language == QLatin1String("de") ? folder + QStringLiteral("Help/Dunmere_Help_de.htm#ergebnisse")
                                           : folder + QStringLiteral("Help/Dunmere_Help_en.htm#results");
}
