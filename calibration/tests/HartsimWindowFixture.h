#pragma once
// The main window with a HART device simulated on a pseudo-terminal that "COM 1" names, and
// the transmitter page at hand as the user drives it. A fixture of a plug-in installs it and
// teaches the device its commands in PrepareDevice, before the device starts.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <memory>

#include "DynamicToolBar.h"
#include "HartPort.h"
#include "HartSimulator.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "PageTransmitter.h"
#include "PageTransmitterProtocol.h"
#include "RecordingSoundPlayer.h"
#include "Registry.h"

class CHartsimWindowFixture : public CMainWindowFixture
{
protected:
    static constexpr int kShowTransmitter = 0x3F08;

    void SetUp() override
    {
        CMainWindowFixture::SetUp();
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(ProgramFolder());
        m_scopedSound = std::make_unique<CScopedSoundPlayer>(&sounds);
        QFile::remove(ProgramFolder() + QStringLiteral("HartBase.xml"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), ProgramFolder() + QStringLiteral("HartBase.xml")));
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), false);
        ASSERT_NO_FATAL_FAILURE(PrepareDevice());
        ASSERT_TRUE(simulator.Start());
        MapCom(1, simulator.SlavePath());
    }
    virtual void PrepareDevice() {}

    void TearDown() override
    {
        CMainWindowFixture::TearDown();
        simulator.Stop();
        m_scopedSound.reset();
        QDir::setCurrent(m_previousFolder);
    }

    static void MapCom(int number, const QString& path)
    {
        CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey),
                               QStringLiteral("COM%1").arg(number), path);
    }

    CPageTransmitter& Page() { return Dialog().PageTransmitter(); }
    CPageTransmitterProtocol& Protocol() { return *Page().ProtocolPage(); }
    QString Status() { return Dialog().StatusBar()->GetPartText(3); }
    QList<int> ButtonIds()
    {
        QList<int> ids;
        for (const ToolBarButtonInfo& button : Page().Buttons())
            ids << button.commandId;
        return ids;
    }
    void PickHart()
    {
        PickInList(Child<QComboBox>(&Protocol(), CPageTransmitterProtocol::IDC_PROTOCOL), QStringLiteral("HART"));
    }
    // The user clicks a button of the transmitter page's tool bar.
    void ClickToolBar(int id)
    {
        QAction* action = Page().ToolBar()->GetButton(id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        ProcessEvents();
    }

    CHartSimulator simulator;
    CRecordingSoundPlayer sounds;
    std::unique_ptr<CScopedSoundPlayer> m_scopedSound;
    QString m_previousFolder;
};
