#include "DeviceDatabaseSettings.h"

#include <QSqlQuery>
#include <QVariant>

#include "ProgramFolder.h"
#include "Registry.h"
#include "SqlHelpers.h"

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

QString Revision(const QSqlDatabase& database)
{
    constexpr int kRevisionWidth = 15;
    QSqlQuery query(database);
    if (ExecuteBound(query, QStringLiteral("SELECT Revision FROM OSR_REVISIONS ORDER BY RevisionDate DESC")) &&
        query.next())
        return query.value(0).toString().left(kRevisionWidth);
    return QStringLiteral("?");
}

} // namespace DeviceDatabaseSettings
