/*
 * Points this process and the programs it starts at a test registry.
 */
#include "TestRegistry.h"

#include "Registry.h"

void UseTestRegistry(const QString& folder)
{
    qputenv("OSR_REGISTRY_ROOT", folder.toLocal8Bit());
    CRegistry::MoveMachineStore(folder + "/machine");
}
