#pragma once
// The plug-in's extension object: its version and identifier, and the N6 modules it makes.

#include "ProgramExtension.h"

class CN6Extension final : public CProgramExtension
{
public:
    static constexpr const char* kVersion = "0.1.0.0";
    static constexpr const char* kIdentifier = "TRANSMITTER-HART-N6";

    const char* GetVersion(int unused) override;
    const char* GetInterfaceVersion(int unused) override;
    const char* GetIdentifier(int unused) override;
    // Null without the host's order document, from which a module takes the access level.
    CTransmitterModule* CreateModule(int unused) override;
    void DestroyModule(CTransmitterModule* module) override;
};

extern "C" CProgramExtension* CreateExtension();
extern "C" void DestroyExtension(CProgramExtension* extension);
