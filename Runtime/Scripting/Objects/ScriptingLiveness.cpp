/*
 * Hands each step of a managed heap scan to the Orvane runtime, casting between the engine's
 * pointer types and the runtime's. Begin yields the state that the other calls take, so statics
 * and roots are scanned between Begin and End.
 */
#include "Runtime/Scripting/Objects/ScriptingLiveness.h"

#include "Platform/ManagedRuntime/OrvaneApi.h"

// Forwards to the runtime's scan; the state is the runtime's own.

ScriptingLivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr trackedClass, int32_t capacity, ScriptingLivenessCallback callback,
    void* userData, ScriptingLivenessWorldCallback onWorldStopped, ScriptingLivenessWorldCallback onWorldStarted)
{
    // The callback cast needs both function types to agree on their parameters: an object pointer
    // array, an int32_t count and the user data.
    return static_cast<ScriptingLivenessState*>(orvane_liveness_calculation_begin(reinterpret_cast<OrvaneClass*>(trackedClass), capacity,
        reinterpret_cast<OrvaneLivenessObjectsCallback>(callback), userData, onWorldStopped, onWorldStarted));
}

void ScriptingLivenessCalculationFromStatics(ScriptingLivenessState* state)
{
    orvane_liveness_calculation_from_statics(state);
}

void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    orvane_liveness_calculation_from_root(reinterpret_cast<OrvaneObject*>(root), state);
}

void ScriptingLivenessCalculationEnd(ScriptingLivenessState* state)
{
    orvane_liveness_calculation_end(state);
}
