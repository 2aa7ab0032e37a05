#pragma once
// A HART 5 field device on a pseudo-terminal. It answers about 20 ms after a request:
// command 0 with its identity, commands 1 to 3 with its primary variable, and every other
// command described in the loaded description files from a store keyed by field name (a
// write command stores its request fields, a read command answers the fields of the same
// names; an in-request field named "Index" keeps one row per index). Commands it does not
// know get response code 64. Faults can be switched on for the tests.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "HartDriver.h"

class CHartSimulator
{
public:
    struct Faults
    {
        bool silent = false;
        int lateAnswerMs = 0;             // answer after this delay instead of the usual one
        int dropRequests = 0;             // stay silent for this many requests
        bool badChecksum = false;
        bool wrongDelimiter = false;
        bool onePreamble = false;
        bool noiseBeforePreambles = false;
        std::uint8_t communicationError = 0; // status byte 1 = 0x80 | these bits
        bool malfunction = false;         // device status bit 0x80
        bool wrongLongAddress = false;    // answers as another device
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
    void SetResponseCode(std::uint8_t code);
    void SetDeviceStatus(std::uint8_t status);
    void SetAnswerDelay(int ms);
    void SetFaults(const Faults& faults);

    int Requests() const { return m_requests; }
    // The data bytes of the last request received.
    QByteArray LastRequestData() const;
    // A stored field value (row -1 for commands without an "Index" field).
    QByteArray StoredValue(const QString& field, int row = -1) const;
    void SetStoredValue(const QString& field, const QByteArray& bytes, int row = -1);

private:
    struct Request
    {
        bool longFrame = false;
        std::uint8_t address[5] = {};
        std::uint8_t command = 0;
        std::vector<std::uint8_t> data;
    };

    void Run();
    bool TakeRequest(Request& request);
    bool IsForMe(const Request& request) const;
    std::vector<std::uint8_t> AnswerData(const Request& request, std::uint8_t& responseCode);
    QByteArray BuildAnswer(const Request& request);
    bool WaitForStop(int ms);

    mutable std::mutex m_mutex;
    CHartDriver m_descriptions;
    std::uint8_t m_manufacturerId = 0x26;
    std::uint8_t m_deviceType = 230;
    std::uint8_t m_deviceId[3] = {0x01, 0x02, 0x03};
    std::uint8_t m_pollingAddress = 0;
    float m_current = 4.0f;
    float m_value = 0.0f;
    std::uint8_t m_unit = 19;
    std::uint8_t m_responseCode = 0;
    std::uint8_t m_deviceStatus = 0;
    int m_answerDelayMs = 20;
    Faults m_faults;
    std::map<int, std::map<QString, QByteArray>> m_store;
    QByteArray m_lastRequestData;
    std::atomic<int> m_requests{0};

    std::vector<std::uint8_t> m_pending;
    int m_master = -1;
    int m_slave = -1;
    int m_stopPipe[2] = {-1, -1};
    QString m_slavePath;
    std::thread m_thread;
};
