#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Asks the managed AttributeHelperEngine about a class's attributes. Holds no state; exceptions
// of the managed side are logged and give the neutral answer. Main thread only.
class ManagedAttributeManager
{
public:
    // The nearest class (itself included) marked as allowed once per game object, or null.
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) const;
    // A managed array of System.Type, as the managed side answers it; may be null.
    ScriptingArrayPtr GetRequiredComponents(ScriptingClassPtr klass) const;
    // The class's default execution order; 0 when the managed side threw.
    int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass) const;
};

// Null outside the engine's lifetime.
ManagedAttributeManager* GetManagedAttributeManager();

// The required component classes as a native list; null entries are kept.
void GetRequiredComponentClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output);
