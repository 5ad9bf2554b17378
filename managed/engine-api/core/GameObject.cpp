/*
 * Forwards the managed GameObject members to engine functions looked up by managed signature, each
 * through a function pointer of its own. The constructors are the exception to plain forwarding:
 * they run on a managed object that already exists and ask the engine to create the native side
 * for it, and one of them then adds components. Small free functions wrap the overloaded members
 * so that the registration at the end can take their addresses. Null arguments are passed on to
 * the engine unless a method checks them itself.
 */
#include "managed/engine-api/EngineObjects.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Component;
using VorelEngine::GameObject;

// All start null and are passed to OrvaneInternalCall together with the signature string. The
// parameter list written here has to fit the engine function behind that string, since a mismatch
// would compile. Booleans are widened to int32_t as arguments but returned as bool.
void (*s_CreateGameObject)(GameObject*, OrvaneString*) = nullptr;
Component* (*s_GetComponent)(GameObject*, System::Type*) = nullptr;
void (*s_GetComponentFastPath)(GameObject*, System::Type*, void*) = nullptr;
Component* (*s_GetComponentInChildren)(GameObject*, System::Type*, int32_t) = nullptr;
Component* (*s_GetComponentInParent)(GameObject*, System::Type*) = nullptr;
OrvaneArray* (*s_GetComponentsInternal)(GameObject*, System::Type*, int32_t, int32_t, int32_t, int32_t, OrvaneObject*) = nullptr;
Component* (*s_AddComponentWithType)(GameObject*, System::Type*) = nullptr;
VorelEngine::Transform* (*s_GetTransform)(GameObject*) = nullptr;
int32_t (*s_GetLayer)(GameObject*) = nullptr;
void (*s_SetLayer)(GameObject*, int32_t) = nullptr;
void (*s_SetActive)(GameObject*, int32_t) = nullptr;
bool (*s_GetActiveSelf)(GameObject*) = nullptr;
bool (*s_GetActiveInHierarchy)(GameObject*) = nullptr;
OrvaneString* (*s_GetTag)(GameObject*) = nullptr;
void (*s_SetTag)(GameObject*, OrvaneString*) = nullptr;
void (*s_SendMessage)(GameObject*, OrvaneString*, OrvaneObject*, int32_t) = nullptr;
GameObject* (*s_Find)(OrvaneString*) = nullptr;
}

namespace VorelEngine
{
// With no name given, null goes to the engine in place of a string.
void GameObject::ctor() { Internal_CreateGameObject(this, nullptr); }
void GameObject::ctor(OrvaneString* name) { Internal_CreateGameObject(this, name); }

// Creates the object first and only then looks at the list, so a null list raises the exception
// after the engine has already been asked to create the object. An empty list adds nothing and is
// no error.
void GameObject::ctor(OrvaneString* name, OrvaneArrayOf<System::Type*>* components)
{
    Internal_CreateGameObject(this, name);
    if (components == nullptr)
        OrvaneRaiseNullReference();
    // Components are added in array order, and the returned components are dropped. A null element
    // is not filtered out here but handed on as it is.
    for (int64_t index = 0; index < components->length; ++index)
        Internal_AddComponentWithType(components->Elements()[index]);
}

// Static, so the object being constructed is passed as an ordinary first argument, in line with
// the signature string.
void GameObject::Internal_CreateGameObject(GameObject* self, OrvaneString* name)
{
    OrvaneInternalCall(s_CreateGameObject, "VorelEngine.GameObject::Internal_CreateGameObject(VorelEngine.GameObject,System.String)")(self, name);
}

Component* GameObject::GetComponent(System::Type* type)
{
    return OrvaneInternalCall(s_GetComponent, "VorelEngine.GameObject::GetComponent(System.Type)")(this, type);
}

// Has no return value: an answer can only arrive through the raw address, which therefore has to
// stay valid during the call.
void GameObject::GetComponentFastPath(System::Type* type, void* resultEnd)
{
    OrvaneInternalCall(s_GetComponentFastPath, "VorelEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)")(this, type, resultEnd);
}

Component* GameObject::GetComponentInChildren(System::Type* type, bool includeInactive)
{
    return OrvaneInternalCall(s_GetComponentInChildren, "VorelEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)")(
        this, type, includeInactive ? 1 : 0);
}

Component* GameObject::GetComponentInParent(System::Type* type)
{
    return OrvaneInternalCall(s_GetComponentInParent, "VorelEngine.GameObject::GetComponentInParent(System.Type)")(this, type);
}

// The four flags become four neighbouring int32_t arguments, so swapping two of them would still
// compile. Their order must stay as in the signature: array type, recursive, inactive, reverse.
// The list is passed as a plain object beside them, and the engine's array is returned unchanged.
OrvaneArray* GameObject::GetComponentsInternal(System::Type* type, bool useSearchTypeAsArrayReturnType, bool recursive,
    bool includeInactive, bool reverse, OrvaneObject* resultList)
{
    return OrvaneInternalCall(s_GetComponentsInternal,
        "VorelEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)")(
        this, type, useSearchTypeAsArrayReturnType ? 1 : 0, recursive ? 1 : 0, includeInactive ? 1 : 0, reverse ? 1 : 0, resultList);
}

Component* GameObject::Internal_AddComponentWithType(System::Type* componentType)
{
    return OrvaneInternalCall(s_AddComponentWithType, "VorelEngine.GameObject::Internal_AddComponentWithType(System.Type)")(this, componentType);
}

Transform* GameObject::get_transform() { return OrvaneInternalCall(s_GetTransform, "VorelEngine.GameObject::get_transform()")(this); }
int32_t GameObject::get_layer() { return OrvaneInternalCall(s_GetLayer, "VorelEngine.GameObject::get_layer()")(this); }
void GameObject::set_layer(int32_t value) { OrvaneInternalCall(s_SetLayer, "VorelEngine.GameObject::set_layer(System.Int32)")(this, value); }
void GameObject::SetActive(bool value) { OrvaneInternalCall(s_SetActive, "VorelEngine.GameObject::SetActive(System.Boolean)")(this, value ? 1 : 0); }
bool GameObject::get_activeSelf() { return OrvaneInternalCall(s_GetActiveSelf, "VorelEngine.GameObject::get_activeSelf()")(this); }

bool GameObject::get_activeInHierarchy()
{
    return OrvaneInternalCall(s_GetActiveInHierarchy, "VorelEngine.GameObject::get_activeInHierarchy()")(this);
}

OrvaneString* GameObject::get_tag() { return OrvaneInternalCall(s_GetTag, "VorelEngine.GameObject::get_tag()")(this); }
void GameObject::set_tag(OrvaneString* value) { OrvaneInternalCall(s_SetTag, "VorelEngine.GameObject::set_tag(System.String)")(this, value); }

// The enum value converts to the int32_t that the function pointer expects.
void GameObject::SendMessage(OrvaneString* methodName, OrvaneObject* value, SendMessageOptions options)
{
    OrvaneInternalCall(s_SendMessage, "VorelEngine.GameObject::SendMessage(System.String,System.Object,VorelEngine.SendMessageOptions)")(
        this, methodName, value, options);
}

// Static in the managed class too, so no object is passed, only the name.
GameObject* GameObject::Find(OrvaneString* name) { return OrvaneInternalCall(s_Find, "VorelEngine.GameObject::Find(System.String)")(name); }
}

namespace
{
// The address of an overloaded member is ambiguous without a cast. These functions have one
// meaning each and take the object explicitly as first parameter, which lets them be registered as
// instance methods.
void GameObject_ctor(GameObject* self) { self->ctor(); }
void GameObject_ctorName(GameObject* self, OrvaneString* name) { self->ctor(name); }
Component* GameObject_GetComponent(GameObject* self, System::Type* type) { return self->GetComponent(type); }
}

// Only the members listed here are registered by name. The constructor that takes a component list
// is not among them.
ORVANE_CLASS(VorelEngine::GameObject, "VorelEngine", "GameObject", kCoreModule, VorelEngine::Object)
{
    // Both constructors share the name .ctor and differ only in their parameters, so a lookup by
    // name alone cannot tell them apart.
    ORVANE_METHOD(".ctor", &GameObject_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &GameObject_ctorName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetComponent", &GameObject_GetComponent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_transform", &VorelEngine::GameObject::get_transform, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered as static, in contrast to the entries above, because it takes no object.
    ORVANE_METHOD("Find", &VorelEngine::GameObject::Find, kOrvaneStatic, kOrvaneNotVirtual);
}
