// Fuzz target of the user units, the external-programs list and the program configuration:
// every input goes to each reader; what one accepts must be written and read back.

#include <QCoreApplication>
#include <QFile>

#include "CommonFilesStrings.h"
#include "ExternalProgramList.h"
#include "FuzzTarget.h"
#include "ProgramConfig.h"
#include "UserUnits.h"

namespace {

template <typename Reader>
void LoadSaveAndLoadAgain(const QString& input, const QString& written)
{
    Reader reader;
    if (!reader.Load(input))
        return;
    if (!reader.Save(written))
        FuzzFail("an accepted file could not be written");
    Reader again;
    if (!again.Load(written))
        FuzzFail("a written file could not be read");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static CFuzzNotifier notifier;
    SetNotifier(&notifier);
    RegisterCommonFilesStrings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromStdString(FuzzInputFile(data, size, "config.xml"));
    const QString written = input + ".written";
    LoadSaveAndLoadAgain<CUserUnits>(input, written);
    LoadSaveAndLoadAgain<CExternalProgramList>(input, written);
    LoadSaveAndLoadAgain<CProgramConfig>(input, written);
    QFile::remove(written);
    return 0;
}
