#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// Script methods found by (class, name), misses included, so that name look-ups on hot paths
// (SendMessage, animation events) search the class only once. The cache empties when the
// scripting domain is about to unload, since its class and method handles die with it. Main
// thread only.

// The method of the class or its bases, instance methods only, any parameter count; null when
// there is none (and that answer is remembered too).
ScriptingMethodPtr FindCachedScriptMethod(ScriptingClassPtr klass, const char* name);
// Entries held, misses included.
uint32_t GetCachedScriptMethodCount();
void ClearCachedScriptMethods();
