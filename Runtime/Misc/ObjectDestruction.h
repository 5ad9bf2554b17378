#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class GameObject;
class Object;

enum DestroyObjectFlags : uint32_t
{
    kDestroyObjectDefault = 0,
    kDontCheckDependencies = 2,  // skips the component removal check
};

// Destroys an object now, with every guard of the object model; refusals are logged and leave
// the object unchanged. A game object takes its components and children with it.
void DestroyObjectImmediate(Object* object, uint32_t flags = kDestroyObjectDefault);
// False, with a logged error, while the object's hide flags forbid destroying it.
bool CheckDestroyAllowedNow(Object* object);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// "Name (VorelEngine.Class)", or "null".
core::string ObjectToString(Object* object);
// Names from the root down to the object's game object, joined by '/'.
core::string GetHierarchyPath(Object* object);
core::string GetHierarchyPathForMessage(Object* object);
