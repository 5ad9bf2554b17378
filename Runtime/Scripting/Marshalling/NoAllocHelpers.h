#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Lets list contents reach the engine without a copy.
namespace NoAllocHelpers
{
// The backing array of a managed generic list (its first field); null for a null list. The array
// may be longer than the list's count.
ScriptingArrayPtr ExtractArrayFromList(ScriptingObjectPtr list);
}

// Registers "VorelEngine.NoAllocHelpers::ExtractArrayFromList".
void RegisterNoAllocHelpersBindings();
