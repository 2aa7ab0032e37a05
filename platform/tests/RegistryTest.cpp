#include <QSettings>
#include <gtest/gtest.h>

#include "Registry.h"

TEST(Registry, ValuesRoundTripAndKeysCompareWithoutCase)
{
    const QString key = "SOFTWARE\\DORWIG\\OSR32-Core";
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, key, "Path", "/opt/core"));
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::LocalMachine, "software\\dorwig\\osr32-core", "path").value(),
              "/opt/core");
    ASSERT_TRUE(CRegistry::WriteDword(RegistryRoot::CurrentUser, "Software\\A", "Count", 4000000000u));
    EXPECT_EQ(CRegistry::ReadDword(RegistryRoot::CurrentUser, "Software\\A", "Count").value(), 4000000000u);
    EXPECT_FALSE(CRegistry::ReadString(RegistryRoot::CurrentUser, key, "Path").has_value());
}

TEST(Registry, DefaultValueAndDeletion)
{
    const QString key = "AppID\\{6CA2A1FD-DDEA-4ff7-AB83-B9275A77E8EF}";
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::ClassesRoot, key, "", "Ostrel32_Core"));
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::ClassesRoot, key + "\\Sub", "X", "1"));
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::ClassesRoot, key, "").value(), "Ostrel32_Core");
    EXPECT_EQ(CRegistry::ValueNames(RegistryRoot::ClassesRoot, key), QStringList{QString()});
    EXPECT_EQ(CRegistry::SubKeys(RegistryRoot::ClassesRoot, key), QStringList{"sub"});
    EXPECT_TRUE(CRegistry::DeleteValue(RegistryRoot::ClassesRoot, key + "\\Sub", "X"));
    EXPECT_FALSE(CRegistry::DeleteValue(RegistryRoot::ClassesRoot, key + "\\Sub", "X"));
    EXPECT_TRUE(CRegistry::DeleteKey(RegistryRoot::ClassesRoot, key));
    EXPECT_FALSE(CRegistry::KeyExists(RegistryRoot::ClassesRoot, key));
}

TEST(Registry, ClassesRootReadsMachineKeysToo)
{
    // Written machine-wide by hand (an installation), read through the classes root.
    QSettings machine(CRegistry::RootFolder(RegistryRoot::LocalMachine) + "/HKEY_CLASSES_ROOT.ini",
                      QSettings::IniFormat);
    machine.setValue("clsid/x/localserver32/(default)", "/opt/core");
    machine.sync();
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::ClassesRoot, "CLSID\\X\\LocalServer32", "").value(), "/opt/core");
}
