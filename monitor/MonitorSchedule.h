#pragma once
// The monitor's reload schedule: the update interval and the next update time, their text
// forms in the user's registry ("DBUpdateInterval", "NextDBUpdate") and the checks of the
// options dialog.

#include <QDateTime>
#include <QString>
#include <optional>

struct IntervalParts
{
    int days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

class CMonitorSchedule
{
public:
    enum class OptionsCheck { Taken, InvalidValue, InvalidRange };

    static constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
    static constexpr qint64 kDefaultIntervalSeconds = 7 * kSecondsPerDay;
    // The shortest interval: a reload loads every table of the core again, so a shorter one
    // (a zero in the registry) would keep the core busy reloading.
    static constexpr qint64 kMinIntervalSeconds = 5 * 60;

    // The next update is due at the start time until settings say otherwise.
    explicit CMonitorSchedule(const QDateTime& startTime);

    qint64 IntervalSeconds() const { return m_intervalSeconds; }
    void SetIntervalSeconds(qint64 seconds) { m_intervalSeconds = seconds; }
    const QDateTime& NextUpdate() const { return m_nextUpdate; }
    void SetNextUpdate(const QDateTime& next) { m_nextUpdate = next; }

    // An invalid next update time is due as well, so the reload puts it right.
    bool IsDue(const QDateTime& now) const { return !m_nextUpdate.isValid() || m_nextUpdate <= now; }
    // The reload ran at reloadTime: the next one is one interval later.
    void Reloaded(const QDateTime& reloadTime) { m_nextUpdate = reloadTime.addSecs(m_intervalSeconds); }

    // "dd:hh:mm:ss" read the lenient way; nullopt when the text is not 11 characters long.
    static std::optional<IntervalParts> ParseInterval(const QString& text);
    static qint64 SpanSeconds(const IntervalParts& parts);
    static QString FormatInterval(qint64 seconds);
    // "dd.mm.yyyy hh:mm:ss"; nullopt for another length, an invalid datetime for a text that
    // names no existing date and time.
    static std::optional<QDateTime> ParseNextUpdate(const QString& text);
    static QString FormatNextUpdate(const QDateTime& time);

    // A text of the wrong length leaves a value as it is; a shorter interval than the
    // shortest is taken as the shortest.
    void TakeIntervalText(const QString& text);
    void TakeNextUpdateText(const QString& text);

    // The OK of the options dialog; an interval below the shortest is out of range. A picked time that equals the stored one to the second
    // counts as unchanged: the due time then moves by the change of the interval.
    OptionsCheck ApplyOptions(const QString& intervalText, const QDateTime& picked);

    // Per user: key "Ostrel32_Monitor", section "Settings".
    static QString RegistryKey();
    void LoadSettings();
    bool SaveSettings() const;

private:
    qint64 m_intervalSeconds = kDefaultIntervalSeconds;
    QDateTime m_nextUpdate;
};
