/*
 * Entry points through which the host loads the N6 plug-in. The exported C functions make and
 * delete the extension object. That object reports fixed version and identifier texts and makes
 * each transmitter module with the host's order document and both databases.
 */
#include "N6Extension.h"

#include <new>

#include "N6App.h"
#include "N6Transmitter.h"

const char* CN6Extension::GetVersion(int)
{
    return kVersion;
}

const char* CN6Extension::GetInterfaceVersion(int)
{
    return kVersion;
}

const char* CN6Extension::GetIdentifier(int)
{
    return kIdentifier;
}

CTransmitterModule* CN6Extension::CreateModule(int)
{
    if (!orderDocument)
        return nullptr;
    auto* module = new (std::nothrow) CN6Transmitter;
    if (!module)
        return nullptr;
    module->SetOrderDocument(orderDocument);
    module->SetDeviceDatabase(deviceDatabase);
    module->SetSubstanceDatabase(substanceDatabase);
    return module;
}

void CN6Extension::DestroyModule(CTransmitterModule* module)
{
    // Only for modules from CreateModule, whose type the cast assumes.
    delete static_cast<CN6Transmitter*>(module);
}

extern "C" CProgramExtension* CreateExtension()
{
    N6LogUpdateMessage();
    return new (std::nothrow) CN6Extension;
}

extern "C" void DestroyExtension(CProgramExtension* extension)
{
    delete static_cast<CN6Extension*>(extension);
}
