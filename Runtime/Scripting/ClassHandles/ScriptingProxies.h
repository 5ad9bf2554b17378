#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

enum : uint32_t
{
    kScriptingProxyCount = 308,
    kScriptingProxyNameCapacity = 160,
};

// One managed class of a module assembly kept alive for the life of a domain: its look-up finds
// the class, quietly, and pins an empty array of it; its clean-up forgets both. Engine code reads
// classes through the class tables, not through proxies.
struct ScriptingProxy
{
    const char* nameSpace;
    const char* className;
    ScriptingClassPtr klass;        // null before set-up, after tear-down and when the class is missing
    ScriptingGCHandle keepAlive;    // handle -1 whenever klass is null
    char name[kScriptingProxyNameCapacity];  // "::Scripting::VorelEngine::ObjectProxy", set when registered
};

// The Object proxy's record of the managed object class's native-pointer field.
struct ScriptingCachedFieldRecord
{
    int32_t offset;             // from the start of the managed object, header counted; -1 while unresolved
    const char* name;           // "CachedPtr"
    ScriptingFieldPtr field;    // null while unresolved
};

// The proxies in registration order: unit by unit, each unit's proxies in its own order.
const ScriptingProxy& GetScriptingProxy(uint32_t index);
// The module assembly of the proxy's unit; readable before static initialisation has run.
const char* GetScriptingProxyAssemblyFile(uint32_t index);
const ScriptingCachedFieldRecord& GetObjectProxyCachedField();
