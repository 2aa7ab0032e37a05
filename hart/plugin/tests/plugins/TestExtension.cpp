// Plug-in libraries for the extension manager's tests; TEST_EXTENSION_IDENTIFIER names one.
// TEST_EXTENSION_NO_CREATE leaves out "CreateExtension", TEST_EXTENSION_NO_EXPORTS both
// exports, TEST_EXTENSION_RETURNS_NULL makes "CreateExtension" return null and
// TEST_EXTENSION_NULL_IDENTIFIER the identifier null. TEST_EXTENSION_CREATE_THROWS makes
// "CreateExtension" throw a standard exception, TEST_EXTENSION_IDENTIFIER_THROWS makes
// GetIdentifier throw something that is none. Each notes what the host does with it in
// TEST_EXTENSION_LOG.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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
#if defined(TEST_EXTENSION_IDENTIFIER_THROWS)
        throw 42;
#elif defined(TEST_EXTENSION_NULL_IDENTIFIER)
        return nullptr;
#else
        return TEST_EXTENSION_IDENTIFIER;
#endif
    }
    CTransmitterModule* CreateModule(int) override
    {
        return nullptr;
    }
    void DestroyModule(CTransmitterModule*) override
    {
    }
};

} // namespace

#if !defined(TEST_EXTENSION_NO_CREATE) && !defined(TEST_EXTENSION_NO_EXPORTS)
extern "C" CProgramExtension* CreateExtension()
{
    Note("create");
#if defined(TEST_EXTENSION_RETURNS_NULL)
    return nullptr;
#elif defined(TEST_EXTENSION_CREATE_THROWS)
    throw std::runtime_error("no licence for this extension");
#else
    return new CTestExtension;
#endif
}
#endif

#ifndef TEST_EXTENSION_NO_EXPORTS
extern "C" void DestroyExtension(CProgramExtension* extension)
{
    Note("destroy");
    delete static_cast<CTestExtension*>(extension);
}
#endif
