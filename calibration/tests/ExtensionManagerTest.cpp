/*
 * Loads prebuilt test plug-ins from a temporary folder through CExtensionManager and checks which
 * it keeps, which it drops and frees, and which it skips for their permissions or links. Install
 * copies libtest_extension_<variant>.so files in with owner-only write permission. The plug-ins
 * append lines to the file named by OSR_TEST_EXTENSION_LOG, which LogLines reads, and IsLoaded
 * asks the dynamic loader whether a library is still mapped. Several tests open g_traceLog at
 * trace level and search the manager's per-library lines for the order of loading and dropping.
 * The last test checks that a plug-in works on the host's global order document, databases and
 * user units.
 */
#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ExtensionManager.h"
#include "FixedText.h"
#include "OrderDocument.h"
#include "ProgramExtension.h"
#include "RecordingNotifier.h"
#include "TestSupport.h"
#include "TraceLog.h"
#include "UserUnits.h"

namespace {

// The trailing slash lets a library's file name be appended directly.
const QString kLibraries = QStringLiteral(TEST_EXTENSION_DIR "/");

// Tests run side by side: each gives the plug-ins a log of its own.
const CTestFolder& LogFolder()
{
    // A function-local static is created on the first call and lives to the end of the process, so
    // every test in this process sees the same events.log path.
    static const CTestFolder folder;
    return folder;
}

QStringList LogLines()
{
    QFile log(LogFolder().File("events.log"));
    // A log never written gives an empty list; SkipEmptyParts drops the empty piece after the
    // final newline.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString Library(const char* variant)
{
    // For example "twin_a" gives "libtest_extension_twin_a.so".
    return QStringLiteral("libtest_extension_%1.so").arg(QString::fromLatin1(variant));
}

// Copies the plug-ins into the folder as an installation holds them: only the owner writes.
void Install(const CTestFolder& folder, std::initializer_list<const char*> variants)
{
    for (const char* variant : variants) {
        // QFile::copy fails when the target exists, so each variant can be installed only once per
        // folder; the ASSERT ends only Install, and the test then goes on.
        ASSERT_TRUE(QFile::copy(kLibraries + Library(variant), folder.File(Library(variant)))) << variant;
        // Owner read, write and execute; group and others read only, so the manager's check for
        // what others may write passes.
        QFile::setPermissions(folder.File(Library(variant)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                 QFile::ReadGroup | QFile::ReadOther);
    }
}

bool IsLoaded(const QString& path)
{
    // RTLD_NOLOAD returns a handle only for a library already mapped and raises its reference
    // count, hence the dlclose right after.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

QString Identifier(const ExtensionEntry& entry)
{
    return entry.extension ? QString::fromLatin1(entry.extension->GetIdentifier(0)) : QString();
}

TEST(ExtensionManagerTest, KeepsWhatIdentifiesItselfAndFreesTheRest)
{
    qputenv("OSR_TEST_EXTENSION_LOG", LogFolder().File("events.log").toLocal8Bit());
    // Removed so that the count of destroy lines below counts only this test's loads.
    QFile::remove(LogFolder().File("events.log"));
    CTestFolder folder;
    Install(folder, {"hart", "debug", "nocreate", "null", "other", "bare", "twin_a", "twin_b"});
    folder.Write("not-a-library.so", "nothing");
    folder.Write("readme.txt", "nothing");

    CExtensionManager manager;
    // Eight libraries minus the three dropped (debug, nocreate, null) leave 5; the two files that
    // are not libraries add nothing.
    EXPECT_EQ(manager.LoadAll(folder.Path()), 5);
    QStringList kept;
    for (int i = 0; i < manager.GetCount(); ++i)
        kept << Identifier(manager.GetAt(i));
    // In name order; the one for debugging, the one without an object and the one without the
    // export are gone and their libraries freed.
    EXPECT_EQ(kept, QStringList({"TRANSMITTER-HART-", "TRANSMITTER-HART-TEST", "OTHER-THING", "TRANSMITTER-HART-TWIN",
                                 "TRANSMITTER-HART-TWIN"}));
    for (const char* variant : {"debug", "nocreate", "null"})
        EXPECT_FALSE(IsLoaded(folder.File(Library(variant)))) << variant;
    EXPECT_TRUE(IsLoaded(folder.File(Library("other"))));
    // The debugging plug-in's object was created, so it is destroyed when dropped; "null" never
    // gave an object, so nothing is destroyed for it.
    EXPECT_TRUE(LogLines().contains(QStringLiteral("TRANSMITTER-HART-TEST-DEBUG destroy")));
    EXPECT_FALSE(LogLines().contains(QStringLiteral("TRANSMITTER-HART-NULL destroy")));
    // The host's pointers are in place before the first call.
    EXPECT_TRUE(LogLines().contains(QStringLiteral("OTHER-THING identifier-with-pointers")));

    // Twins are both listed; the first found is the one found.
    EXPECT_EQ(manager.FindByIdentifier(QStringLiteral("TRANSMITTER-HART-TWIN")).path, folder.File(Library("twin_a")));
    EXPECT_EQ(manager.FindByIdentifier(QStringLiteral("OTHER-THING")).path, folder.File(Library("other")));
    // The lookup is case-sensitive: the lowercase name matches nothing and gives an entry with no
    // module, no extension and an empty path.
    const ExtensionEntry none = manager.FindByIdentifier(QStringLiteral("transmitter-hart-test"));
    EXPECT_EQ(none.module, nullptr);
    EXPECT_EQ(none.extension, nullptr);
    EXPECT_TRUE(none.path.isEmpty());
    // With 5 entries the valid indices are 0 to 4; index 5 gives the same empty entry.
    EXPECT_EQ(manager.GetAt(5).extension, nullptr);

    // Loading again starts from nothing.
    EXPECT_EQ(manager.LoadAll(folder.Path()), 5);
    manager.UnloadAll();
    EXPECT_EQ(manager.GetCount(), 0);
    // Two destroy lines: one when the second LoadAll unloads the first load, and one from
    // UnloadAll.
    EXPECT_EQ(LogLines().count(QStringLiteral("OTHER-THING destroy")), 2);
    EXPECT_FALSE(IsLoaded(folder.File(Library("other"))));

    CTestFolder empty;
    EXPECT_EQ(manager.LoadAll(empty.Path()), 0);
    // An empty folder and a path that does not exist both load nothing.
    EXPECT_EQ(manager.LoadAll(empty.File("missing")), 0);
}

TEST(ExtensionManagerTest, SkipsWhatOthersMayChange)
{
    CTestFolder trace;
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(trace.File("trace.log").toLocal8Bit().constData()));
    // The skip reasons checked at the end are read from this log.
    g_traceLog.SetLevel(LOGLEVEL_TRACE);

    CTestFolder folder;
    Install(folder, {"other", "twin_a", "twin_b"});
    // Group may write one, a link points at another.
    QFile::setPermissions(folder.File(Library("twin_a")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                              QFile::WriteGroup | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(folder.File(Library("other")), folder.File("liblinked.so")));

    CExtensionManager manager;
    // twin_a, which group may write, and the link to "other" are skipped, leaving "other" and
    // twin_b: 2.
    EXPECT_EQ(manager.LoadAll(folder.Path()), 2);
    EXPECT_EQ(manager.FindByIdentifier(QStringLiteral("TRANSMITTER-HART-TWIN")).path, folder.File(Library("twin_b")));
    for (int i = 0; i < manager.GetCount(); ++i)
        EXPECT_NE(manager.GetAt(i).path, folder.File("liblinked.so"));
    EXPECT_FALSE(IsLoaded(folder.File(Library("twin_a"))));

    // A folder others may write is not read at all.
    QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::WriteOther | QFile::ExeOther);
    EXPECT_EQ(manager.LoadAll(folder.Path()), 0);
    // Owner-only again, so the folder is no longer one that others may write.
    QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Closed before reading, so the text read holds every line written.
    g_traceLog.Close();
    const QString log = QString::fromUtf8(trace.Read("trace.log"));
    EXPECT_TRUE(log.contains(folder.File(Library("twin_a")) + QStringLiteral("' skipped: others may write it")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(folder.File("liblinked.so") + QStringLiteral("' skipped: not a regular file")));
    EXPECT_TRUE(log.contains(folder.Path() + QStringLiteral("' skipped: others may write it")));
}

// Every library is traced before it is opened, so that a crash in one names it, and every
// library that is not kept is traced with its reason. One that throws ends nothing but itself.
TEST(ExtensionManagerTest, TracesEachLibraryAndDropsWhatThrows)
{
    CTestFolder trace;
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(trace.File("trace.log").toLocal8Bit().constData()));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    CRecordingNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    qputenv("OSR_TEST_EXTENSION_LOG", LogFolder().File("events.log").toLocal8Bit());

    CTestFolder folder;
    Install(folder,
            {"createthrows", "debug", "hart", "identifierthrows", "nocreate", "noexports", "noidentifier", "null"});
    CExtensionManager manager;
    // Of the eight installed, only "hart" is kept.
    EXPECT_EQ(manager.LoadAll(folder.Path()), 1);
    EXPECT_EQ(Identifier(manager.GetAt(0)), QStringLiteral("TRANSMITTER-HART-TEST"));
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);

    // Trace lines end in CR LF, so they are split on both characters.
    const QStringList lines = QString::fromUtf8(trace.Read("trace.log")).split(QStringLiteral("\r\n"));
    const auto lineOf = [&](const QString& text) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(text))
                return i;
        }
        // -1 when no line contains the text, so the EXPECT_GE below fails for a library never
        // traced.
        return qsizetype(-1);
    };
    const struct
    {
        const char* variant;
        const char* reason;
    } cases[] = {
        {"createthrows", "' dropped: CreateExtension failed: no licence for this extension"},
        {"debug", "' dropped: identifier 'TRANSMITTER-HART-TEST-DEBUG' is for debugging"},
        {"identifierthrows", "' dropped: GetIdentifier failed: unknown exception"},
        {"nocreate", "' dropped: no \"CreateExtension\""},
        {"noexports", "' dropped: no \"CreateExtension\""},
        {"noidentifier", "' dropped: no identifier"},
        {"null", "' dropped: \"CreateExtension\" returned no object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const QString path = folder.File(Library(c.variant));
        const qsizetype loading = lineOf(QStringLiteral("loading ") + path);
        const qsizetype dropped = lineOf(path + QString::fromLatin1(c.reason));
        EXPECT_GE(loading, 0) << lines.join('\n').toStdString();
        // Each drop reason must come after its library's loading line; "nocreate" and "noexports"
        // give the same reason.
        EXPECT_GT(dropped, loading) << lines.join('\n').toStdString();
    }
    EXPECT_GE(lineOf(QStringLiteral("loading ") + folder.File(Library("hart"))), 0);
    // A box for each that threw, naming its library.
    ASSERT_EQ(notifier.boxes.size(), 2u) << notifier.Texts().join(" | ").toStdString();
    EXPECT_TRUE(notifier.boxes[0].text.contains(folder.File(Library("createthrows"))));
    EXPECT_TRUE(notifier.boxes[1].text.contains(folder.File(Library("identifierthrows"))));
    EXPECT_TRUE(notifier.boxes[1].text.contains(QStringLiteral("GetIdentifier")));

    // What was dropped is never asked again.
    notifier.boxes.clear();
    EXPECT_EQ(manager.FindByIdentifier(QStringLiteral("TRANSMITTER-HART-IDENTIFIERTHROWS")).extension, nullptr);
    EXPECT_TRUE(notifier.boxes.empty());
    // The library is still mapped (RTLD_NOLOAD found it), and the manager knows it as dropped by
    // its handle.
    EXPECT_TRUE(manager.IsDropped(
        dlopen(QFile::encodeName(folder.File(Library("identifierthrows"))).constData(), RTLD_NOW | RTLD_NOLOAD)));
    manager.UnloadAll();
}

// A folder of plug-ins that is a link is refused like a linked plug-in file.
TEST(ExtensionManagerTest, RefusesAFolderThatIsALink)
{
    CTestFolder trace;
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(trace.File("trace.log").toLocal8Bit().constData()));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);

    CTestFolder folder;
    Install(folder, {"other"});
    CTestFolder program;
    // cleanPath drops any trailing slash from the target, so the link points at the folder itself.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(folder.Path()), program.File("Extensions")));
    CExtensionManager manager;
    EXPECT_EQ(manager.LoadAll(program.File("Extensions")), 0);
    // The folder is refused both with and without a trailing slash, and the trace names it with
    // the slash.
    EXPECT_EQ(manager.LoadAll(program.File("Extensions/")), 0);
    EXPECT_FALSE(IsLoaded(folder.File(Library("other"))));
    // The same folder reached by its real path loads its one plug-in.
    EXPECT_EQ(manager.LoadAll(folder.Path()), 1);
    manager.UnloadAll();

    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    const QString log = QString::fromUtf8(trace.Read("trace.log"));
    EXPECT_TRUE(log.contains(program.File("Extensions/") + QStringLiteral("' skipped: not a regular folder")))
        << log.toStdString();
}

// A plug-in linking the common files works on the host's order document, databases and user
// units, not on empty copies of its own.
TEST(ExtensionManagerTest, ExtensionSeesTheHostsDocumentDatabasesAndUnits)
{
    QFile::remove(QStringLiteral(SHARED_STATE_LOG));
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_EXTENSION_DIR "/libtest_extension_shared.so"),
                            folder.File("libtest_extension_shared.so")));
    SetFixedText(g_orderDocument.Header.ComissionNo, QStringLiteral("SHARED-STATE"));
    // AddUnit gives a negative result on failure, so a unit must exist here before the plug-in
    // loads.
    ASSERT_GE(g_userUnits.AddUnit("shared", QuantityKind::MassFlow, 2.5, 0.0, 0), 0);

    CExtensionManager manager;
    EXPECT_EQ(manager.LoadAll(folder.Path()), 1);
    manager.UnloadAll();
    g_orderDocument = COrderDocument();
    // The globals are reset so that later tests do not see the commission number or the unit.
    g_userUnits.RemoveAll();
    QFile log(QStringLiteral(SHARED_STATE_LOG));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The plug-in writes one line for each of the three host globals it finds shared.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"order-document shared", "device-database shared", "user-units shared"}));
}

} // namespace
