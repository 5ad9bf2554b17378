#include "Runtime/Scripting/ScriptingLiveness.h"

// No managed heap is scanned yet: a scan finds nothing.

ScriptingLivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr, int32_t, ScriptingLivenessCallback, void*)
{
    return nullptr;
}

void ScriptingLivenessCalculationFromStatics(ScriptingLivenessState*)
{
}

void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr, ScriptingLivenessState*)
{
}

void ScriptingLivenessCalculationEnd(ScriptingLivenessState*)
{
}
