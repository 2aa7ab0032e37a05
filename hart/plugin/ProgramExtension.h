#pragma once
// The object a plug-in library's "CreateExtension" returns. The host writes its three
// pointers right after creation, before any other call; the layout and the order of the
// virtual operations are shared with the plug-ins. No virtual destructor: the library's
// "DestroyExtension" deletes the object by its own type.

class COrderDocument;
class CDeviceDatabase;
class CSubstanceDb;
class CTransmitterModule;

class CProgramExtension
{
public:
    void SetOrderDocument(COrderDocument* document) { orderDocument = document; }
    void SetDeviceDatabase(CDeviceDatabase* database) { deviceDatabase = database; }
    void SetSubstanceDatabase(CSubstanceDb* database) { substanceDatabase = database; }

    // The int arguments are passed as 0 and have no meaning. Texts belong to the extension.
    virtual const char* GetVersion(int unused) = 0;
    virtual const char* GetInterfaceVersion(int unused) = 0;
    // "TRANSMITTER-", protocol, "-", model; one containing "DEBUG" is not used.
    virtual const char* GetIdentifier(int unused) = 0;
    virtual CTransmitterModule* CreateModule(int unused) = 0;
    virtual void DestroyModule(CTransmitterModule* module) = 0;

    COrderDocument* orderDocument = nullptr;
    CDeviceDatabase* deviceDatabase = nullptr;
    CSubstanceDb* substanceDatabase = nullptr;

protected:
    ~CProgramExtension() = default;
};

// The exports of a plug-in library.
using CreateExtensionFunction = CProgramExtension* (*)();
using DestroyExtensionFunction = void (*)(CProgramExtension*);
