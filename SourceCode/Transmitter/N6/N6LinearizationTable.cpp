#include "N6LinearizationTable.h"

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
    return FormatFixedForScreen(16.0 / fs * q + 4.0, 2);
}

QString CLinearizationTable::FlowToDevice(const QString& flow, const QString& fullScale)
{
    const double fs = Number(fullScale);
    if (flow.trimmed().isEmpty() || !(fs > 0))
        return Text(kInvalid);
    const double percent = RoundSignificant(Number(flow) / fs * 100.0, kFlowDigits);
    return percent >= 0 ? Text(percent) : Text(kInvalid);
}

QString CLinearizationTable::CurrentToDevice(const QString& current)
{
    if (current.trimmed().isEmpty())
        return Text(kInvalid);
    const double milliamps = RoundSignificant(Number(current), kFlowDigits);
    const double percent = RoundSignificant((milliamps - 4.0) / 16.0 * 100.0, kCurrentDigits);
    return percent >= 0 ? Text(percent) : Text(kInvalid);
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
    double q = Number(deviceFlow) * Number(fullScale) / 100.0;
    // A negative x marks an unused point, also when the full scale is 0.
    if (deviceFlow.trimmed().isEmpty() || !(q >= 0) || Number(deviceFlow) < 0)
        q = kInvalid;
    else
        row.flow = Text(RoundSignificant(q, kFlowDigits));
    const double i = Number(deviceCurrent) * 16.0 / 100.0 + 4.0;
    if (q != kInvalid && i >= 0 && !deviceCurrent.trimmed().isEmpty())
        row.current = Text(RoundSignificant(i, kFlowDigits));
    return row;
}

int CLinearizationTable::TableIndex(const std::vector<QString>& deviceFlows)
{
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
