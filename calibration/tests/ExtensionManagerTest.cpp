#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "ExtensionManager.h"
#include "ProgramExtension.h"
#include "TestSupport.h"

namespace {

QStringList LogLines()
{
    QFile log(QStringLiteral(TEST_EXTENSION_LOG));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(ExtensionManagerTest, KeepsExtensionsButThoseForDebugging)
{
    QFile::remove(QStringLiteral(TEST_EXTENSION_LOG));
    CTestFolder folder;
    const QString libraries = QStringLiteral(TEST_EXTENSION_DIR "/");
    for (const char* name : {"libtest_extension_hart.so", "libtest_extension_debug.so"})
        ASSERT_TRUE(QFile::copy(libraries + name, folder.File(name))) << name;
    folder.Write("not-a-library.so", "nothing");
    folder.Write("readme.txt", "nothing");

    CExtensionManager manager;
    EXPECT_EQ(manager.LoadAll(folder.Path()), 1);
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(QString::fromLatin1(manager.GetAt(0).extension->GetIdentifier(0)), QStringLiteral("TRANSMITTER-HART-T1"));
    EXPECT_EQ(manager.FindByIdentifier(QStringLiteral("TRANSMITTER-HART-T1")).path, folder.File("libtest_extension_hart.so"));
    EXPECT_EQ(manager.FindByIdentifier(QStringLiteral("TRANSMITTER-HART-T1-DEBUG")).extension, nullptr);
    // Files in name order; the host's pointers are in place before the first call; the
    // debugging extension goes back to its library at once.
    EXPECT_EQ(LogLines().mid(0, 5),
              QStringList({"TRANSMITTER-HART-T1-DEBUG create", "TRANSMITTER-HART-T1-DEBUG identifier-with-pointers",
                           "TRANSMITTER-HART-T1-DEBUG destroy", "TRANSMITTER-HART-T1 create",
                           "TRANSMITTER-HART-T1 identifier-with-pointers"}));

    // Loading again starts from nothing.
    EXPECT_EQ(manager.LoadAll(folder.Path()), 1);
    manager.UnloadAll();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(LogLines().count(QStringLiteral("TRANSMITTER-HART-T1 destroy")), 2);

    CTestFolder empty;
    EXPECT_EQ(manager.LoadAll(empty.Path()), 0);
    EXPECT_EQ(manager.LoadAll(empty.File("missing")), 0);
}

} // namespace
