#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "CoreRegistration.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "ServiceManagerStandIn.h"
#include "TestSupport.h"

namespace {

constexpr RegistryRoot kClasses = RegistryRoot::ClassesRoot;
// The space in the path makes the quoting of the Exec and ExecStart lines visible.
const QString kServerPath = QStringLiteral("/opt/ostrel suite/bin/Ostrel32_Core");

// Registration into a temporary home: the user's data and configuration folders point into
// a folder of the test's own (the registry folder is the test binary's own already).
class CoreRegistrationTest : public testing::Test
{
protected:
    // The XDG variables send the activation, interface and unit files into m_home. Deleting the
    // empty key clears the whole classes root, because its folder outlives each test.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", m_home.File("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.File("config").toLocal8Bit());
        CRegistry::DeleteKey(kClasses, QString());
    }

    // A missing value reads as "<missing>", so a failure shows it apart from an empty string.
    static QString Read(const QString& key, const QString& name = QString())
    {
        return CRegistry::ReadString(kClasses, key, name).value_or(QStringLiteral("<missing>"));
    }

    // The raw bytes of the classes root file; comparing them shows that registering leaves exactly
    // one set of entries and unregistering restores the file byte for byte.
    static QByteArray RegistryFile()
    {
        QFile file(CRegistry::RootFolder(kClasses) + "/HKEY_CLASSES_ROOT.ini");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray FileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    CTestFolder m_home;
    CServiceManagerStandIn m_serviceManager;
    CRecordingNotifier m_notifier;
    // Message boxes go to m_notifier while this member lives; it is declared after m_notifier, so
    // it is destroyed first.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CCoreRegistration m_registration{kServerPath};
};

const QString kClassKey = QStringLiteral("CLSID\\{0951323F-C5D7-4C19-A351-4EC4DF995D4C}");
const QString kAppIdKey = QStringLiteral("AppID\\{6CA2A1FD-DDEA-4ff7-AB83-B9275A77E8EF}");

} // namespace

TEST_F(CoreRegistrationTest, RegisterWritesTheClassEntriesAndTheActivationFile)
{
    ASSERT_EQ(m_registration.RegisterServer(false), S_OK);

    EXPECT_EQ(Read(kAppIdKey), "Ostrel32_Core");
    EXPECT_EQ(Read("AppID\\Ostrel32_Core.EXE", "AppID"), "{6CA2A1FD-DDEA-4ff7-AB83-B9275A77E8EF}");
    EXPECT_EQ(Read("Ostrel32_Core.Ostrel32_CoreBase.1"), "Ostrel32_CoreBase Class");
    EXPECT_EQ(Read("Ostrel32_Core.Ostrel32_CoreBase.1\\CLSID"), "{0951323F-C5D7-4C19-A351-4EC4DF995D4C}");
    EXPECT_EQ(Read("Ostrel32_Core.Ostrel32_CoreBase"), "Ostrel32_CoreBase Class");
    EXPECT_EQ(Read("Ostrel32_Core.Ostrel32_CoreBase\\CLSID"), "{0951323F-C5D7-4C19-A351-4EC4DF995D4C}");
    EXPECT_EQ(Read("Ostrel32_Core.Ostrel32_CoreBase\\CurVer"), "Ostrel32_Core.Ostrel32_CoreBase.1");
    EXPECT_EQ(Read(kClassKey), "Ostrel32_CoreBase Class");
    EXPECT_EQ(Read(kClassKey, "AppID"), "{6CA2A1FD-DDEA-4ff7-AB83-B9275A77E8EF}");
    EXPECT_EQ(Read(kClassKey + "\\ProgID"), "Ostrel32_Core.Ostrel32_CoreBase.1");
    EXPECT_EQ(Read(kClassKey + "\\VersionIndependentProgID"), "Ostrel32_Core.Ostrel32_CoreBase");
    EXPECT_TRUE(CRegistry::KeyExists(kClasses, kClassKey + "\\Programmable"));
    EXPECT_EQ(Read(kClassKey + "\\LocalServer32"), kServerPath);
    EXPECT_EQ(Read(kClassKey + "\\TypeLib"), "{8BE90F60-1F81-4CBD-A628-F444A29206F2}");
    EXPECT_EQ(Read("TypeLib\\{8BE90F60-1F81-4CBD-A628-F444A29206F2}\\1.0"), "Ostrel32_Core 1.0 Typbibliothek");
    EXPECT_FALSE(CRegistry::ReadString(kClasses, kAppIdKey, "LocalService").has_value());

    // The server path holds a space, so the Exec value is quoted.
    EXPECT_EQ(FileText(CCoreRegistration::ActivationFilePath()),
              "[D-BUS Service]\nName=Ostrel32_Core.Ostrel32_CoreBase\n"
              "Exec=\"/opt/ostrel suite/bin/Ostrel32_Core\"\n");
    const QByteArray interface = FileText(CCoreRegistration::InterfaceFilePath());
    EXPECT_TRUE(interface.contains("IOstrel32_CoreBase-Schnittstelle"));
    EXPECT_TRUE(interface.contains("Methode GetActiveCalculations\""));
    EXPECT_TRUE(interface.contains("Methode PerformCalculation"));
    // A plain registration writes no unit file, shows no box and, as checked above, sets no
    // LocalService value.
    EXPECT_FALSE(QFileInfo::exists(CCoreRegistration::ServiceUnitPath()));
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(CoreRegistrationTest, RegisteringTwiceLeavesOneSetAndUnregisteringRemovesExactlyIt)
{
    // Entries of others beside ours stay.
    CRegistry::WriteString(kClasses, "AppID\\{11111111-2222-3333-4444-555555555555}", QString(), "Other");
    CRegistry::WriteString(kClasses, "CLSID\\{11111111-2222-3333-4444-555555555555}", QString(), "Other Class");
    const QByteArray before = RegistryFile();

    ASSERT_EQ(m_registration.RegisterServer(false), S_OK);
    const QByteArray once = RegistryFile();
    const QByteArray activation = FileText(CCoreRegistration::ActivationFilePath());
    // A stale value in the replaced class key goes.
    CRegistry::WriteString(kClasses, kClassKey + "\\InprocServer32", QString(), "stale");
    ASSERT_EQ(m_registration.RegisterServer(false), S_OK);
    EXPECT_EQ(RegistryFile(), once);
    EXPECT_EQ(FileText(CCoreRegistration::ActivationFilePath()), activation);

    EXPECT_EQ(m_registration.UnregisterServer(), S_OK);
    EXPECT_EQ(RegistryFile(), before);
    EXPECT_FALSE(QFileInfo::exists(CCoreRegistration::ActivationFilePath()));
    EXPECT_FALSE(QFileInfo::exists(CCoreRegistration::InterfaceFilePath()));
    // Nothing left to remove is no failure.
    EXPECT_EQ(m_registration.UnregisterServer(), S_OK);
}

// Each unit install reloads the user service manager; each removal stops the unit and then
// reloads. A plain registration after a service registration counts as a removal.
TEST_F(CoreRegistrationTest, ServiceWritesTheUnitAndRegServerTakesItBack)
{
    ASSERT_EQ(m_registration.RegisterServer(true), S_OK);
    EXPECT_EQ(Read(kAppIdKey, "LocalService"), "Ostrel32_Core");
    EXPECT_EQ(Read(kAppIdKey, "ServiceParameters"), "-Service");
    EXPECT_TRUE(m_registration.IsInstalled());
    const QByteArray unit = FileText(CCoreRegistration::ServiceUnitPath());
    EXPECT_TRUE(unit.contains("ExecStart=\"/opt/ostrel suite/bin/Ostrel32_Core\"\n")) << unit.constData();
    EXPECT_TRUE(unit.contains("BusName=Ostrel32_Core.Ostrel32_CoreBase\n"));
    EXPECT_TRUE(FileText(CCoreRegistration::ActivationFilePath()).contains("SystemdService=Ostrel32_Core.service\n"));

    ASSERT_EQ(m_registration.RegisterServer(false), S_OK);
    EXPECT_FALSE(m_registration.IsInstalled());
    EXPECT_FALSE(CRegistry::ReadString(kClasses, kAppIdKey, "LocalService").has_value());
    // Only "LocalService" goes; "ServiceParameters" stays as it was.
    EXPECT_EQ(Read(kAppIdKey, "ServiceParameters"), "-Service");
    EXPECT_FALSE(FileText(CCoreRegistration::ActivationFilePath()).contains("SystemdService"));

    ASSERT_EQ(m_registration.RegisterServer(true), S_OK);
    EXPECT_EQ(m_registration.UnregisterServer(), S_OK);
    EXPECT_FALSE(m_registration.IsInstalled());
    // Unregistration removes the whole AppID key, including the ServiceParameters value that a
    // plain registration keeps.
    EXPECT_FALSE(CRegistry::KeyExists(kClasses, kAppIdKey));

    // The service manager heard of each change of the unit, and only the stand-in did.
    const QStringList install = {"--user daemon-reload"};
    const QStringList removal = {"--user stop Ostrel32_Core.service", "--user daemon-reload"};
    EXPECT_EQ(m_serviceManager.Calls(), install + removal + install + removal);
}

TEST_F(CoreRegistrationTest, ServiceThatCannotBeInstalledFailsAfterRegisteringTheClass)
{
    // The unit folder cannot be made: a file stands where it would go.
    m_home.Write("config/systemd", "not a folder");
    // The class entries and the activation file are written before the unit fails, and they stay
    // after the failure; the failure shows one box with only an OK button.
    EXPECT_TRUE(FAILED(m_registration.RegisterServer(true)));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Couldn't open service manager");
    EXPECT_EQ(m_notifier.boxes[0].caption, "Ostrel32_Core");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK));
    EXPECT_EQ(Read(kClassKey + "\\LocalServer32"), kServerPath);
    EXPECT_TRUE(QFileInfo::exists(CCoreRegistration::ActivationFilePath()));
}

TEST_F(CoreRegistrationTest, ServiceThatCannotBeRemovedShowsTheBoxAndFailsTheUnregistration)
{
    ASSERT_EQ(m_registration.RegisterServer(true), S_OK);
    // Something that cannot be removed like a file stands where the unit is.
    QFile::remove(CCoreRegistration::ServiceUnitPath());
    // A folder with content at the unit path cannot be removed like a file.
    QDir().mkpath(CCoreRegistration::ServiceUnitPath() + "/inside");
    EXPECT_TRUE(FAILED(m_registration.UnregisterServer()));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Löschen des Dienstes nicht möglich");
    EXPECT_EQ(m_notifier.boxes[0].caption, "Ostrel32_Core");
    // The rest is removed all the same.
    EXPECT_FALSE(CRegistry::KeyExists(kClasses, kClassKey));
    EXPECT_FALSE(QFileInfo::exists(CCoreRegistration::ActivationFilePath()));
}

TEST_F(CoreRegistrationTest, UnregistrationThatLeavesAFileBehindFails)
{
    ASSERT_EQ(m_registration.RegisterServer(false), S_OK);
    // Something that cannot be removed like a file stands where the activation file is.
    QFile::remove(CCoreRegistration::ActivationFilePath());
    // The leftover activation file fails the unregistration, yet the registry entries are still
    // removed.
    QDir().mkpath(CCoreRegistration::ActivationFilePath() + "/inside");
    EXPECT_TRUE(FAILED(m_registration.UnregisterServer()));
    EXPECT_FALSE(CRegistry::KeyExists(kClasses, kClassKey));
}

TEST_F(CoreRegistrationTest, PathsWithQuotesAndPercentSignsAreEscaped)
{
    // In the activation file quotes, backslashes and the dollar sign are escaped with a backslash
    // and the percent sign stays. In the unit, quotes and backslashes are escaped the same way,
    // while percent and dollar signs are doubled.
    CCoreRegistration odd(QStringLiteral("/opt/a \"b\" 100%/$x\\y/Ostrel32_Core"));
    EXPECT_EQ(
        odd.ActivationFileText(false),
        "[D-BUS Service]\nName=Ostrel32_Core.Ostrel32_CoreBase\nExec=\"/opt/a \\\"b\\\" 100%/\\$x\\\\y/Ostrel32_Core\"\n");
    EXPECT_TRUE(odd.ServiceUnitText().contains("ExecStart=\"/opt/a \\\"b\\\" 100%%/$$x\\\\y/Ostrel32_Core\"\n"));
    CCoreRegistration broken(QStringLiteral("/opt/a\nb/Ostrel32_Core"));
    // A path with a line break is rejected with E_INVALIDARG.
    EXPECT_EQ(broken.RegisterServer(false), E_INVALIDARG);
}
