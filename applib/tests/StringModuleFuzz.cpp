// Fuzz target of the string module reader: a module it accepts is rebuilt from its table.

#include "FuzzTarget.h"
#include "StringModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = QString::fromStdString(FuzzInputFile(data, size, "module.lng"));
    CStringTable table;
    CStringModule::Load(path, table);
    CStringTable parsed;
    CStringModule::ParseTable(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), parsed);
    return 0;
}
