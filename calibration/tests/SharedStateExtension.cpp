// A plug-in library that links the common files as a transmitter plug-in does. Asked for its
// identifier, it writes to SHARED_STATE_LOG whether the order document, the device database
// and the user units it reaches through its own link are the host's: the host marked its
// document and units before loading it.

#include <cstdio>

#include "DeviceDatabase.h"
#include "FixedText.h"
#include "OrderDocument.h"
#include "ProgramExtension.h"
#include "UserUnits.h"

namespace {

void Note(const char* what, bool shared)
{
    if (FILE* log = std::fopen(SHARED_STATE_LOG, "a")) {
        std::fprintf(log, "%s %s\n", what, shared ? "shared" : "apart");
        std::fclose(log);
    }
}

class CSharedStateExtension final : public CProgramExtension
{
public:
    const char* GetVersion(int) override { return "1.0.0.0"; }
    const char* GetInterfaceVersion(int) override { return "1"; }
    const char* GetIdentifier(int) override
    {
        Note("order-document", orderDocument == &g_orderDocument &&
                                   GetFixedText(g_orderDocument.Header.ComissionNo) == QStringLiteral("SHARED-STATE"));
        Note("device-database", deviceDatabase == &g_osrDb);
        Note("user-units", g_userUnits.FindUnit("* shared", QuantityKind::MassFlow, 2.5, 0.0, 0) >= 0);
        return "TRANSMITTER-HART-SHARED";
    }
    CTransmitterModule* CreateModule(int) override { return nullptr; }
    void DestroyModule(CTransmitterModule*) override {}
};

} // namespace

extern "C" CProgramExtension* CreateExtension()
{
    return new CSharedStateExtension;
}

extern "C" void DestroyExtension(CProgramExtension* extension)
{
    delete static_cast<CSharedStateExtension*>(extension);
}
