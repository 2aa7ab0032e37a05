#pragma once
// A HART 5 field device on a pseudo-terminal. It answers about 20 ms after a request:
// command 0 with its identity, and every command described in the loaded description files
// from a store keyed by command and field name: a write command stores its request fields
// for itself and for each read command that answers all of them (so the date of a
// linearisation record is not the date of the tag), a read command answers its own
// fields, else the values set for every command (SetStoredValue without a command), else
// zeros, which a date field reports as unset ("00.00.1900"). An in-request field named
// "Index" or "Limit Switch" keeps one row per value; a row without a value of its own answers
// the one set for every command. Any value can be stored, NaN and the
// infinities too. After the first login with command 166 every write is checked against
// the protection level it set: a locked device (0x7B) refuses writes with response code 7,
// a command above the level's access (0x7C is 0, 0x7D is 1, 0x7E is 2) with code 16. The primary variable is kept in that store under
// the names the descriptions of commands 1 to 3 use, and a unit written by command 44 or 53
// is the one they report; without descriptions those three are answered as the standard
// lays them out. Command 6 moves the device to a new polling
// address, a write whose request carries "Manufacturer ID", "Device Type" and "Device ID" gives
// the device that identity (its long address) once it answered it from the old one, command 166
// checks the access code of its protection level, and every accepted
// write sets the "configuration changed" bit (0x40) of the device status until command 38
// resets it. Commands it does not know get response code 64. Faults can be switched on for
// the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "HartDriver.h"

class CHartSimulator
{
public:
    struct Faults
    {
        bool silent = false;
        int lateAnswerMs = 0; // answer after this delay instead of the usual one
        int dropRequests = 0; // stay silent for this many requests
        bool badChecksum = false;
        bool wrongDelimiter = false;
        bool onePreamble = false;
        bool noiseBeforePreambles = false;
        std::uint8_t communicationError = 0; // status byte 1 = 0x80 | these bits
        bool malfunction = false;            // device status bit 0x80
        bool wrongLongAddress = false;       // answers as another device
        // Sends the answer's preambles, then one more preamble byte every dripMs, dripBytes
        // bytes in all: an answer that never ends.
        int dripMs = 0;
        int dripBytes = 0;
        bool burstFrames = false; // a burst frame of its own before every answer
    };

    CHartSimulator();
    ~CHartSimulator();
    CHartSimulator(const CHartSimulator&) = delete;
    CHartSimulator& operator=(const CHartSimulator&) = delete;

    // Opens the pseudo-terminal pair and starts answering.
    bool Start(QString* error = nullptr);
    void Stop();
    // The path a port opens to reach the device.
    QString SlavePath() const { return m_slavePath; }

    bool LoadDescriptions(const QString& path, bool merge);

    void SetIdentity(std::uint8_t manufacturerId, std::uint8_t deviceType, const std::uint8_t deviceId[3]);
    void SetPollingAddress(std::uint8_t address);
    void SetPrimaryVariable(float current, float value, std::uint8_t unit = 19);
    // The access code command 166 must carry for a protection level (0x7B to 0x7E), as the
    // 32-bit number its "Password" field holds; a wrong code gets response code 16. Levels
    // without a code accept any.
    void SetAccessCode(std::uint8_t protectionLevel, std::uint32_t code);
    void ClearAccessCodes();
    // Status byte n (0 to 3) of command 48, the field "StatusByte n".
    void SetAdditionalStatus(int byte, std::uint8_t value);
    std::uint8_t PollingAddress() const;
    bool ConfigurationChanged() const;
    void SetResponseCode(std::uint8_t code);
    // The response code of one command only (0 ends it); it goes before SetResponseCode's.
    void SetResponseCodeOf(std::uint8_t command, std::uint8_t code);
    void SetDeviceStatus(std::uint8_t status);
    void SetAnswerDelay(int ms);
    void SetFaults(const Faults& faults);
    // Runs on the device's own thread for each request it takes, before it answers: what
    // happens meanwhile happens while the asker waits for the answer.
    void SetBeforeAnswer(std::function<void(std::uint8_t command)> hook);

    // One request the device took, answered or refused, in the order received.
    struct Received
    {
        std::uint8_t command = 0;
        QByteArray data;
        std::uint8_t responseCode = 0;
        int preambles = 0; // the preamble bytes the request began with
    };

    int Requests() const { return m_requests; }
    // The record of requests addressed to this device since the start or the last clear.
    std::vector<Received> ReceivedRequests() const;
    // The commands of that record, in order; only those in the list when one is given.
    std::vector<int> ReceivedCommands(std::initializer_list<int> only = {}) const;
    void ClearReceived();
    // The data bytes of the last request received.
    QByteArray LastRequestData() const;
    // The value last written to a field of that name by any command, else the one set for
    // every command (row -1 for commands without an "Index" field).
    QByteArray StoredValue(const QString& field, int row = -1) const;
    // The value a read command answers for the field.
    QByteArray StoredValueOf(int command, const QString& field, int row = -1) const;
    // The value every command answers for the field, unless a write gave it another.
    void SetStoredValue(const QString& field, const QByteArray& bytes, int row = -1);
    // The value one command answers for the field.
    void SetStoredValueOf(int command, const QString& field, const QByteArray& bytes, int row = -1);
    // One row of an indexed read command: its float answer fields in their order, stored as
    // SetStoredValue does. False with the reason when the command is not described with that
    // many float fields.
    bool SetRowOf(std::uint8_t command, int row, const std::vector<float>& values, QString* error = nullptr);
    // An integer field every command answers, in the size and byte order the descriptions
    // give it (row -1 for commands without an "Index" field). False with the reason when no
    // described command has an integer field of that name or the value does not fit it.
    bool SetStoredInteger(const QString& field, long long value, QString* error = nullptr, int row = -1);
    // From now on each request taken is also written to the file as one line, flushed at once:
    // command and its description, preambles, response code, data bytes in hex and the request fields
    // decoded by their types, the access code of a login masked ("**"). The file is made new, or
    // is an existing regular file of the user's own with one name, never reached through a
    // symbolic link; either way it is emptied and readable by its owner alone (0600).
    bool SetRecordFile(const QString& path, QString* error = nullptr);

private:
    struct Request
    {
        bool longFrame = false;
        std::uint8_t address[5] = {};
        std::uint8_t command = 0;
        std::vector<std::uint8_t> data;
        int preambles = 0;
    };

    void Run();
    bool TakeRequest(Request& request);
    bool IsForMe(const Request& request) const;
    std::vector<std::uint8_t> AnswerData(const Request& request, std::uint8_t& responseCode);
    std::vector<std::uint8_t> StandardPrimaryVariable(std::uint8_t command) const;
    // What commands 6, 38 and 166 do besides storing; false with the response code when the
    // request is refused.
    bool Apply(const Request& request, std::map<QString, QByteArray>& requestFields, std::uint8_t& responseCode);
    void StorePrimaryVariable();
    void StoreUnits(const std::map<QString, QByteArray>& requestFields, std::map<QString, QByteArray>& stored);
    QByteArray BuildAnswer(const Request& request, std::uint8_t& responseCode);
    // The read commands (the command itself among them) that answer every field of a write.
    std::vector<int> ReadersOf(const CHartCommand& write, const std::map<QString, QByteArray>& requestFields) const;
    // Response code 7 or 16 when the login in force does not allow the write; 0 otherwise.
    std::uint8_t WriteRefusal(const CHartCommand& command, const std::map<QString, QByteArray>& requestFields) const;
    bool WaitForStop(int ms);
    void Record(const Received& request);
    void StoreShared(const QString& field, const QByteArray& bytes, int row);

    mutable std::mutex m_mutex;
    CHartDriver m_descriptions;
    std::uint8_t m_manufacturerId = 0x26;
    std::uint8_t m_deviceType = 230;
    std::uint8_t m_deviceId[3] = {0x01, 0x02, 0x03};
    // The identity a write gave the device, taken once its answer is built.
    bool m_identityWritten = false;
    std::uint8_t m_writtenIdentity[5] = {};
    std::uint8_t m_pollingAddress = 0;
    float m_current = 4.0f;
    float m_value = 0.0f;
    std::uint8_t m_unit = 19;
    std::uint8_t m_responseCode = 0;
    std::map<std::uint8_t, std::uint8_t> m_commandResponseCodes;
    std::uint8_t m_deviceStatus = 0;
    bool m_configurationChanged = false;
    std::map<std::uint8_t, std::uint32_t> m_accessCodes;
    int m_answerDelayMs = 20;
    Faults m_faults;
    // By row: what every command answers.
    std::map<int, std::map<QString, QByteArray>> m_store;
    // By command and row: what that command answers.
    std::map<std::pair<int, int>, std::map<QString, QByteArray>> m_commandStore;
    // By row: the value last written to each field name.
    std::map<int, std::map<QString, QByteArray>> m_written;
    std::vector<Received> m_received;
    QFile m_record;
    // The protection level of the last accepted login; 0 before any.
    std::uint8_t m_protection = 0;
    QByteArray m_lastRequestData;
    std::atomic<int> m_requests{0};
    std::function<void(std::uint8_t)> m_beforeAnswer;

    std::vector<std::uint8_t> m_pending;
    int m_master = -1;
    int m_slave = -1;
    int m_stopPipe[2] = {-1, -1};
    QString m_slavePath;
    std::thread m_thread;
};
