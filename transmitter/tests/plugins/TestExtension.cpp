// Plug-in libraries for the extension manager's tests; TEST_EXTENSION_IDENTIFIER names one.
// TEST_EXTENSION_NO_CREATE leaves out "CreateExtension", TEST_EXTENSION_RETURNS_NULL makes
// it return null. Each notes what the host does with it in TEST_EXTENSION_LOG.

#include <cstdio>
#include <cstdlib>

#include "ProgramExtension.h"

namespace {

void Note(const char* event)
{
    // A test may give each run a log of its own.
    const char* path = std::getenv("OSR_TEST_EXTENSION_LOG");
    if (FILE* log = std::fopen(path && *path ? path : TEST_EXTENSION_LOG, "a")) {
        std::fprintf(log, "%s %s\n", TEST_EXTENSION_IDENTIFIER, event);
        std::fclose(log);
    }
}

class CTestExtension final : public CProgramExtension
{
public:
    const char* GetVersion(int) override { return "1.0.0.0"; }
    const char* GetInterfaceVersion(int) override { return "1"; }
    const char* GetIdentifier(int) override
    {
        Note(orderDocument && deviceDatabase && substanceDatabase ? "identifier-with-pointers" : "identifier");
        return TEST_EXTENSION_IDENTIFIER;
    }
    CTransmitterModule* CreateModule(int) override { return nullptr; }
    void DestroyModule(CTransmitterModule*) override {}
};

} // namespace

#ifndef TEST_EXTENSION_NO_CREATE
extern "C" CProgramExtension* CreateExtension()
{
    Note("create");
#ifdef TEST_EXTENSION_RETURNS_NULL
    return nullptr;
#else
    return new CTestExtension;
#endif
}
#endif

extern "C" void DestroyExtension(CProgramExtension* extension)
{
    Note("destroy");
    delete static_cast<CTestExtension*>(extension);
}
