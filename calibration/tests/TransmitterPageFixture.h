#pragma once
// The main window with the HART test plug-in, its device simulated on a pseudo-terminal that
// "COM 1" names, and the transmitter page at hand as the user drives it.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "DynamicToolBar.h"
#include "HartPort.h"
#include "HartSimulator.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "PageTransmitter.h"
#include "PageTransmitterProtocol.h"
#include "Registry.h"
#include "SoundEvents.h"

class CTransmitterPageFixture : public CMainWindowFixture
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
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), ProgramFolder() + QStringLiteral("HartBase.xml")));
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), false);
        ASSERT_TRUE(simulator.Start());
        MapCom(1, simulator.SlavePath());
        // Tests run side by side: each has its own log of the plug-in's calls.
        qputenv("OSR_TEST_EXTENSION_LOG", CallLog().toLocal8Bit());
        QFile::remove(CallLog());
    }
    QString CallLog() const { return ProgramFolder() + QStringLiteral("events.log"); }

    void TearDown() override
    {
        CMainWindowFixture::TearDown();
        simulator.Stop();
        m_scopedSound.reset();
        qunsetenv("OSR_TEST_HART_DEVICE_TYPES");
        qunsetenv("OSR_TEST_PAGE_REFUSES_LEAVE");
        qunsetenv("OSR_TEST_EXTENSION_LOG");
        QDir::setCurrent(m_previousFolder);
    }

    static void MapCom(int number, const QString& path)
    {
        CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey), QStringLiteral("COM%1").arg(number), path);
    }

    void Install(std::initializer_list<const char*> variants)
    {
        const QString extensions = ProgramFolder() + QStringLiteral("Extensions/");
        ASSERT_TRUE(QDir().mkpath(extensions));
        for (const char* variant : variants) {
            const QString name = QStringLiteral("libtest_extension_%1.so").arg(QString::fromLatin1(variant));
            QFile::remove(extensions + name);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_EXTENSION_DIR "/") + name, extensions + name));
            QFile::setPermissions(extensions + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    CPageTransmitter& Page() { return Dialog().PageTransmitter(); }
    CPageTransmitterProtocol& Protocol() { return *Page().ProtocolPage(); }
    QString Status() { return Dialog().StatusBar()->GetPartText(3); }
    QStringList ModuleCalls() const
    {
        QFile log(CallLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList calls;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("TRANSMITTER-HART-TEST ")))
                calls << line.mid(22);
        }
        return calls;
    }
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
    // The device's primary variable 7.891 mA / 12.345: "HART" picked, the test module's page
    // shown, which polls; its label once the first value has come, or nullptr.
    QLabel* ShowPollingPage()
    {
        simulator.SetPrimaryVariable(7.891f, 12.345f);
        PickHart();
        ClickToolBar(41001);
        auto* value = Page().findChild<QLabel*>(QStringLiteral("pvValue"));
        if (!value || !QTest::qWaitFor([&] { return value->text() == QStringLiteral("PV 12.345"); }, 5000))
            return nullptr;
        return value;
    }

    CHartSimulator simulator;
    CRecordingSoundPlayer sounds;
    std::unique_ptr<CScopedSoundPlayer> m_scopedSound;
    QString m_previousFolder;
};
