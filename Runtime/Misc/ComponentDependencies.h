#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/Objects/ScriptingComponentQueries.h"

class Component;
class GameObject;
class MonoScript;
class Object;
class Transform;
struct ComponentDependency;
struct TypeRecord;

// Sorted by record address; binary-searched.
typedef dynamic_array<const TypeRecord*> ComponentClassSet;

// The requirement pairs of the core classes.
const ComponentDependency* GetCoreComponentDependencies(uint32_t& count);

// Dependency tables, built on first use from the core list and every registered module's list.
const ComponentClassSet& GetRequiredComponentClasses(const TypeRecord* type);
const ComponentClassSet& GetConflictingComponentClasses(const TypeRecord* type);
bool IsComponentClassAllowedMultipleTimes(const TypeRecord* type);

// Adds a component of type (with script class for script behaviours), creating what it requires
// first. Refusals write their text to error (when given) and create nothing. Returns the
// component of the requested class, or null.
Component* AddComponentByType(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error);
// A native class name, optionally prefixed "VorelEngine.", or a script class name.
Component* AddComponentByClassName(GameObject& gameObject, const char* className, core::string* error);
// Adds each name of a null-terminated list; failures are logged.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...);
// A new active game object with the named components (null-terminated list).
GameObject* CreateGameObject(const char* name, const char* firstComponent, ...);
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags, const char* firstComponent, ...);
// Creates and appends without any check or message.
Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type);

// False, with the reason in error, when the component may not be removed from its game object.
bool CanRemoveComponent(Component& component, core::string* error);

// For MonoBehaviour: the first script behaviour with a live instance whose class is the
// script's class or derived from it.
Component* GetComponentForMessage(GameObject& gameObject, const TypeRecord* type, MonoScript* script);
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type, dynamic_array<Component*>& output);
Component* FindComponentInParents(GameObject& gameObject, const TypeRecord* type);
Transform* GetTransformOf(Object* object);
