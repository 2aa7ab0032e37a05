/*
 * Keeps the built-in string table and a pointer to the module table in use; lookups go to the
 * module while one is set, else to the built-in table. The pointer is not owned.
 */
#include "ResourceStrings.h"

namespace {
const CStringTable* g_currentModule = nullptr;
}

CStringTable& BuiltinStringTable()
{
    static CStringTable table;
    return table;
}

void SetCurrentResourceModule(const CStringTable* module)
{
    g_currentModule = module;
}

const CStringTable& CurrentResourceModule()
{
    return g_currentModule ? *g_currentModule : BuiltinStringTable();
}

QString LoadResString(unsigned id)
{
    const CStringTable& module = CurrentResourceModule();
    return module.Contains(id) ? module.Get(id) : QStringLiteral("?");
}
