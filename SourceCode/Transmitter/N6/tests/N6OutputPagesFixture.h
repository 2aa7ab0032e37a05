#pragma once
// The calibration program with the N6 plug-in, its code tables and driver descriptions in
// the program folder and hartsim on "COM 1", for the pages of the outputs: a page is shown
// from the transmitter page's tool bar and driven as the user does.

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <functional>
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

class CN6OutputPagesFixture : public CMainWindowFixture
{
protected:
    static constexpr int kShowTransmitter = 0x3F08;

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
        if (::link(N6_EXTENSION_DIR "/libN6.so", QFile::encodeName(installed).constData()) != 0)
            ASSERT_TRUE(QFile::copy(QStringLiteral(N6_EXTENSION_DIR "/libN6.so"), installed));
        QFile codes(folder + QStringLiteral("Extensions/N6.cfg"));
        ASSERT_TRUE(codes.open(QIODevice::WriteOnly));
        codes.write("Level0=ABCD\nLevel1=0x11223344\nLevel2=0x55667788\n");
        codes.close();
        codes.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        for (const QString& name : QDir(QStringLiteral(OSR_BIN_DIR)).entryList({QStringLiteral("N6_*")}, QDir::Files)) {
            QFile::remove(folder + name);
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, folder + name)) << name.toStdString();
        }
        InstallDescriptions({});
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), false);
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartN6.xml"), true);
        simulator.SetAccessCode(0x7C, 0x44434241);
        simulator.SetAccessCode(0x7D, 0x11223344);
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

    // The shipped "HartN6.xml" in the program folder, with each text replaced by its pair.
    void InstallDescriptions(const std::vector<std::pair<QString, QString>>& replacements)
    {
        QFile shipped(QStringLiteral(OSR_BIN_DIR "/HartN6.xml"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray text = shipped.readAll();
        for (const auto& [from, to] : replacements) {
            ASSERT_TRUE(text.contains(from.toLatin1())) << from.toStdString();
            text.replace(from.toLatin1(), to.toLatin1());
        }
        QFile installed(ProgramFolder() + QStringLiteral("HartN6.xml"));
        ASSERT_TRUE(installed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        installed.write(text);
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
    // The commands that went out since the log had that size, by their request lines.
    int SentSince(qsizetype logSize, int command) const
    {
        const QString name = QStringLiteral("Command %1").arg(command, 3, 10, QLatin1Char('0'));
        return static_cast<int>(HartLog().mid(logSize).count(name));
    }

    static QByteArray FloatBytes(float value)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    }
    // Lets the program run until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    CHartSimulator simulator;
    CRecordingSoundPlayer sounds;
    std::unique_ptr<CScopedSoundPlayer> m_scopedSound;
    QString m_previousFolder;
    CN6Page* m_page = nullptr;
};
