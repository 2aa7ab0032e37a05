/*
 * Converts linearisation points between the texts the screen shows and the percent texts the
 * device stores, as static helpers with no state of their own. Input is read through Number or
 * ParseScreenNumber and rounded through RoundSignificant with the digit counts below. Every result
 * is written through Text, so both directions format their output the same way.
 */
#include "N6LinearizationTable.h"

#include <cmath>

#include "NumberFormatting.h"

namespace n6 {

namespace {
constexpr int kFlowDigits = 5;
constexpr int kCurrentDigits = 4;
constexpr double kInvalid = -1.0;
} // namespace

double CLinearizationTable::Number(const QString& text)
{
    return ReadScreenNumber(text.trimmed());
}

QString CLinearizationTable::Text(double value)
{
    return FormatDouble(value);
}

QString CLinearizationTable::NominalCurrent(const QString& fullScale, const QString& flow)
{
    const double fs = Number(fullScale);
    const double q = Number(flow);
    // NaN fails both comparisons.
    if (flow.trimmed().isEmpty() || !(q >= 0) || !(fs > 0))
        return QString();
    // Q maps linearly onto 4-20 mA: FS 100 and Q 50 give 16 / 100 * 50 + 4 = 12.00.
    return FormatFixedForScreen(16.0 / fs * q + 4.0, 2);
}

bool CLinearizationTable::HasFullScale(const QString& fullScale)
{
    const std::optional<double> fs = ParseScreenNumber(fullScale);
    return fs && *fs > 0;
}

std::optional<QString> CLinearizationTable::FlowToDevice(const QString& flow, const QString& fullScale)
{
    if (flow.trimmed().isEmpty())
        return Text(kInvalid);
    const std::optional<double> q = ParseScreenNumber(flow);
    if (!q || *q < 0 || !HasFullScale(fullScale))
        return std::nullopt;
    // The full scale is parsed again here; HasFullScale has already proven it a number above 0. Q
    // 25 with FS 200 gives 12.5 percent.
    const double percent = RoundSignificant(*q / *ParseScreenNumber(fullScale) * 100.0, kFlowDigits);
    if (!std::isfinite(percent))
        return std::nullopt;
    return Text(percent);
}

std::optional<QString> CLinearizationTable::CurrentToDevice(const QString& current)
{
    if (current.trimmed().isEmpty())
        return Text(kInvalid);
    const std::optional<double> typed = ParseScreenNumber(current);
    if (!typed)
        return std::nullopt;
    const double milliamps = RoundSignificant(*typed, kFlowDigits);
    // The typed mA are rounded first, then taken as percent of the 16 mA span: 12 mA gives 50,
    // while 3 mA gives -6.25 and is refused below.
    const double percent = RoundSignificant((milliamps - 4.0) / 16.0 * 100.0, kCurrentDigits);
    if (!(percent >= 0) || !std::isfinite(percent))
        return std::nullopt;
    return Text(percent);
}

QString CLinearizationTable::NormalisedFlow(const QString& deviceFlow)
{
    return deviceFlow.trimmed().isEmpty() ? QString() : Text(RoundSignificant(Number(deviceFlow), kFlowDigits));
}

QString CLinearizationTable::NormalisedCurrent(const QString& deviceCurrent)
{
    return deviceCurrent.trimmed().isEmpty() ? QString()
                                             : Text(RoundSignificant(Number(deviceCurrent), kCurrentDigits));
}

CLinearizationTable::DisplayRow CLinearizationTable::FromDevice(const QString& deviceFlow, const QString& deviceCurrent,
                                                                const QString& fullScale)
{
    DisplayRow row;
    // x 50 with FS 200 gives Q 100; a y of 50 then gives 50 * 16 / 100 + 4 = 12 mA.
    double q = Number(deviceFlow) * Number(fullScale) / 100.0;
    // A negative x marks an unused point, also when the full scale is 0.
    if (deviceFlow.trimmed().isEmpty() || !(q >= 0) || Number(deviceFlow) < 0)
        q = kInvalid;
    else
        row.flow = Text(RoundSignificant(q, kFlowDigits));
    const double i = Number(deviceCurrent) * 16.0 / 100.0 + 4.0;
    // A current never shows without a valid flow beside it, though a flow may show with an empty
    // current.
    if (q != kInvalid && i >= 0 && !deviceCurrent.trimmed().isEmpty())
        row.current = Text(RoundSignificant(i, kFlowDigits));
    return row;
}

int CLinearizationTable::TableIndex(const std::vector<QString>& deviceFlows)
{
    // Row 0 is never returned for a point; flows {"0", "10", "-1"} give 1.
    for (int k = static_cast<int>(deviceFlows.size()) - 1; k >= 1; --k) {
        const QString& text = deviceFlows[static_cast<std::size_t>(k)];
        if (!text.trimmed().isEmpty() && Number(text) >= 0)
            return k;
    }
    return 0;
}

QString CLinearizationTable::RecordDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace n6
