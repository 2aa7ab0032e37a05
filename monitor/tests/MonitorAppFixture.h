#pragma once
// The monitor's application object with the fake core, a clock of the test and the stand-in
// tray icon; the lock and registry folders are the test's own.

#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>

#include "FakeCore.h"
#include "FakeCoreCreator.h"
#include "MonitorSchedule.h"
#include "MonitorTestSupport.h"
#include "Ostrel32_MonitorApp.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "TestSupport.h"

class CMonitorAppFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.Path().toLocal8Bit());
        CRegistry::DeleteKey(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey());
        m_app = std::make_unique<COstrel32_MonitorApp>(m_creator, m_tray, m_clock);
    }

    void TearDown() override
    {
        m_app.reset();
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    int CallsOf(const QString& operation) const { return static_cast<int>(m_core.CallNames().count(operation)); }

    CTestFolder m_runtime;
    QByteArray m_savedRuntime;
    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CFakeCore m_core;
    CFakeCoreCreator m_creator{m_core};
    CFakeClock m_clock;
    CTrayIconStandIn m_tray;
    std::unique_ptr<COstrel32_MonitorApp> m_app;
};
