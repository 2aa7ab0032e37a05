/*
 * Shared helpers for the HART tests. CLinesSink gathers the driver's notification lines, the path
 * helpers name test data and shipped descriptions, and CSimulatedLine wires a simulator, a port
 * and a driver together through the registry's COM port mapping.
 */
#include "HartTestSupport.h"

#include <QThread>

#include "Registry.h"
#include "TestSupport.h"

void CLinesSink::Log(const QString& text)
{
    // Every member takes the mutex, so lines may be logged while a test reads them.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines << text;
}

QStringList CLinesSink::Lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock.
    return m_lines;
}

void CLinesSink::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

bool CLinesSink::Contains(const QString& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.contains(text);
}

QString HartTestData(const char* name)
{
    return TestDataPath(HART_TEST_DATA_DIR, QString::fromLatin1(name));
}

QString ShippedHartBase()
{
    return QStringLiteral(OSR_SOURCE_DIR "/data/config/HartBase.xml");
}

QString ShippedHartN6()
{
    return QStringLiteral(OSR_SOURCE_DIR "/data/config/HartN6.xml");
}

// The simulator loads the base and then the model descriptions, runs beforeStart and starts. If
// Start fails, the port stays closed and the driver empty. The registry entry maps COM kComNumber
// to the simulator's slave path so that port.Open finds it.
CSimulatedLine::CSimulatedLine(int rwTimeout, const QString& model,
                               const std::function<void(CHartSimulator&)>& beforeStart)
{
    const QString modelPath = model.isEmpty() ? HartTestData("device_model.xml") : model;
    simulator.LoadDescriptions(ShippedHartBase(), false);
    simulator.LoadDescriptions(modelPath, true);
    if (beforeStart)
        beforeStart(simulator);
    if (!simulator.Start())
        return;
    CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey),
                           QStringLiteral("COM%1").arg(kComNumber), simulator.SlavePath());
    port.comNumber = kComNumber;
    port.rwTimeout = rwTimeout;
    port.Open();
    driver.LoadDriverData(ShippedHartBase(), FALSE);
    driver.LoadDriverData(modelPath, TRUE);
    driver.SetNotifySink(&sink);
}

CSimulatedLine::~CSimulatedLine()
{
    // The port is closed before the simulator it talks to stops.
    port.Close();
    simulator.Stop();
}

bool CSimulatedLine::Identify()
{
    CHartCommand command;
    return driver.GetCommand(0, command) && driver.ExecuteCommand(command, TRUE, 0, 3);
}

void CSimulatedLine::Settle(int ms)
{
    // Waits, then discards whatever the port still holds.
    QThread::msleep(static_cast<unsigned long>(ms));
    port.Purge();
}
