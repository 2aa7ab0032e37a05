/*
 * Tests the registry store: values round-trip, keys and names compare without case, and the empty
 * name is the default value. It also checks that the classes root reads machine keys, that a
 * failed write on a full disk leaves the hive file unchanged, that the environment moves only the
 * user's store, and that each write is read back at once.
 */
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "Registry.h"
#include "TestSupport.h"

TEST(Registry, ValuesRoundTripAndKeysCompareWithoutCase)
{
    const QString key = "SOFTWARE\\DORWIG\\OSR32-Core";
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, key, "Path", "/opt/core"));
    // Lower-case key and value names find the same value.
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::LocalMachine, "software\\dorwig\\osr32-core", "path").value(),
              "/opt/core");
    // A value above INT_MAX checks that DWORDs stay unsigned.
    ASSERT_TRUE(CRegistry::WriteDword(RegistryRoot::CurrentUser, "Software\\A", "Count", 4000000000u));
    EXPECT_EQ(CRegistry::ReadDword(RegistryRoot::CurrentUser, "Software\\A", "Count").value(), 4000000000u);
    // The machine key's value is not visible through the user root.
    EXPECT_FALSE(CRegistry::ReadString(RegistryRoot::CurrentUser, key, "Path").has_value());
}

TEST(Registry, DefaultValueAndDeletion)
{
    const QString key = "AppID\\{6CA2A1FD-DDEA-4ff7-AB83-B9275A77E8EF}";
    // The empty name stands for the key's default value.
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::ClassesRoot, key, "", "Ostrel32_Core"));
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::ClassesRoot, key + "\\Sub", "X", "1"));
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::ClassesRoot, key, "").value(), "Ostrel32_Core");
    // Subkey names come back in lower case.
    EXPECT_EQ(CRegistry::ValueNames(RegistryRoot::ClassesRoot, key), QStringList{QString()});
    EXPECT_EQ(CRegistry::SubKeys(RegistryRoot::ClassesRoot, key), QStringList{"sub"});
    EXPECT_TRUE(CRegistry::DeleteValue(RegistryRoot::ClassesRoot, key + "\\Sub", "X"));
    // Deleting a value that is already gone reports failure.
    EXPECT_FALSE(CRegistry::DeleteValue(RegistryRoot::ClassesRoot, key + "\\Sub", "X"));
    EXPECT_TRUE(CRegistry::DeleteKey(RegistryRoot::ClassesRoot, key));
    EXPECT_FALSE(CRegistry::KeyExists(RegistryRoot::ClassesRoot, key));
}

TEST(Registry, ClassesRootReadsMachineKeysToo)
{
    // Written machine-wide by hand (an installation), read through the classes root.
    QSettings machine(CRegistry::RootFolder(RegistryRoot::LocalMachine) + "/HKEY_CLASSES_ROOT.ini",
                      QSettings::IniFormat);
    // In the INI file, keys are lower-case paths with slashes, and "(default)" holds the
    // empty-named value.
    machine.setValue("clsid/x/localserver32/(default)", "/opt/core");
    machine.sync();
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::ClassesRoot, "CLSID\\X\\LocalServer32", "").value(), "/opt/core");
}

// A write on a full disk fails and leaves the user's keys byte for byte as they were.
TEST(Registry, FailedWriteOnAFullDiskKeepsTheKeys)
{
    CSmallFileSystem disk;
    // The previous root and machine store are restored at the end.
    const QByteArray previousRoot = qgetenv("OSR_REGISTRY_ROOT");
    const QString previousMachine = CRegistry::MovedMachineStore();
    // Puts the registry on the small file system before any values are written.
    UseTestRegistry(disk.Path());
    const QString key = "Software\\Ostrel\\Settings";
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(
            CRegistry::WriteString(RegistryRoot::CurrentUser, key, QString("Value%1").arg(i), QString(400, 'v')));
    const QString hive = CRegistry::RootFolder(RegistryRoot::CurrentUser) + "/HKEY_CURRENT_USER.ini";
    const QByteArray before = ReadWholeFile(hive).value_or(QByteArray());
    // 100 values of 400 characters make the hive over 40000 bytes.
    ASSERT_GT(before.size(), 40000);

    disk.Fill(1024);
    EXPECT_FALSE(CRegistry::WriteString(RegistryRoot::CurrentUser, key, "Large", QString(8000, 'x')));
    EXPECT_FALSE(CRegistry::DeleteValue(RegistryRoot::CurrentUser, key, "Value1"));
    EXPECT_FALSE(CRegistry::DeleteKey(RegistryRoot::CurrentUser, key));
    // Each failed change, deletions included, leaves the hive file byte-identical.
    EXPECT_EQ(ReadWholeFile(hive).value_or(QByteArray()), before);
    // The old values still read back, and the failed value was not kept.
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, key, "Value99").value(), QString(400, 'v'));
    EXPECT_FALSE(CRegistry::ReadString(RegistryRoot::CurrentUser, key, "Large").has_value());
    qputenv("OSR_REGISTRY_ROOT", previousRoot);
    CRegistry::MoveMachineStore(previousMachine);
}

// The environment moves the user's keys only: a user who names a folder of their own
// cannot supply the machine's settings.
TEST(Registry, TheEnvironmentNeverMovesTheMachineKeys)
{
    CScopedTestRegistry registry;
    CTestFolder own;
    qputenv("OSR_REGISTRY_ROOT", own.Path().toLocal8Bit());
    QDir().mkpath(own.File("machine"));
    // A machine hive planted in the user's own folder must not be read.
    QSettings planted(own.File("machine/HKEY_LOCAL_MACHINE.ini"), QSettings::IniFormat);
    planted.setValue("software/x/value", "planted");
    planted.sync();
    EXPECT_FALSE(CRegistry::ReadString(RegistryRoot::LocalMachine, "Software\\X", "Value").has_value());
    // The environment's folder gets a user subfolder for the user keys.
    EXPECT_EQ(QDir::cleanPath(CRegistry::RootFolder(RegistryRoot::CurrentUser)), QDir::cleanPath(own.File("user")));
    // The machine store stays in the test registry's folder, not the environment's.
    EXPECT_EQ(QDir::cleanPath(CRegistry::RootFolder(RegistryRoot::LocalMachine)),
              QDir::cleanPath(registry.Path() + "machine"));

    // Without the tests' own folder the machine's keys are the system's.
    CRegistry::MoveMachineStore(QString());
    // With no moved store, the machine root is the fixed system folder.
    EXPECT_EQ(CRegistry::RootFolder(RegistryRoot::LocalMachine), QStringLiteral("/etc/ostrel-suite/registry"));
}

// Values written in quick succession are read back as written (no stale settings).
TEST(Registry, EveryWriteIsReadBackAtOnce)
{
    for (int i = 0; i < 50; ++i) {
        // Each write is followed at once by a read of the same value, and consecutive values
        // always differ.
        ASSERT_TRUE(
            CRegistry::WriteDword(RegistryRoot::CurrentUser, "Software\\Quick", "N", static_cast<DWORD>(i % 10)));
        ASSERT_EQ(CRegistry::ReadDword(RegistryRoot::CurrentUser, "Software\\Quick", "N").value(),
                  static_cast<DWORD>(i % 10));
    }
}
