#include "DeviceDatabaseSettings.h"

#include "ProgramFolder.h"
#include "Registry.h"

namespace DeviceDatabaseSettings {

QString CoreKey()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\OSR32-Core");
}

QString DataLinkPath(const QString& programFolder)
{
    const QString fileName = QStringLiteral("OSR32DB.udl");
    const auto coreFolder = CRegistry::ReadString(RegistryRoot::LocalMachine, CoreKey(), QStringLiteral("Path"));
    if (coreFolder && !coreFolder->isEmpty())
        return WithTrailingSeparator(*coreFolder) + fileName;
    return programFolder + fileName;
}

QString Password(const QString& valueName, const QString& deliveredPassword)
{
    const auto password = CRegistry::ReadString(RegistryRoot::LocalMachine, CoreKey(), valueName);
    return password ? *password : deliveredPassword;
}

} // namespace DeviceDatabaseSettings
