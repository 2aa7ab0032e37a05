#pragma once
// An X server of the test's own (Xvfb) for what only a real display shows, such as a program's
// end when its display goes. The server ends with the object, or earlier by Kill.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "TestSupport.h"

class CXServer
{
public:
    CXServer() = default;
    ~CXServer()
    {
        if (m_server.state() != QProcess::NotRunning)
            Kill();
    }
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;

    static bool IsInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // The server picks a free display and names it; empty when it did not start.
    QString Start()
    {
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(60000))
            number += m_server.readAllStandardOutput();
        m_display = number.contains('\n') ? QStringLiteral(":") + QString::fromLatin1(number.trimmed()) : QString();
        return m_display;
    }
    // What a program started on this server adds to its environment.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }
    QString Errors() { return QString::fromLocal8Bit(m_server.readAllStandardError()); }
    // The server dies, as when the session ends or it fails.
    bool Kill()
    {
        m_server.kill();
        return m_server.waitForFinished(60000);
    }

private:
    QProcess m_server;
    QString m_display;
};

// Set in a test's child run on an X server of the test's own: the run that shows windows there.
constexpr const char* kXServerChildRun = "OSR_X_SERVER_CHILD";

inline bool IsXServerChildRun()
{
    return qEnvironmentVariableIsSet(kXServerChildRun);
}

// Runs the test named ("Suite.Name") again on the server, in a process of its own, and waits
// for its end: true when it passed. What it wrote goes to output.
inline bool RunTestOnXServer(const CXServer& server, const QString& test, QByteArray& output)
{
    QProcessEnvironment added = server.Environment();
    added.insert(QString::fromLatin1(kXServerChildRun), QStringLiteral("1"));
    QProcess child;
    StartTestChild(child, test, added);
    // A safety net only.
    const bool ended = WaitForTheEnd(child, output, 600000);
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           output.contains("[  PASSED  ] 1 test");
}

// The name ("Suite.Name") of the test that runs now.
inline QString CurrentTestName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(test->test_suite_name()) + '.' + QString::fromLatin1(test->name());
}

// Opens a test that needs a real display: in the test's own process it runs the test again on
// an X server of its own and returns with that run's verdict; in that run it goes on.
#define OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN()                                                                \
    if (!IsXServerChildRun()) {                                                                            \
        if (!CXServer::IsInstalled())                                                                      \
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";                           \
        CXServer osrServer;                                                                                \
        ASSERT_FALSE(osrServer.Start().isEmpty()) << osrServer.Errors().toStdString();                     \
        QByteArray osrOutput;                                                                              \
        EXPECT_TRUE(RunTestOnXServer(osrServer, CurrentTestName(), osrOutput)) << osrOutput.toStdString(); \
        return;                                                                                            \
    }
