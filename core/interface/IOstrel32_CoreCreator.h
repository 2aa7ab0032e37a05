#pragma once
// How a client program comes by its core object. The programs take this interface, so that
// tests hand in the fake core's creator (CFakeCoreCreator) where the programs use the bus
// (CCoreClientCreator). Registration is separate from creation: a program that registered
// the core after a failed creation unregisters it when it lets go of the core, even when the
// second creation failed too.

#include <QString>
#include <memory>

#include "IOstrel32_CoreBase.h"

class IOstrel32_CoreCreator
{
public:
    virtual ~IOstrel32_CoreCreator() = default;

    // One attempt to create a core object; nullptr when none could be created
    // (LastError() then says why). Destroying the object releases it.
    virtual std::unique_ptr<IOstrel32_CoreBase> Create() = 0;
    // Runs the core program of programFolder with "-RegServer" and waits for it at most
    // 30 s; false when it could not be started or did not end in time. Only the next
    // creation tells whether it worked.
    virtual bool RegisterCore(const QString& programFolder) = 0;
    // The same with "-UnregServer".
    virtual bool UnregisterCore(const QString& programFolder) = 0;
    virtual QString LastError() const = 0;
    // The reason a running core gave for refusing the last creation (too many objects, no
    // thread); empty when no core refused it. Registering the core again cannot help then.
    virtual QString RefusalReason() const { return {}; }
    // Lets the core program start in the background while the caller does other work, so
    // that the next Create() finds it ready; nothing is awaited, and whether it worked shows
    // only at Create(). Creators without a program to start do nothing.
    virtual void StartEarly() {}
    // Whether the way to the core is there at all (the bus a creator uses); false leaves the
    // reason in LastError(). Creators without such a way always have it.
    virtual bool IsTransportReady() { return true; }
};
