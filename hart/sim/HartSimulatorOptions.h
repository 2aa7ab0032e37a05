#pragma once
// What hartsim's command line asks for: read without starting anything, listed by --help
// from the same table the reader walks, and put on a simulator before it starts.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

class CHartSimulator;

class CHartSimulatorOptions
{
public:
    enum class Outcome { Run, Help, Error };
    // What the device measures unless --float sets "PV Current" or "PV Value": mA and flow.
    static constexpr float kBenchCurrent = 12.0f;
    static constexpr float kBenchValue = 50.0f;

    // The arguments without the program's name. Error leaves the reason in Error().
    Outcome Parse(const QStringList& arguments);
    QString Error() const { return m_error; }
    // Every option with what it does, as --help prints it.
    static QString HelpText();

    // Loads the descriptions (Descriptions) and sets identity, access codes, the measured
    // values, the values given and table rows. False
    // with the reason when a setting does not fit the descriptions; a description file that
    // cannot be read is named in warnings and the others are used.
    bool Apply(CHartSimulator& simulator, const QString& programFolder, QStringList& warnings, QString& error) const;

    int MapCom() const { return m_mapCom; }
    // Where the requests received are written, one line each; empty: nowhere.
    QString RecordPath() const { return m_recordPath; }
    // The description files, the shipped pair from the given folder when none was named.
    QStringList Descriptions(const QString& programFolder) const;

private:
    struct Option;
    static const std::vector<Option>& Table();

    bool Take(const QString& name, const QString& value);
    bool TakeAccessCode(const QString& value);
    bool TakeFloat(const QString& value);
    bool TakeInteger(const QString& value);
    bool TakeTableRow(const QString& value);

    int m_mapCom = 0;
    int m_manufacturer = 0x26;
    int m_deviceType = 230;
    int m_deviceId = 0x010203;
    std::map<std::uint8_t, std::uint32_t> m_accessCodes;
    std::vector<std::pair<QString, float>> m_floats;
    std::vector<std::pair<QString, long long>> m_integers;
    std::map<int, std::vector<float>> m_tableRows;
    QString m_recordPath;
    QStringList m_descriptions;
    QString m_error;
};
