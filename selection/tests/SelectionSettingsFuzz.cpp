// Fuzz target of the selection program's settings ("Dunmere.cfg"): what the reader accepts
// must be written and read back.

#include <QCoreApplication>
#include <QFile>

#include "FuzzTarget.h"
#include "SelectionSettings.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static CFuzzNotifier notifier;
    SetNotifier(&notifier);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromStdString(FuzzInputFile(data, size, "Dunmere.cfg"));
    const QString written = input + ".written";
    CSelectionSettings settings;
    if (settings.Load(input)) {
        if (!settings.Save(written))
            FuzzFail("accepted settings could not be written");
        CSelectionSettings again;
        if (!again.Load(written))
            FuzzFail("written settings could not be read");
    }
    QFile::remove(written);
    return 0;
}
