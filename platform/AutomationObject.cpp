/*
 * Keeps a process-wide table from lower-cased ProgID to factory, guarded by a mutex, so lookups
 * ignore case. Creation copies the factory out under the lock and calls it after the lock is
 * released, so a factory may itself register or create classes without blocking on the
 * non-recursive mutex.
 */
#include "AutomationObject.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex g_classesLock;

QHash<QString, AutomationFactory>& Classes()
{
    static QHash<QString, AutomationFactory> classes;
    return classes;
}

} // namespace

void RegisterAutomationClass(const QString& progId, AutomationFactory factory)
{
    QMutexLocker lock(&g_classesLock);
    // Registering the same ProgID again, in any case, replaces the earlier factory.
    Classes().insert(progId.toLower(), std::move(factory));
}

void UnregisterAutomationClass(const QString& progId)
{
    QMutexLocker lock(&g_classesLock);
    Classes().remove(progId.toLower());
}

std::unique_ptr<IDispatchObject> CreateAutomationObject(const QString& progId, QString* error)
{
    AutomationFactory factory;
    {
        QMutexLocker lock(&g_classesLock);
        factory = Classes().value(progId.toLower());
    }
    // value() yields an empty function for an unknown ProgID, and an empty registered factory ends
    // up here too.
    if (!factory) {
        if (error)
            *error = QStringLiteral("Invalid class string: %1").arg(progId);
        return nullptr;
    }
    return factory(error);
}
