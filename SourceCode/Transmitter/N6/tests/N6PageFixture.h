#pragma once
// The calibration program with the N6 plug-in installed and its device simulated on the
// pseudo-terminal "COM 1" names, for the tests of the plug-in's pages: a test logs in at a
// level, switches to a page by its tool bar button and uses it as a person does.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <unistd.h>

#include "DynamicToolBar.h"
#include "HartSimulator.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "N6App.h"
#include "N6Page.h"
#include "N6Transmitter.h"
#include "OrderDocument.h"
#include "PageTransmitter.h"
#include "PageTransmitterProtocol.h"
#include "Registry.h"
#include "SoundEvents.h"

class CN6PageFixture : public CMainWindowFixture
{
protected:
    static constexpr int kShowTransmitter = 0x3F08;
    static constexpr int kReadAll = CPageTransmitter::ID_READ_ALL;
    static constexpr int kWriteAll = CPageTransmitter::ID_WRITE_ALL;

    void SetUp() override
    {
        CMainWindowFixture::SetUp();
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(ProgramFolder());
        m_scopedSound = std::make_unique<CScopedSoundPlayer>(&sounds);
        theN6App.SetLanguage(QStringLiteral("de"));
        const QString extensions = ProgramFolder() + QStringLiteral("Extensions/");
        ASSERT_TRUE(QDir().mkpath(extensions));
        // A second name of the library this test is linked with, so both share its state.
        const QString installed = extensions + QStringLiteral("libN6.so");
        QFile::remove(installed);
        if (::link(N6_EXTENSION_DIR "/libN6.so", QFile::encodeName(installed).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(N6_EXTENSION_DIR "/libN6.so"), installed));
        }
        QFile codes(extensions + QStringLiteral("N6.cfg"));
        ASSERT_TRUE(codes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        codes.write("Level0=ABCD\nLevel1=0x11223344\nLevel2=0x55667788\n");
        codes.close();
        codes.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        for (const char* name : {"N6_en.lng", "HartN6.xml"}) {
            QFile::remove(ProgramFolder() + QLatin1String(name));
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + QLatin1String(name),
                                    ProgramFolder() + QLatin1String(name)));
        }
        // The code tables the pages fill their lists from.
        for (const QString& table : QDir(QStringLiteral(OSR_BIN_DIR)).entryList({QStringLiteral("N6_*.xml")})) {
            QFile::remove(ProgramFolder() + table);
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + table, ProgramFolder() + table));
        }
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), false);
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartN6.xml"), true);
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

    // Logs in at the level, opens the transmitter page and picks HART: the module connects.
    void StartWithN6(int level)
    {
        ASSERT_TRUE(StartMainWindow());
        g_orderDocument.AccessLevel = level;
        ClickCommand(kShowTransmitter);
        PickInList(Child<QComboBox>(Page().ProtocolPage(), CPageTransmitterProtocol::IDC_PROTOCOL), QStringLiteral("HART"));
        ASSERT_NE(Module(), nullptr);
    }

    CPageTransmitter& Page() { return Dialog().PageTransmitter(); }
    CN6Transmitter* Module() { return static_cast<CN6Transmitter*>(Page().ProtocolPage()->Module()); }
    void ClickToolBar(int id)
    {
        QAction* action = Page().ToolBar()->GetButton(id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        ProcessEvents();
    }
    // Switches to a page of the plug-in as its tool bar button does.
    template <typename T>
    T* ShowPage(N6PageRole role)
    {
        CN6Page* page = Module()->Page(role);
        EXPECT_NE(page, nullptr) << role;
        if (!page)
            return nullptr;
        ClickToolBar(page->GetPageInfo().commandId);
        return dynamic_cast<T*>(page);
    }
    static void Click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEvents();
    }
    QString HartLog() const
    {
        QFile log(ProgramFolder() + QStringLiteral("Hart.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }
    // What was logged after the mark (the log's size when it was taken).
    QString HartLogSince(qsizetype mark) const { return HartLog().mid(mark); }
    qsizetype LogMark() const { return HartLog().size(); }
    // The boxes shown since the last call.
    std::vector<std::string> TakeBoxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.boxes)
            texts.push_back(box.text.toStdString());
        m_notifier.boxes.clear();
        return texts;
    }

    CHartSimulator simulator;
    CRecordingSoundPlayer sounds;
    std::unique_ptr<CScopedSoundPlayer> m_scopedSound;
    QString m_previousFolder;
};
