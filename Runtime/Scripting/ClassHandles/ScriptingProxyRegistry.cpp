/*
 * Holds the one list of scripting proxies and runs their callbacks. Static initialisation creates
 * the list, proxies then append themselves through RegisterScriptingProxy, and each domain set-up
 * or tear-down walks it from the front.
 */
#include "Runtime/Scripting/ClassHandles/ScriptingProxyRegistry.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
ScriptingProxyRegistry* s_Registry = nullptr;

void CreateRegistry(void*)
{
    s_Registry = NewObjectWithLabel<ScriptingProxyRegistry>(kMemScriptingNativeRuntime);
    // Room for 128 entries up front; up to that number the list does not have to grow while
    // proxies register.
    s_Registry->entries.reserve(128);
}

void DestroyRegistry(void*)
{
    DeleteObjectWithLabel(s_Registry, kMemScriptingNativeRuntime);
    // Cleared so that the getter answers null and both run functions do nothing after clean-up.
    s_Registry = nullptr;
}

// Before every proxy, whose registration nodes have order 0.
StaticInitRegistration s_RegistryNode(&CreateRegistry, &DestroyRegistry, -1);
}

ScriptingProxyRegistry* GetScriptingProxyRegistry()
{
    return s_Registry;
}

void RegisterScriptingProxy(ScriptingProxyRegistry* registry, const char* name, ScriptingProxyFunction lookup, ScriptingProxyFunction cleanup)
{
    // Without a registry the proxy is logged and dropped, so neither its look-up nor its clean-up
    // will run.
    if (registry == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Scripting proxy %s registered before its registry exists", name);
        return;
    }
    registry->entries.push_back({ name, lookup, cleanup });
}

void RunScriptingProxyLookups()
{
    if (s_Registry == nullptr)
        return;
    for (const ScriptingProxyEntry& entry : s_Registry->entries)
        entry.lookup();
}

void RunScriptingProxyCleanups()
{
    if (s_Registry == nullptr)
        return;
    for (const ScriptingProxyEntry& entry : s_Registry->entries)
        entry.cleanup();
}
