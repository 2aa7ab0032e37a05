#include "ResourceData.h"

#include <QString>

#include "AtomicFile.h"

std::optional<QByteArray> LoadResourceData(const char* type, unsigned id)
{
    return ReadWholeFile(QStringLiteral(":/%1/%2").arg(QLatin1String(type)).arg(id));
}
