// Fuzz target of the access-code file: any text is parsed, and read again from a private
// file; the codes found must be the same both ways.

#include <QCoreApplication>
#include <QFile>

#include "FuzzTarget.h"
#include "N6AccessCodes.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CN6AccessCodes parsed;
    const CN6AccessCodes::LoadResult result = parsed.Parse(text);
    const QString path = QString::fromStdString(FuzzInputFile(data, size, "N6.cfg"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CN6AccessCodes loaded;
    if (loaded.Load(path) != result)
        FuzzFail("the file and its text read differently");
    for (int level = 0; level <= 2; ++level) {
        if (parsed.Code(level) != loaded.Code(level))
            FuzzFail("a code differs between the file and its text");
        if (result == CN6AccessCodes::LoadResult::TooLarge && parsed.Code(level))
            FuzzFail("a code from a file that is too large");
    }
    QFile::remove(path);
    return 0;
}
