#pragma once
// The calibration program with the N6 plug-in installed in its program folder, the code
// tables and driver descriptions beside it, and hartsim on "COM 1": the pages are driven
// from the transmitter page as the user does.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <unistd.h>

#include "DynamicToolBar.h"
#include "HartPort.h"
#include "HartSimulator.h"
#include "MainWindowFixture.h"
#include "N6App.h"
#include "N6Page.h"
#include "N6Transmitter.h"
#include "OrderDocument.h"
#include "PageTransmitter.h"
#include "PageTransmitterProtocol.h"
#include "Registry.h"
#include "SoundEvents.h"

class CN6HartsimFixture : public CMainWindowFixture
{
protected:
    static constexpr int kShowTransmitter = 0x3F08;
    // The codes the module logs in with; level 0 is four characters.
    static constexpr std::uint32_t kLevel0Code = 0x44434241;
    static constexpr std::uint32_t kLevel1Code = 0x11223344;

    void SetUp() override
    {
        CMainWindowFixture::SetUp();
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(ProgramFolder());
        m_scopedSound = std::make_unique<CScopedSoundPlayer>(&sounds);
        theN6App.SetLanguage(QStringLiteral("de"));
        const QString folder = ProgramFolder();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Extensions/")));
        // The very library this test is linked with, under a second name.
        const QString installed = folder + QStringLiteral("Extensions/libN6.so");
        QFile::remove(installed);
        ASSERT_EQ(::link(N6_EXTENSION_DIR "/libN6.so", QFile::encodeName(installed).constData()), 0);
        QFile codes(folder + QStringLiteral("Extensions/N6.cfg"));
        ASSERT_TRUE(codes.open(QIODevice::WriteOnly));
        codes.write("Level0=ABCD\nLevel1=0x11223344\nLevel2=0x55667788\n");
        codes.close();
        codes.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QStringList shipped = QDir(QStringLiteral(OSR_BIN_DIR)).entryList({QStringLiteral("N6_*")}, QDir::Files);
        shipped << QStringLiteral("HartN6.xml");
        for (const QString& name : shipped) {
            QFile::remove(folder + name);
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, folder + name)) << name.toStdString();
        }
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), false);
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartN6.xml"), true);
        simulator.SetAccessCode(0x7C, kLevel0Code);
        simulator.SetAccessCode(0x7D, kLevel1Code);
        simulator.SetAccessCode(0x7E, 0x55667788);
        // A full scale as the device leaves the factory, so that its table of zeros reads back as it is.
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), QByteArray::fromHex("42c80000"));
        ASSERT_TRUE(simulator.Start());
        CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey), QStringLiteral("COM1"),
                               simulator.SlavePath());
    }

    void TearDown() override
    {
        CMainWindowFixture::TearDown();
        simulator.Stop();
        m_scopedSound.reset();
        QDir::setCurrent(m_previousFolder);
    }

    // Logs in at the level, opens the transmitter page, picks HART and shows the page.
    void StartWithPage(int level, N6PageRole role, int pageButton)
    {
        ASSERT_TRUE(StartMainWindow());
        g_orderDocument.AccessLevel = level;
        ClickCommand(kShowTransmitter);
        PickInList(Child<QComboBox>(&Protocol(), CPageTransmitterProtocol::IDC_PROTOCOL), QStringLiteral("HART"));
        ASSERT_NE(Module(), nullptr);
        ASSERT_NE(Module()->driver, nullptr);
        ClickToolBar(pageButton);
        m_page = Module()->Page(role);
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(m_page->isVisible());
    }

    CPageTransmitter& TransmitterPage() { return Dialog().PageTransmitter(); }
    CPageTransmitterProtocol& Protocol() { return *TransmitterPage().ProtocolPage(); }
    CN6Transmitter* Module() { return static_cast<CN6Transmitter*>(Protocol().Module()); }
    CN6Page& Page() { return *m_page; }
    template <typename T>
    T* Control(int id)
    {
        return Child<T>(m_page, id);
    }

    void ClickToolBar(int id)
    {
        QAction* action = TransmitterPage().ToolBar()->GetButton(id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        ProcessEvents();
    }
    void ReadAll() { ClickToolBar(CPageTransmitter::ID_READ_ALL); }
    void WriteAll() { ClickToolBar(CPageTransmitter::ID_WRITE_ALL); }

    QString HartLog() const
    {
        QFile log(ProgramFolder() + QStringLiteral("Hart.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }
    // How often a command went out (its request line in "Hart.log").
    int Sent(int command) const
    {
        return static_cast<int>(HartLog().count(QStringLiteral("Command %1").arg(command, 3, 10, QLatin1Char('0'))));
    }

    CHartSimulator simulator;
    CRecordingSoundPlayer sounds;
    std::unique_ptr<CScopedSoundPlayer> m_scopedSound;
    QString m_previousFolder;
    CN6Page* m_page = nullptr;
};
