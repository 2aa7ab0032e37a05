// Fuzz target of the order-file reader. Every input goes through the reader; what it
// accepts must be written, read back and written again to the same bytes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

#include "AtomicFile.h"
#include "CommonFilesStrings.h"
#include "FixedText.h"
#include "FuzzTarget.h"
#include "OrderDocument.h"
#include "UserUnits.h"

namespace {

QString ScratchFile(const char* name)
{
    return QDir::tempPath() +
           QStringLiteral("/osr_orderfile_fuzz_%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
}

void RemoveScratchFiles()
{
    QFile::remove(ScratchFile("written.xml"));
    QFile::remove(ScratchFile("first.xml"));
    QFile::remove(ScratchFile("second.xml"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static CFuzzNotifier notifier;
    SetNotifier(&notifier);
    RegisterCommonFilesStrings();
    std::atexit(RemoveScratchFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CUserUnits units;
    COrderDocument document;
    document.UserUnits = &units;
    units.Document = &document;
    if (!document.LoadXmlBuffer(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    // Remarks of blanks only are dropped by the reader; start from what it keeps.
    if (FixedTextBytes(document.Header.Remarks).find_first_not_of(" \t\r\n") == std::string_view::npos)
        CopyFixedText(document.Header.Remarks, "");

    // The reader standardises the values it read, which may carry more digits than a
    // written file keeps: start from the order as written once.
    static const QString written = ScratchFile("written.xml");
    if (!document.SaveXml(written, false))
        FuzzFail("an accepted order could not be written");
    document = COrderDocument();
    document.UserUnits = &units;
    units.Document = &document;
    if (!document.LoadXml(written))
        FuzzFail("a written order could not be read");

    static const QString first = ScratchFile("first.xml");
    static const QString second = ScratchFile("second.xml");
    if (!document.SaveXml(first, false))
        FuzzFail("an accepted order could not be written");
    COrderDocument again;
    again.UserUnits = &units;
    if (!again.LoadXml(first))
        FuzzFail("a written order could not be read");
    if (!again.SaveXml(second, false))
        FuzzFail("a read order could not be written");
    if (ReadWholeFile(first) != ReadWholeFile(second))
        FuzzFail("writing what was read gave other bytes");
    return 0;
}
