#pragma once
// What the monitor's console does with the core, without a window: read its state, reload
// its database, run one family calculation from typed-in inputs, round, convert and filter
// the rows, and read the rows as the list shows them. Failures go to the notifier.

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "IOstrel32_CoreBase.h"

// The console's fields with their values when it opens.
struct ConsoleFields
{
    QString activeCalculations;
    QString databaseStatus;
    QString deviceId = QStringLiteral("MX");
    QString floatMaterialName = QStringLiteral("Edelstahl");
    bool isLiquid = true;
    bool isVolumeFlow = false;
    bool isStandardVolumeFlow = true;
    bool testDebug = false;
    double qmax = 693.0;
    double qfactor = 1.0;
    double rho = 1.0;
    double eta = 1.0;
    double p = 10.0;
    double T = 293.0;
    bool isRhoStandard = true;
    double kappa = 1.0;
    bool isStandardSubstance = false;
    double maxDeviation = 30.0;
    QString lastCalculation;
};

struct ConsoleColumn
{
    enum class Kind { NameAndId, Number, Text };
    const char* header;
    bool alignRight;
    int width;
    Kind kind;
    const char* result;
    const char* idResult; // NameAndId only
    bool debugOnly;
};

constexpr int kConsoleColumnCount = 19;
using ConsoleRow = std::array<QString, kConsoleColumnCount>;
using ConsoleRows = std::vector<ConsoleRow>;

class CCoreConsole
{
public:
    static constexpr int kMaxCellLength = 255;

    // core may be null: the actions then do nothing.
    explicit CCoreConsole(IOstrel32_CoreBase* core);
    bool HasCore() const { return m_core != nullptr; }

    static const std::array<ConsoleColumn, kConsoleColumnCount>& Columns();
    // "Initialized" when the status is above 0.
    static QString DatabaseStatusText(int status);

    void Refresh(ConsoleFields& fields);
    // Shows how the reload went, then refreshes.
    void UpdateDatabase(ConsoleFields& fields);
    // The rows of the run, nullopt when it failed; fields.lastCalculation gets the time taken.
    std::optional<ConsoleRows> Calculate(ConsoleFields& fields);
    // The new rows, or nullopt when the call failed (the list stays as it is).
    std::optional<ConsoleRows> Round(bool testDebug);
    std::optional<ConsoleRows> Convert(bool testDebug);
    std::optional<ConsoleRows> Filter(const ConsoleFields& fields);
    std::optional<ConsoleRows> TemperatureCorrection(const ConsoleFields& fields);

    // Rows 0 to count-1 of the core's results; columns 8 to 18 only with testDebug.
    ConsoleRows ReadRows(int count, bool testDebug);

private:
    QString ReadText(int row, const char* name);
    QString ReadInteger(int row, const char* name);
    QString ReadNumber(int row, const char* name);
    QString Cell(int row, const ConsoleColumn& column);
    std::optional<ConsoleRows> RowsOf(HRESULT hr, const QString& failure, const QString& caption, unsigned icon,
                                      bool testDebug);

    IOstrel32_CoreBase* m_core;
};
