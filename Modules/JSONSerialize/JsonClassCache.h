#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct MonoScriptCache;

// The script caches whose command lists the JSON utility runs, one per managed class it has seen,
// so that a call runs the class's cached kind-9 and kind-8 lists instead of building a list each
// time. Held here, apart from the table of live script caches, so that any class qualifies and any
// thread may ask. Emptied whenever the managed classes may have changed: when the scripting domain
// is about to unload and each time the assemblies have loaded.

// Null for a null class, or when the table could not grow (the caller then builds a list itself).
MonoScriptCache* GetJsonClassCache(ScriptingClassPtr klass);
// Caches held.
uint32_t GetJsonClassCacheCount();
void ClearJsonClassCaches();
