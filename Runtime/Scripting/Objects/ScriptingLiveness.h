#pragma once

#include <cstdint>

#include "Runtime/Scripting/Objects/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

// A scan of the managed heap for live instances of one tracked class.
struct ScriptingLivenessState;

// Receives the live managed objects found, in chunks.
typedef void (*ScriptingLivenessCallback)(ScriptingObjectPtr* objects, int32_t count, void* userData);
// Called when the scan stops and restarts the managed world.
typedef void (*ScriptingLivenessWorldCallback)();

// Null when no managed runtime can be scanned; the other calls accept null and do nothing.
ScriptingLivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr trackedClass, int32_t capacity, ScriptingLivenessCallback callback,
    void* userData, ScriptingLivenessWorldCallback onWorldStopped = nullptr, ScriptingLivenessWorldCallback onWorldStarted = nullptr);
void ScriptingLivenessCalculationFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessCalculationEnd(ScriptingLivenessState* state);
