#pragma once
// The main window with the HART test plug-ins, its device simulated on a pseudo-terminal that
// "COM 1" names, and the log of the plug-ins' calls.

#include <QLabel>
#include <QTest>

#include "ExtensionManager.h"
#include "FixedText.h"
#include "HartsimWindowFixture.h"
#include "OrderDocument.h"

class CTransmitterPageFixture : public CHartsimWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CHartsimWindowFixture::SetUp());
        // Tests run side by side: each has its own log of the plug-in's calls.
        qputenv("OSR_TEST_EXTENSION_LOG", CallLog().toLocal8Bit());
        QFile::remove(CallLog());
    }
    QString CallLog() const { return ProgramFolder() + QStringLiteral("events.log"); }

    void TearDown() override
    {
        CHartsimWindowFixture::TearDown();
        qunsetenv("OSR_TEST_HART_DEVICE_TYPES");
        qunsetenv("OSR_TEST_PAGE_REFUSES_LEAVE");
        qunsetenv("OSR_TEST_EXTENSION_LOG");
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
    // The test plug-in was dropped with one box that names its library and what failed, and
    // the program and the open order went on; picking again asks the plug-in nothing.
    void ExpectDroppedAndGoingOn(const char* shown)
    {
        ASSERT_EQ(m_notifier.boxes.size(), 1u) << m_notifier.Texts().join(" | ").toStdString();
        const QString box = m_notifier.boxes.front().text;
        EXPECT_TRUE(box.contains(ProgramFolder() + QStringLiteral("Extensions/libtest_extension_hart.so")))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromLatin1(shown))) << box.toStdString();
        EXPECT_EQ(Protocol().Module(), nullptr);
        EXPECT_EQ(Child<QComboBox>(&Protocol(), CPageTransmitterProtocol::IDC_MODEL)->count(), 0);
        EXPECT_EQ(ButtonIds(), QList<int>({CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON}));
        EXPECT_EQ(Page().CurrentPage(), &Protocol());
        EXPECT_EQ(g_extensionManager.GetCount(), 0);
        EXPECT_EQ(GetFixedText(g_orderDocument.Header.ComissionNo), QStringLiteral("OFFEN-53"));
        const qsizetype calls = ModuleCalls().size();
        PickHart();
        EXPECT_EQ(ModuleCalls().size(), calls);
        EXPECT_EQ(m_notifier.boxes.size(), 1u);
    }

    // The device's primary variable 7.891 mA / 12.345: "HART" picked, the test module's page
    // shown, which polls; its label once the first value has come, or nullptr.
    QLabel* ShowPollingPage()
    {
        simulator.SetPrimaryVariable(7.891f, 12.345f);
        PickHart();
        ClickToolBar(41001);
        auto* value = Page().findChild<QLabel*>(QStringLiteral("pvValue"));
        if (!value || !QTest::qWaitFor([&] { return value->text() == QStringLiteral("PV 12.345"); }, 30000))
            return nullptr;
        return value;
    }
};
