#pragma once
// The numbers of the linearisation table, without widgets. A row pairs a flow setpoint Q
// with the calibrated current I. On screen Q is in the full-scale unit and I in mA; the
// device holds Q as percent of full scale ("x Value") and I as percent of the 4-20 mA span
// ("y Value"), with -1 for an unused or invalid point. Texts are read with either decimal
// separator and written with the screen's.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace n6 {

class CLinearizationTable
{
public:
    static constexpr int kRows = 13;

    struct DisplayRow
    {
        QString flow;
        QString current;
    };

    // The text of a number as the cells show it.
    static QString Text(double value);
    // The nominal current of a setpoint, "%.2f" mA; empty unless Q >= 0, FS > 0 and the
    // setpoint was typed.
    static QString NominalCurrent(const QString& fullScale, const QString& flow);

    // Whether the text is a full scale a flow can be converted with: a number above 0.
    static bool HasFullScale(const QString& fullScale);
    // Display form to device form: an empty cell is an unused point (-1); nullopt for a cell
    // that is no number in the screen's format, below the table's range, or a flow without a
    // full scale, none of which may go out.
    static std::optional<QString> FlowToDevice(const QString& flow, const QString& fullScale);
    static std::optional<QString> CurrentToDevice(const QString& current);
    // The device's texts as read, rounded as the device form keeps them.
    static QString NormalisedFlow(const QString& deviceFlow);
    static QString NormalisedCurrent(const QString& deviceCurrent);
    // Device form to display form; a point without a valid Q shows both cells empty.
    static DisplayRow FromDevice(const QString& deviceFlow, const QString& deviceCurrent, const QString& fullScale);

    // The highest row index from 12 down to 1 whose device flow is a point; 0 when none.
    static int TableIndex(const std::vector<QString>& deviceFlows);
    // The date of a linearisation record, as its date field reads it: "dd.mm.yyyy".
    static QString RecordDate(const QDate& date);

    // The mean of the currents polled while averaging.
    class CAverage
    {
    public:
        void Add(double value)
        {
            ++m_count;
            m_sum += value;
            m_average = m_sum / m_count;
        }
        void Reset() { *this = CAverage(); }
        int Count() const { return m_count; }
        double Average() const { return m_average; }

    private:
        int m_count = 0;
        double m_sum = 0.0;
        double m_average = 0.0;
    };

private:
    static double Number(const QString& text);
};

} // namespace n6
