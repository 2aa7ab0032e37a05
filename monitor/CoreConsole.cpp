/*
 * Drives the core interface for the test console: it reads the status, starts a database update,
 * runs a calculation from ConsoleFields and applies the follow-up steps round, convert,
 * max-deviation filter and temperature correction. Each calculating step reports its row count in
 * the low bits of its HRESULT. ReadRows then fetches every cell by row and result name, as
 * kColumns describes. Every public action returns early, or with no rows, when no core was given,
 * and each failure is reported in a message box.
 */
#include "CoreConsole.h"

#include <QElapsedTimer>

#include "MonitorTexts.h"
#include "Notifier.h"

namespace {

using Kind = ConsoleColumn::Kind;

// Per column: the header, right alignment, the base width in pixels, how the cell is read, the
// result name, the id result name for NameAndId, and whether it is read only in test/debug mode.
// The order here is the column order in the list and in each ConsoleRow.
constexpr std::array<ConsoleColumn, kConsoleColumnCount> kColumns = {{
    {"DeviceId", false, 65, Kind::NameAndId, "DeviceName", "DeviceDbId", false},
    {"ConeId", false, 65, Kind::NameAndId, "ConeName", "ConeDbId", false},
    {"FloatId", false, 65, Kind::NameAndId, "FloatName", "FloatDbId", false},
    {"FloatMaterialId", false, 65, Kind::NameAndId, "FloatMaterialName", "FloatMaterialDbId", false},
    {"Q-Min", true, 80, Kind::Number, "Qmin", nullptr, false},
    {"Q-Max", true, 80, Kind::Number, "Qmax", nullptr, false},
    {"PressureDrop", true, 80, Kind::Number, "PressureDrop", nullptr, false},
    {"rhoOperation", true, 80, Kind::Number, "rhoOperation", nullptr, false},
    {"Q-Min(DBG)", true, 80, Kind::Number, "MinFlow", nullptr, true},
    {"Q-MaxMin(DBG)", true, 80, Kind::Number, "MaxMinFlow", nullptr, true},
    {"Q-MaxMax(DBG)", true, 80, Kind::Number, "MaxMaxFlow", nullptr, true},
    {"Alpha-Min(DBG)", true, 80, Kind::Number, "MinAlpha", nullptr, true},
    {"Alpha-MaxMin(DBG)", true, 80, Kind::Number, "MaxMinAlpha", nullptr, true},
    {"Alpha-MaxMax(DBG)", true, 80, Kind::Number, "MaxMaxAlpha", nullptr, true},
    {"Delta-Min(DBG)", true, 80, Kind::Number, "MinDelta", nullptr, true},
    {"Delta-MaxMin(DBG)", true, 80, Kind::Number, "MaxMinDelta", nullptr, true},
    {"Delta-MaxMax(DBG)", true, 80, Kind::Number, "MaxMaxDelta", nullptr, true},
    {"Ruppel", true, 80, Kind::Number, "Ruppel", nullptr, true},
    {"Version(DBG)", false, 150, Kind::Text, "Version", nullptr, true},
}};

const QString kWarning = QStringLiteral("Warning");
const QString kError = QStringLiteral("Error");
// A value that could not be read shows as this in its cell.
const QString kUnreadable = QStringLiteral("?");

void Box(const QString& text, const QString& caption, unsigned icon)
{
    GetNotifier().MessageBox(text, caption, icon);
}

QString NotSuccessful(const char* call)
{
    // For example: "Call to 'RoundResults' was not successful."
    return QStringLiteral("Call to '%1' was not successful.").arg(QLatin1String(call));
}

// Only the low 16 bits of a successful answer count the rows.
int RowCount(HRESULT hr)
{
    // A successful HRESULT carrying 5 gives 5 rows, and S_OK gives none; at most 65535 rows can be
    // counted.
    return static_cast<int>(static_cast<quint32>(hr) & 0xFFFFu);
}

} // namespace

// core may be null; every action checks it before use.
CCoreConsole::CCoreConsole(IOstrel32_CoreBase* core) : m_core(core)
{
}

const std::array<ConsoleColumn, kConsoleColumnCount>& CCoreConsole::Columns()
{
    return kColumns;
}

QString CCoreConsole::DatabaseStatusText(int status)
{
    // Any status above zero counts as initialized; zero and negative values do not.
    return status > 0 ? QStringLiteral("Initialized") : QStringLiteral("not Initialized");
}

void CCoreConsole::Refresh(ConsoleFields& fields)
{
    if (!m_core)
        return;
    Variant var;
    HRESULT hr = m_core->GetActiveCalculationsCount(var);
    // Each value is read on its own, so one failing call does not hide the other. A failure shows
    // as "Error " followed by the code in hex.
    fields.activeCalculations = SUCCEEDED(hr) ? QString::number(var.i4()) : QStringLiteral("Error ") + HResultHex(hr);
    // Cleared so that the second call starts from an empty variant.
    var.Clear();
    hr = m_core->GetDatabaseStatus(var);
    fields.databaseStatus = SUCCEEDED(hr) ? DatabaseStatusText(var.i4()) : QStringLiteral("Error ") + HResultHex(hr);
}

void CCoreConsole::UpdateDatabase(ConsoleFields& fields)
{
    if (!m_core)
        return;
    Variant var;
    const HRESULT hr = m_core->UpdateDatabase(var);
    const QString caption = QStringLiteral("Database-Update Status");
    // Only exactly S_OK counts as success; other success codes such as S_FALSE get the error box.
    if (hr == S_OK)
        Box(QStringLiteral("The Database-Update was successfull!"), caption, MB_ICONINFORMATION);
    else
        Box(QStringLiteral("The Database-Update returned an error!\nError-Code: %1").arg(HResultHex(hr)), caption,
            MB_ICONERROR);
    // The status fields are reread whatever the outcome.
    Refresh(fields);
}

std::optional<ConsoleRows> CCoreConsole::Calculate(ConsoleFields& fields)
{
    if (!m_core)
        return std::nullopt;
    // The timing covers clearing, setting the inputs, calculating and reading all rows.
    QElapsedTimer elapsed;
    elapsed.start();
    Variant var;
    // A failed clear only warns; the calculation goes on.
    if (FAILED(m_core->ClearResults(var)))
        Box(QStringLiteral("Could not clear Variables."), kWarning, MB_ICONEXCLAMATION);

    // Flags go to the core as 1 or 0.
    const auto flag = [](bool on) { return Variant::FromBool(on ? 1 : 0); };
    const std::pair<const char*, Variant> inputs[] = {
        {"DeviceId", Variant::FromString(fields.deviceId)},
        {"FloatMaterialName", Variant::FromString(fields.floatMaterialName)},
        {"IsVolumeFlow", flag(fields.isVolumeFlow)},
        {"IsStandardVolumeFlow", flag(fields.isStandardVolumeFlow)},
        {"IsLiquid", flag(fields.isLiquid)},
        {"Qmax", Variant::FromDouble(fields.qmax)},
        {"rho", Variant::FromDouble(fields.rho)},
        {"IsRhoStandard", flag(fields.isRhoStandard)},
        {"eta", Variant::FromDouble(fields.eta)},
        {"QFactor", Variant::FromDouble(fields.qfactor)},
        {"p", Variant::FromDouble(fields.p)},
        {"T", Variant::FromDouble(fields.T)},
        {"kappa", Variant::FromDouble(fields.kappa)},
    };
    for (const auto& [name, value] : inputs) {
        Variant input = value;
        // Each failed input warns and the loop continues, so one calculation can bring several
        // boxes.
        if (FAILED(m_core->SetInputVariable(QLatin1String(name), input)))
            Box(QStringLiteral("Input parameter '%1' was not set.").arg(QLatin1String(name)), kWarning,
                MB_ICONEXCLAMATION);
    }
    var.Clear();
    m_core->InitCalculation(var);

    // Test/debug mode passes 1 to CalculateRaw; otherwise it passes an empty variant.
    Variant mode = fields.testDebug ? Variant::FromInt(1) : Variant();
    const HRESULT hr = m_core->CalculateRaw(mode);
    if (FAILED(hr)) {
        Box(NotSuccessful("CalculateRaw"), kError, MB_ICONERROR);
        return std::nullopt;
    }
    // The low 16 bits of the success code give the number of rows to read.
    ConsoleRows rows = ReadRows(RowCount(hr), fields.testDebug);
    // Set only on success, e.g. "Last Calculation: 42 ms".
    fields.lastCalculation = QStringLiteral("Last Calculation: %1 ms").arg(elapsed.elapsed());
    return rows;
}

// The common tail of the follow-up steps: on failure, the given box and no rows; otherwise, the
// rows that the code counts.
std::optional<ConsoleRows> CCoreConsole::RowsOf(HRESULT hr, const QString& failure, const QString& caption,
                                                unsigned icon, bool testDebug)
{
    if (FAILED(hr)) {
        Box(failure, caption, icon);
        return std::nullopt;
    }
    return ReadRows(RowCount(hr), testDebug);
}

std::optional<ConsoleRows> CCoreConsole::Round(bool testDebug)
{
    if (!m_core)
        return std::nullopt;
    Variant var;
    return RowsOf(m_core->RoundResults(var), NotSuccessful("RoundResults"), kError, MB_ICONERROR, testDebug);
}

std::optional<ConsoleRows> CCoreConsole::Convert(bool testDebug)
{
    if (!m_core)
        return std::nullopt;
    Variant var;
    return RowsOf(m_core->ConvertToCustom(var), NotSuccessful("ConvertToCustom"), kError, MB_ICONERROR, testDebug);
}

std::optional<ConsoleRows> CCoreConsole::Filter(const ConsoleFields& fields)
{
    if (!m_core)
        return std::nullopt;
    // The max. deviation field is the filter's argument.
    Variant var = Variant::FromDouble(fields.maxDeviation);
    return RowsOf(m_core->ApplyMaxDeviation(var), NotSuccessful("ApplyMaxDeviation"), kWarning, MB_ICONEXCLAMATION,
                  fields.testDebug);
}

std::optional<ConsoleRows> CCoreConsole::TemperatureCorrection(const ConsoleFields& fields)
{
    if (!m_core)
        return std::nullopt;
    // The temperature correction also receives the max. deviation field, passed to FilterResults
    // under the name TemperatureCorrection.
    Variant var = Variant::FromDouble(fields.maxDeviation);
    return RowsOf(m_core->FilterResults(QStringLiteral("TemperatureCorrection"), var),
                  NotSuccessful("FilterResults(TemperatureCorrection)"), kWarning, MB_ICONEXCLAMATION,
                  fields.testDebug);
}

ConsoleRows CCoreConsole::ReadRows(int count, bool testDebug)
{
    ConsoleRows rows;
    // Without a core, the result is an empty list whatever the count.
    if (!m_core)
        return rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ConsoleRow row;
        // Debug-only columns are read only in test/debug mode, and the cells skipped stay empty
        // strings. Each cell that is read is cut to kMaxCellLength characters.
        for (int c = 0; c < kConsoleColumnCount; ++c)
            if (testDebug || !kColumns[c].debugOnly)
                row[c] = Cell(i, kColumns[c]).left(kMaxCellLength);
        rows.push_back(row);
    }
    return rows;
}

QString CCoreConsole::Cell(int row, const ConsoleColumn& column)
{
    switch (column.kind) {
    case Kind::NameAndId: {
        // The name first, then its id.
        const QString name = ReadText(row, column.result);
        return QStringLiteral("%1 [%2]").arg(name, ReadInteger(row, column.idResult));
    }
    case Kind::Number:
        return ReadNumber(row, column.result);
    case Kind::Text:
        return ReadText(row, column.result);
    }
    // A kind not handled above gives an empty cell.
    return {};
}

namespace {

bool ReadValue(IOstrel32_CoreBase& core, int row, const char* name, Variant& var)
{
    if (SUCCEEDED(core.GetResultVariable(row, QLatin1String(name), var)))
        return true;
    // Every failed read shows its own box, so one bad result name can bring one box per row.
    Box(QStringLiteral("Could not get Value for '%1'.").arg(QLatin1String(name)), kWarning, MB_ICONEXCLAMATION);
    return false;
}

} // namespace

QString CCoreConsole::ReadText(int row, const char* name)
{
    Variant var;
    // m_core is dereferenced without a test; its caller ReadRows checks it first.
    return ReadValue(*m_core, row, name, var) ? var.bstr() : kUnreadable;
}

QString CCoreConsole::ReadInteger(int row, const char* name)
{
    Variant var;
    return ReadValue(*m_core, row, name, var) ? QString::number(var.i4()) : kUnreadable;
}

QString CCoreConsole::ReadNumber(int row, const char* name)
{
    Variant var;
    // %f always prints six decimals: 12.5 becomes "12.500000".
    return ReadValue(*m_core, row, name, var) ? QString::asprintf("%f", var.r8()) : kUnreadable;
}
