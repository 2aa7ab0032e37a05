#pragma once
// The selection calculation: for the medium and maximum flow of the order's current
// calculation and the device families the user ticked, the calculation core names every
// device (V-number, cone, float, float material) that can measure that flow; one row each.
// The results page owns one for the whole run of the program: it connects the core when
// the page is made, runs a selection every time the page is shown and lists the rows.
//
// Every failure is told through the notifier. Single inputs and single result fields that
// the core refuses are told and skipped; a failed InitCalculation or CalculateRaw, and a
// core that stopped answering, end the run with no rows.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "CoreConnection.h"
#include "HResult.h"
#include "SelectionRow.h"

class COrderDocument;
class IOstrel32_CoreCreator;
struct CalculationRecord;
class Variant;

// The index-th token (from 0) of a text cut at any of the delimiters; false when the text
// has fewer tokens or the token is empty, so two delimiters in a row end the tokens.
bool GetToken(const QString& text, QString& token, int index, const QString& delimiters);

class CSelectionRun
{
public:
    // The document is read for the medium and flow and its device selection is reset.
    explicit CSelectionRun(IOstrel32_CoreCreator& creator, COrderDocument& document);
    ~CSelectionRun();
    CSelectionRun(const CSelectionRun&) = delete;
    CSelectionRun& operator=(const CSelectionRun&) = delete;

    // Creates the core object (registering the core from the program folder when it is not
    // registered), reads its version, loads its device tables and reads their version.
    // Without a core the user is told once, and every run ends at once.
    void ConnectCore(const QString& programFolder);
    // Releases the core object and removes a registration this program made.
    void DisconnectCore();
    IOstrel32_CoreBase* Core() const { return m_connection.Core(); }
    bool HasRegisteredCore() const { return m_connection.HasRegisteredCore(); }
    // "0.0.0.0" until read, "?" when they could not be read; the device database's revision is
    // the one of the last run's tables.
    const QString& CoreVersionText() const { return m_connection.CoreVersionText(); }
    const QString& DbVersionText() const { return m_connection.DbVersionText(); }

    // The program's language: for the core's texts and the messages of the selection
    // database (g_dnmDb).
    void SetLanguage(const QString& languageCode) { m_language = languageCode; }

    // One run over g_candidateMasks. The rows of the last run are replaced. First the
    // program's databases follow the files installed now and the core's tables the state of
    // the device database the program reads, known by its revision and what its tables hold
    // (CCoreConnection::FollowDatabase). fillList is called when the run went through, before
    // the message that no device was found. False when the run ended early
    // (no core, incomplete medium, the core's tables not those of the device database, failed
    // calculation).
    bool RunSelectionCalculation(const std::function<void()>& fillList = {});

    const std::vector<SelectionRow>& Rows() const { return m_rows; }
    // The headers of the Q-Min and Q-Max columns with the unit of the wanted flow.
    const QString& QMinHeader() const { return m_qMinHeader; }
    const QString& QMaxHeader() const { return m_qMaxHeader; }

    // A device whose maximum flow lies within 0.5 % of the wanted one meets it.
    static bool MeetsWantedFlow(double maxFlow, double wantedFlow);
    // Otherwise the flows it covers: its range rounded to 3 significant digits inwards.
    struct FlowRange
    {
        double MinFlow = 0.0;
        double MaxFlow = 0.0;
        QString Text; // "low ... high"
    };
    static FlowRange RoundedFlowRange(double minFlow, double maxMinFlow, double maxMaxFlow);

private:
    // Clears, sets the inputs, calculates and reads the rows of one V-number mask; false
    // when the whole run ends.
    bool RunMask(const QString& mask, std::size_t family, int position, const CalculationRecord& calculation);
    bool SetInputs(const QString& mask, const CalculationRecord& calculation);
    // nullopt when a field naming the device, its cone or float cannot be read: the run ends
    // with that read's box, since a chosen row would write ids the device database never held.
    std::optional<SelectionRow> ReadRow(int row, std::size_t family, int position, double wantedFlow);
    bool ReadResult(int row, const QString& name, Variant& value);
    int ReadInteger(int row, const char* name, bool* read = nullptr);
    double ReadDouble(int row, const char* name);

    // A step whose failure is told and either passed over or the end of the run; false when
    // the run ends.
    enum class StepFailure { Warns, EndsRun };
    bool StepGoesOn(HRESULT hr, unsigned failureText, StepFailure failure);
    // True when the core no longer answers: told once, the run ends.
    bool CoreLost(HRESULT hr);
    void ShowError(const QString& text) const;
    void ShowWarning(const QString& text, const QString& caption) const;

    CCoreConnection m_connection;
    COrderDocument& m_document;
    QString m_language = QStringLiteral("de");
    std::vector<SelectionRow> m_rows;
    QString m_qMinHeader;
    QString m_qMaxHeader;
    bool m_coreLost = false;
};
