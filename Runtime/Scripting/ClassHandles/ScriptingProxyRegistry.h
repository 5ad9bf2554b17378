#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

typedef void (*ScriptingProxyFunction)();

struct ScriptingProxyEntry
{
    const char* name;                 // "::Scripting::VorelEngine::ObjectProxy"; owned by the proxy
    ScriptingProxyFunction lookup;    // run at every domain set-up
    ScriptingProxyFunction cleanup;   // run at every domain tear-down
};

// The proxies of every engine module, in registration order. Created by static initialisation
// before any proxy registers; set-up and tear-down run on the main thread.
struct ScriptingProxyRegistry
{
    dynamic_array<ScriptingProxyEntry> entries { kMemScriptingNativeRuntime };
};

// Null before static initialisation has run and after its clean-up.
ScriptingProxyRegistry* GetScriptingProxyRegistry();
void RegisterScriptingProxy(ScriptingProxyRegistry* registry, const char* name, ScriptingProxyFunction lookup, ScriptingProxyFunction cleanup);
// Every look-up, then every clean-up, in registration order.
void RunScriptingProxyLookups();
void RunScriptingProxyCleanups();
