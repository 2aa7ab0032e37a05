// Fuzz target of data link files: any file is read, the connection string it holds is taken
// apart, and a string that was found can be written and read again.

#include <QCoreApplication>
#include <QFile>

#include "ConnectionString.h"
#include "DataLink.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromStdString(FuzzInputFile(data, size, "fuzz.udl"));
    const QString written = input + ".written";
    QString connectionString;
    if (CDataLink::ReadFile(input, &connectionString) == S_OK) {
        CDataLink::EngineOfProvider(CConnectionString(connectionString).Value(QStringLiteral("Provider")));
        if (!CDataLink::WriteFile(written, connectionString))
            FuzzFail("a connection string could not be written");
        QString again;
        CDataLink::ReadFile(written, &again);
    }
    QFile::remove(written);
    return 0;
}
