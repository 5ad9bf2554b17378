#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;

enum ComponentSearchDirection : int32_t
{
    kComponentSearchDown = 0,  // the game object, then its children depth-first
    kComponentSearchUp = 1,    // the game object, then its parents up to the root
};

// One script-side component query, filled by the bindings from the managed arguments.
struct ComponentSearchQuery
{
    GameObject* gameObject;
    ScriptingObjectPtr systemType;  // the managed System.Type searched for; may be null
    ScriptingObjectPtr resultList;  // a managed List`1 to fill, or null for an answer array
    uint8_t recursive;
    uint8_t single;                 // the first match only
    uint8_t includeInactive;
    int32_t direction;              // ComponentSearchDirection; others find nothing
    uint8_t arrayOfSearchType;      // answer elements typed as the searched class, else Component
    uint8_t reserved[2];
};

// The engine side of the managed component queries (GetComponent, GetComponentInChildren,
// GetComponentInParent, GetComponents and their list forms). Main thread only.
namespace GameObjectBindings
{
// Single: the first match's wrapper or null. Otherwise a new array of the matches, or null after
// filling the query's result list. A null type puts an ArgumentException in *exception.
ScriptingObjectPtr FindComponents(const ComponentSearchQuery& query, ScriptingExceptionPtr* exception);
// FindComponents, raising its exception into managed code.
ScriptingObjectPtr FindComponentsOrThrow(const ComponentSearchQuery& query);
// GetComponent on the game object alone, inactive or not.
ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemType);
}
