/*
 * Implements the script calls of GameObject, Component and Behaviour: creation, component look-up,
 * tags, layers, activation and messages. The general look-ups differ just in the flags they give
 * FindInHierarchy, which packs them into one query for GameObjectBindings. The fast look-ups take
 * another path: they write their result into a slot in the caller's memory, and they clear that
 * slot before raising. Most other calls resolve self with GetNativeSelfOrThrow, so a null or
 * destroyed object raises before any work is done. Component calls first step to the owning game
 * object and then share the same helpers.
 */
#include "Runtime/Export/ComponentBindings.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/GameObjectBindings.h"
#include "Runtime/Scripting/Objects/ScriptingMessaging.h"
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The flags are plain bytes in a fixed order, recursive, single, includeInactive, so swapped
// arguments at a call site compile without complaint. A null list means the result is carried by
// the return value.
ScriptingObjectPtr FindInHierarchy(GameObject* gameObject, ScriptingObjectPtr type, ScriptingObjectPtr list, uint8_t recursive,
    uint8_t single, uint8_t includeInactive, int32_t direction, uint8_t arrayOfSearchType)
{
    // Zeroed first, so a field that is not assigned below does not hold garbage.
    ComponentSearchQuery query {};
    query.gameObject = gameObject;
    query.systemType = type;
    query.resultList = list;
    query.recursive = recursive;
    query.single = single;
    query.includeInactive = includeInactive;
    query.direction = direction;
    query.arrayOfSearchType = arrayOfSearchType;
    // Raises on failure instead of returning an error, so the callers pass the result straight on.
    return GameObjectBindings::FindComponentsOrThrow(query);
}

// The fast look-up's result slot is the word before resultEnd; only an aligned, non-zero address
// is written through.
ScriptingObjectPtr* FastPathSlotOrThrow(void* resultEnd)
{
    // Compared as an integer, so no pointer arithmetic is done on an address that may be refused.
    const uintptr_t address = reinterpret_cast<uintptr_t>(resultEnd);
    // With 8-byte pointers, address 8 is refused because its slot would begin at 0, and 12 because
    // it is not aligned. Address 16 passes and gives the slot at 8.
    if (address <= sizeof(ScriptingObjectPtr) || address % alignof(ScriptingObjectPtr) != 0)
        RaiseArgumentException("The component result address must be a non-zero, pointer-aligned address.");
    // The cast comes before the subtraction, so the step back is one whole pointer and not one
    // byte.
    return reinterpret_cast<ScriptingObjectPtr*>(resultEnd) - 1;
}

// Null into the slot before raising, so the caller never reads a stale result.
void FastPathOn(GameObject* gameObject, ScriptingObjectPtr type, void* resultEnd)
{
    // The address is checked before the game object, so a bad address raises an argument error
    // even when the object is null too.
    ScriptingObjectPtr* slot = FastPathSlotOrThrow(resultEnd);
    *slot = nullptr;
    // Raising must leave the function here, because the next step dereferences the game object.
    if (gameObject == nullptr)
        RaiseNullReferenceException();
    *slot = GameObjectBindings::GetComponentFastPath(*gameObject, type);
}

// Shared by GameObject and Component; a component without a game object arrives here as null and
// gets the message below.
ScriptingObjectPtr TransformOf(GameObject* gameObject)
{
    // The count is tested because index 0 is read next, which an object without components does
    // not have.
    if (gameObject == nullptr || gameObject->GetComponentCount() == 0)
        RaiseVorelException("The component is not attached to any game object!");
    // The transform is taken to be the first component, so code that orders components must keep
    // it at index 0.
    return GetOrCreateScriptingWrapper(&gameObject->GetComponentAtIndex(0));
}

// The script object already exists when this runs, so the new native object is connected to it and
// no second wrapper is made.
void GameObject_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The marshaller owns the converted text and must stay in scope while CString() is in use.
    ScriptingStringMarshaller marshalledName(name);
    GameObject* gameObject = CreateGameObjectForScript(marshalledName.CString());
    // If creation fails, self stays unconnected. If self is null, the game object has still been
    // created, but it is not tied to a wrapper here.
    if (gameObject != nullptr && self != nullptr)
        ConnectScriptingWrapperToObject(self, gameObject);
}

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // Not recursive, single result, inactive included: just this object is searched, and its being
    // inactive does not hide the component.
    return FindInHierarchy(GetNativeSelfOrThrow<GameObject>(self), type, nullptr, 0, 1, 1, kComponentSearchDown, 1);
}

void GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* resultEnd)
{
    // Uses the cached pointer without raising, so that FastPathOn can clear the result slot before
    // it raises for a null object.
    FastPathOn(static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(self)), type, resultEnd);
}

ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type, int32_t includeInactive)
{
    // Recursive and downward with a single result; the script decides whether inactive objects
    // count.
    return FindInHierarchy(GetNativeSelfOrThrow<GameObject>(self), type, nullptr, 1, 1, ScriptingBool(includeInactive), kComponentSearchDown, 1);
}

ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // Upward, with includeInactive fixed at 0, so this call offers the script no way to ask for
    // inactive parents.
    return FindInHierarchy(GetNativeSelfOrThrow<GameObject>(self), type, nullptr, 1, 1, 0, kComponentSearchUp, 1);
}

// The general form behind the calls that want several components: single is 0, and the script
// chooses the other flags.
ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, int32_t useSearchTypeAsArrayReturnType,
    int32_t recursive, int32_t includeInactive, int32_t reverse, ScriptingObjectPtr resultList)
{
    // ScriptingBool turns the script's integers into flags. Reverse picks the direction, so a
    // recursive search with reverse set goes up through the parents instead of down through the
    // children.
    return FindInHierarchy(GetNativeSelfOrThrow<GameObject>(self), type, resultList, ScriptingBool(recursive), 0,
        ScriptingBool(includeInactive), ScriptingBool(reverse) ? kComponentSearchUp : kComponentSearchDown,
        ScriptingBool(useSearchTypeAsArrayReturnType));
}

ScriptingObjectPtr GameObject_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // Returns the script object for the added component, so no wrapper is created here.
    return MonoAddComponentWithType(*GetNativeSelfOrThrow<GameObject>(self), type);
}

ScriptingObjectPtr GameObject_GetTransform(ScriptingObjectPtr self) { return TransformOf(GetNativeSelfOrThrow<GameObject>(self)); }
int32_t GameObject_GetLayer(ScriptingObjectPtr self) { return static_cast<int32_t>(GetNativeSelfOrThrow<GameObject>(self)->GetLayer()); }
// The signed layer is cast without a range test: -1 reaches SetLayer as 4294967295.
void GameObject_SetLayer(ScriptingObjectPtr self, int32_t layer) { GetNativeSelfOrThrow<GameObject>(self)->SetLayer(static_cast<uint32_t>(layer)); }
void GameObject_SetActive(ScriptingObjectPtr self, int32_t value) { GetNativeSelfOrThrow<GameObject>(self)->SetActive(ScriptingBool(value)); }
// The object's own flag, which can be true while an inactive parent keeps the object inactive; the
// next getter gives the combined state.
bool GameObject_GetActiveSelf(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<GameObject>(self)->IsSelfActive(); }
bool GameObject_GetActiveInHierarchy(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<GameObject>(self)->IsActive(); }

ScriptingStringPtr GameObject_GetTag(ScriptingObjectPtr self)
{
    // Resolved before the tag manager is asked, so a dead object raises its own error and not the
    // one about tags.
    GameObject* gameObject = GetNativeSelfOrThrow<GameObject>(self);
    TagManager* tags = GetTagManagerPtr();
    // A named local, so the reference below still has a living string to refer to when there is no
    // tag manager.
    const core::string empty(kMemString);
    const core::string& name = tags != nullptr ? tags->TagToString(gameObject->GetTag()) : empty;
    // Covers two cases with one message: no tag manager, and a tag number without a name.
    if (name.empty())
        RaiseVorelException("GameObject has undefined tag!");
    return CreateScriptingStringWithLength(name.c_str(), static_cast<uint32_t>(name.size()));
}

void GameObject_SetTag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GameObject* gameObject = GetNativeSelfOrThrow<GameObject>(self);
    ScriptingStringMarshaller name(value);
    // Takes the game object as well, as context for the error about an unknown name.
    const int32_t tag = StringToTagWithErrors(name.EngineString(), gameObject);
    // -1 means that the name is not a known tag. The object then keeps its old tag; casting -1
    // would store 65535 instead.
    if (tag != -1)
        gameObject->SetTag(static_cast<uint16_t>(tag));
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
{
    (void)options;
    // The object is resolved before the name is converted, so a dead target raises and no message
    // is sent.
    GameObject* gameObject = GetNativeSelfOrThrow<GameObject>(self);
    ScriptingStringMarshaller name(methodName);
    Scripting::SendScriptingMessage(*gameObject, name.EngineString(), value);
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    ScriptingStringMarshaller path(name);
    // Without this test a null name would go into the path search; the script gets null instead,
    // as for an object that is not found.
    if (path.CString() == nullptr)
        return nullptr;
    // The search yields a Transform, so the game object is taken from it before wrapping.
    Transform* found = FindGameObjectByPath(path.CString());
    return found != nullptr ? GetOrCreateScriptingWrapper(found->GetGameObjectPtr()) : nullptr;
}

// Goes through the owner, so any component, not just the transform itself, gives the transform of
// its game object.
ScriptingObjectPtr Component_GetTransform(ScriptingObjectPtr self) { return TransformOf(GetNativeSelfOrThrow<Component>(self)->GetGameObjectPtr()); }
ScriptingObjectPtr Component_GetGameObject(ScriptingObjectPtr self) { return GetOrCreateScriptingWrapper(GetNativeSelfOrThrow<Component>(self)->GetGameObjectPtr()); }

void Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* resultEnd)
{
    // As in the GameObject version, a null component must not raise yet, because the slot has to
    // be cleared first.
    Component* component = static_cast<Component*>(GetCachedPtrFromScriptingWrapper(self));
    // A null component and a component without a game object both end as null here and raise the
    // same null reference error.
    FastPathOn(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, resultEnd);
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr resultList)
{
    // Searches just the owning object, inactive included, for all matches. The results go into the
    // script's list, so the returned object is dropped.
    FindInHierarchy(GetNativeSelfOrThrow<Component>(self)->GetGameObjectPtr(), type, resultList, 0, 0, 1, kComponentSearchDown, 0);
}

// The component's own switch, which says nothing about whether its game object is active.
bool Behaviour_GetEnabled(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Behaviour>(self)->GetEnabled(); }
void Behaviour_SetEnabled(ScriptingObjectPtr self, int32_t value) { GetNativeSelfOrThrow<Behaviour>(self)->SetEnabled(ScriptingBool(value)); }
// Answered from whether the behaviour is added to its manager, not by combining the enabled switch
// with the object's active state here.
bool Behaviour_GetIsActiveAndEnabled(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Behaviour>(self)->IsAddedToManager(); }
}

// Connects the managed names to the functions above. Some names differ from the C++ ones, such as
// Internal_CreateGameObject, so search by the string when tracing a call from a script.
void RegisterComponentBindings()
{
    RegisterInternalCall("VorelEngine.GameObject::Internal_CreateGameObject", reinterpret_cast<const void*>(&GameObject_CreateGameObject));
    RegisterInternalCall("VorelEngine.GameObject::GetComponent", reinterpret_cast<const void*>(&GameObject_GetComponent));
    RegisterInternalCall("VorelEngine.GameObject::GetComponentFastPath", reinterpret_cast<const void*>(&GameObject_GetComponentFastPath));
    RegisterInternalCall("VorelEngine.GameObject::GetComponentInChildren", reinterpret_cast<const void*>(&GameObject_GetComponentInChildren));
    RegisterInternalCall("VorelEngine.GameObject::GetComponentInParent", reinterpret_cast<const void*>(&GameObject_GetComponentInParent));
    RegisterInternalCall("VorelEngine.GameObject::GetComponentsInternal", reinterpret_cast<const void*>(&GameObject_GetComponentsInternal));
    RegisterInternalCall("VorelEngine.GameObject::Internal_AddComponentWithType", reinterpret_cast<const void*>(&GameObject_AddComponentWithType));
    RegisterInternalCall("VorelEngine.GameObject::get_transform", reinterpret_cast<const void*>(&GameObject_GetTransform));
    RegisterInternalCall("VorelEngine.GameObject::get_layer", reinterpret_cast<const void*>(&GameObject_GetLayer));
    RegisterInternalCall("VorelEngine.GameObject::set_layer", reinterpret_cast<const void*>(&GameObject_SetLayer));
    RegisterInternalCall("VorelEngine.GameObject::SetActive", reinterpret_cast<const void*>(&GameObject_SetActive));
    RegisterInternalCall("VorelEngine.GameObject::get_activeSelf", reinterpret_cast<const void*>(&GameObject_GetActiveSelf));
    RegisterInternalCall("VorelEngine.GameObject::get_activeInHierarchy", reinterpret_cast<const void*>(&GameObject_GetActiveInHierarchy));
    RegisterInternalCall("VorelEngine.GameObject::get_tag", reinterpret_cast<const void*>(&GameObject_GetTag));
    RegisterInternalCall("VorelEngine.GameObject::set_tag", reinterpret_cast<const void*>(&GameObject_SetTag));
    RegisterInternalCall("VorelEngine.GameObject::SendMessage", reinterpret_cast<const void*>(&GameObject_SendMessage));
    RegisterInternalCall("VorelEngine.GameObject::Find", reinterpret_cast<const void*>(&GameObject_Find));
    RegisterInternalCall("VorelEngine.Component::get_transform", reinterpret_cast<const void*>(&Component_GetTransform));
    RegisterInternalCall("VorelEngine.Component::get_gameObject", reinterpret_cast<const void*>(&Component_GetGameObject));
    // GameObject and Component each have their own fast look-up, because self is cast to a
    // different native type in each; swapping the two would compile and misread the object.
    RegisterInternalCall("VorelEngine.Component::GetComponentFastPath", reinterpret_cast<const void*>(&Component_GetComponentFastPath));
    RegisterInternalCall("VorelEngine.Component::GetComponentsForListInternal", reinterpret_cast<const void*>(&Component_GetComponentsForListInternal));
    RegisterInternalCall("VorelEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_GetEnabled));
    RegisterInternalCall("VorelEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_SetEnabled));
    RegisterInternalCall("VorelEngine.Behaviour::get_isActiveAndEnabled", reinterpret_cast<const void*>(&Behaviour_GetIsActiveAndEnabled));
}
