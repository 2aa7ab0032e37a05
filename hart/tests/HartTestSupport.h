#pragma once
// A HART line for the tests: the simulated field device on a pseudo-terminal, reached as
// "COM 7" through the per-user port setting, a port on it and a driver with the shipped
// description and a model description (the test model unless told) merged over it.

#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

#include "HartDriver.h"
#include "HartLogSink.h"
#include "HartPort.h"
#include "HartSimulator.h"

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class CLinesSink : public CHartLogSink
{
public:
    void Log(const QString& text) override;
    QStringList Lines() const;
    void Clear();
    bool Contains(const QString& text) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

QString HartTestData(const char* name);
QString ShippedHartBase();
QString ShippedHartN6();

class CSimulatedLine
{
public:
    static constexpr int kComNumber = 7;
    // rwTimeout short so that failing exchanges end soon; still well above the device's delay.
    // The model description (device and driver) is merged over the shipped base; empty
    // takes the test model.
    // beforeStart sets the device up before it answers, as hartsim's options do.
    explicit CSimulatedLine(int rwTimeout = 150, const QString& model = QString(),
                            const std::function<void(CHartSimulator&)>& beforeStart = {});
    ~CSimulatedLine();

    // Command 0 by short frame, so that long frames reach the device.
    bool Identify();
    // Lets a late answer arrive and drops it, so the next exchange starts clean.
    void Settle(int ms);

    CHartSimulator simulator;
    CHartPort port;
    CHartDriver driver{&port};
    CLinesSink sink;
};
