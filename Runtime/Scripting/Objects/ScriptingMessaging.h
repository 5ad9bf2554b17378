#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class Object;

// SendMessage on a game object and the managed Destroy calls. Main thread only.
namespace Scripting
{
// Calls the named method on every script component of an active game object, in component
// order; true when at least one ran, or when a receiver destroyed the game object.
bool SendScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
bool SendScriptingMessage(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument);
// Destroys the object after delay seconds, always through the delayed-call manager. With no
// delay, behaviours that would still run this frame are disabled now: the object itself, or a
// game object's own behaviours and those of its direct children.
void DestroyObjectFromScripting(InstanceID id, float delay);
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
}
