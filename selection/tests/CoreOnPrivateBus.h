#pragma once
// The real core program for a selection run: a program folder of its own that holds the
// core (the run registers it from there), a registry of its own and a bus of its own.

#include <QByteArray>
#include <QFile>
#include <memory>

#include "CoreClient.h"
#include "PrivateBus.h"
#include "TestSupport.h"

class CCoreOnPrivateBus
{
public:
    // Linked into the folder, the core reads the device database of the build's bin folder;
    // copied (with its libraries, as an installation holds it), the one of that folder.
    enum class Placed { Linked, Copied };
    explicit CCoreOnPrivateBus(Placed placed = Placed::Linked)
    {
        // Started after the registry moved, so the core the bus starts reads the same one.
        m_bus = std::make_unique<CPrivateBus>();
        const QString built = QStringLiteral(OSR_BIN_DIR "/Ostrel32_Core");
        const QString core = m_programFolder.File("Ostrel32_Core");
        if (m_bus->IsRunning() && (placed == Placed::Copied ? CopyProgram(built, core) : QFile::link(built, core)))
            m_creator = std::make_unique<CCoreClientCreator>(m_bus->Connect());
    }
    ~CCoreOnPrivateBus()
    {
        m_creator.reset();
        m_bus.reset();
    }
    CCoreOnPrivateBus(const CCoreOnPrivateBus&) = delete;
    CCoreOnPrivateBus& operator=(const CCoreOnPrivateBus&) = delete;

    bool IsReady() const { return m_creator != nullptr; }
    CCoreClientCreator& Creator() { return *m_creator; }
    CPrivateBus& Bus() { return *m_bus; }
    QString ProgramFolder() const { return m_programFolder.Path(); }

private:
    CScopedTestRegistry m_registry;
    CTestFolder m_programFolder;
    std::unique_ptr<CPrivateBus> m_bus;
    std::unique_ptr<CCoreClientCreator> m_creator;
};
