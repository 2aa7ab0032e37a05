#pragma once
// One calculation run of the current conversion through the calculation core: the input
// checks, the operating medium at every support point, the reference medium at the
// operating float positions with its temperature correction, and the output currents.
//
// The results are built aside and written into the conversion only when the run
// completes, so a run that stops leaves the conversion's previous results in place. Every
// stop has shown its one message box; a core that no longer answers gives one box for the
// whole run. The texts beside the grid are those of the last run, also of one that stopped:
// then the values of the steps that ran, and the stop's text in the message line of the
// medium whose step it ended.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "CoreConnection.h"
#include "DeviceDatabase.h"
#include "HResult.h"
#include "MediumCoreInputs.h"
#include "OrderRecords.h"

class COrderDocument;
class CPointSeries;
class IOstrel32_CoreBase;
class Variant;

class CConversionCalculation
{
public:
    // What the page shows of one medium beside the grid.
    struct MediumTexts
    {
        QString MinFlow;
        QString MaxFlow;
        QString Message; // the core's error and warning texts, "; " between them
    };

    CConversionCalculation(COrderDocument& document, CDeviceDatabase& deviceDatabase);

    // Not owned; nullptr while the program has no core.
    void SetCore(IOstrel32_CoreBase* core) { m_core = core; }
    IOstrel32_CoreBase* Core() const { return m_core; }
    // Stored in every calculated conversion (cut to their fields' width).
    void SetVersionTexts(const QString& program, const QString& core, const QString& database,
                         const QString& substanceDatabase);
    // What a run does first once its inputs are checked: brings what it reads (the program's
    // databases, the core's tables) to one state of the databases installed now. readState
    // reads what the run takes of the program's device database (DeviceDatabaseState) and
    // answers its revision and fingerprint; the follower calls it after the program's databases followed the
    // files, again when the core had to catch up, and gives the revisions of the device and
    // substance databases the run then calculates with, which the conversion stores. A failure
    // ends the run with box 161. Without a follower a run reads the state once and keeps the
    // revisions as they are. stillFollowed, asked once the run has calculated, tells whether the
    // core still holds the state followed: when another client had it reload meanwhile, the run
    // follows and calculates again, a few times at most, then ends with box 161.
    using StateReader = std::function<std::optional<DatabaseStateName>()>;
    using DatabaseFollower =
        std::function<HRESULT(const StateReader& readState, QString& deviceRevision, QString& substanceRevision)>;
    void SetDatabaseFollower(DatabaseFollower follow, std::function<bool()> stillFollowed = {})
    {
        m_followDatabases = std::move(follow);
        m_stillFollowed = std::move(stillFollowed);
    }
    // The language of the core's error and warning texts.
    void SetLanguage(const QString& languageCode) { m_language = languageCode; }

    // One complete run of the series; the series type goes into the conversion's ScaleType.
    // False when a check or a step stopped the run (the conversion is then unchanged).
    bool RecalculateValues(const CPointSeries* series);
    bool ValidateInputs();
    // Resets the core and sets the inputs of one medium of conversion c.
    bool SetCoreInputs(int calculation, int medium);
    // What SetCoreInputs gives the core for the medium, in that order; none for a conversion
    // or medium that does not exist.
    static std::vector<CoreInput> CoreInputs(const COrderDocument& document, int calculation, int medium);

    // Of the last run, complete or stopped.
    const MediumTexts& Texts(int medium) const { return m_texts[medium]; }

private:
    bool Run(const CPointSeries* series);
    // The follow and the three steps of one attempt of a run.
    bool Calculate(const CPointSeries& series);
    bool CalculateOperating(const CPointSeries& series);
    bool CalculateReference();
    bool CalculateCurrentOutput();
    // Reads the core's single-device row into the medium's texts, Ruppel number and Alpha/M.
    bool ReadDeviceRow(int medium);
    bool ReadMessage(QString& message);

    // Calls whose failure only warns; false when the core is gone (the run stops).
    bool Warned(HRESULT hr, const QString& text);
    // Calls whose failure stops the run; true when it failed (its box is shown).
    bool Failed(HRESULT hr, unsigned textId);
    // A result of row 0; false when it could not be read (the run stops, its box is shown).
    bool ReadResult(const char* name, Variant& value);
    bool ReadDouble(const char* name, double& value);
    bool ReadInteger(const char* name, int& value);
    bool ConvertToCustom();
    void ShowWarning(const QString& text);
    void ShowError(const QString& text);

    COrderDocument& m_document;
    CDeviceDatabase& m_deviceDatabase;
    IOstrel32_CoreBase* m_core = nullptr;
    DatabaseFollower m_followDatabases;
    std::function<bool()> m_stillFollowed;
    QString m_language = QStringLiteral("de");
    QString m_versions[4];

    // The run in progress, and what it reads of the device database besides the core's
    // tables, of the state the core calculates with.
    CalculationResults m_results;
    DeviceDatabaseState m_state;
    MediumTexts m_newTexts[2];
    bool m_coreLost = false;
    QStringList m_shownWarnings;
    QString m_lastBox;    // the text of the box shown last, which names a stop
    int m_stepMedium = 0; // the medium of the step that runs

    MediumTexts m_texts[2];
};
