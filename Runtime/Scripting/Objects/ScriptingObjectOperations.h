#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class CullingGroup;
class GameObject;
class Gradient;
class MonoScript;
class Object;

// Native bodies of the internal calls that create or release engine objects for managed code.
// Main thread only, except the two finalizer entries marked below.

// A new active game object with a Transform, named "New Game Object" when name is null.
GameObject* CreateGameObjectForScript(const char* name);
// Adds a component of the managed type: a script class (its script asset made when missing) or
// a native engine class by exact name. The new component's wrapper, or null after a logged
// refusal.
ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType);
// The script asset to bind when managed code creates a scriptable object of the class; null when
// there is none or the class cannot be instantiated (logged, except for a class without script).
MonoScript* GetScriptForScriptableObjectClass(ScriptingClassPtr klass);
// Both reset operations, then AwakeFromLoad when asked.
void ResetAndAwakeObject(Object& object, bool awake);
// The managed AttributeHelperEngine's answer: an array of System.Type, or null.
ScriptingArrayPtr GetRequiredComponentsOfClass(ScriptingClassPtr klass);

namespace CullingGroup_Bindings
{
// Destroys and frees the group; null is allowed.
void Dispose(CullingGroup* group);
// The managed finalizer's entry, on the finalizer thread: logs that the group was not disposed and
// hands the dispose to the main thread, since the culling system uses the group there.
void FinalizerFailure(CullingGroup* group);
}
// "VorelEngine.CullingGroup::DisposeInternal" and "::FinalizerFailure" over the two above.
void RegisterCullingGroupBindings();

namespace Gradient_Bindings
{
Gradient* Init();
void Cleanup(Gradient* gradient);
}

namespace AsyncOperation_Bindings
{
// The managed finalizer's entry, on any thread: lets go of the wrapper and drops the wrapper's
// reference; null is allowed.
void InternalDestroy(AsyncOperation* operation);
}

namespace Application_Bindings
{
const char* GetVorelVersion();
}
