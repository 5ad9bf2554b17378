#pragma once
// The engine-object hierarchy: every managed wrapper of an engine object derives from Object,
// whose first field holds the native object's address (null once the native object is gone).
// Almost every member reaches the engine through one internal call; the typed generic members
// call the untyped ones with the type object of their argument and cast the result.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/ValueTypes.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine
{
struct Component;
struct Coroutine;
struct Transform;

// The engine's own exception (HResult 0x80004003).
struct VorelException : System::Exception
{
    // Built, not raised, for members that hand the exception to their caller.
    static VorelException* Create(OrvaneString* message);
    [[noreturn]] static void Raise(const char* message);
};

enum HideFlags : int32_t {};
enum SendMessageOptions : int32_t
{
    SendMessageOptions_RequireReceiver = 0,
    SendMessageOptions_DontRequireReceiver = 1,
};

struct Object : OrvaneObject
{
    void* m_CachedPtr;  // the native object; zero when none or destroyed. Written by the engine only.

    static bool op_Equality(Object* a, Object* b) { return CompareBaseObjects(a, b); }
    static bool op_Inequality(Object* a, Object* b) { return !CompareBaseObjects(a, b); }
    // The truth test: false for null and for a destroyed object.
    static bool op_Implicit(Object* object) { return !CompareBaseObjects(object, nullptr); }
    // Both null, or the non-null one destroyed, or the same wrapper.
    static bool CompareBaseObjects(Object* a, Object* b);
    static bool IsNativeObjectAlive(Object* object);
    void* ReadCachedPointer() { return m_CachedPtr; }

    bool Equals(OrvaneObject* other);
    int32_t GetHashCode();
    OrvaneString* ToString();
    OrvaneString* get_name();
    void set_name(OrvaneString* value);
    void set_hideFlags(HideFlags value);
    static Object* FindObjectFromInstanceID(int32_t instanceID);
    // A plain reference test: a destroyed wrapper passes.
    static void CheckNullArgument(OrvaneObject* argument, const char* message);

    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    template<class T>
    static T* Instantiate(T* original, Vector3 position, Quaternion rotation)
    {
        return OrvaneCast<T>(Instantiate(static_cast<Object*>(original), position, rotation));
    }
    // Keeps the source's placement; scriptable objects too.
    template<class T>
    static T* Instantiate(T* original)
    {
        T* clone = OrvaneCast<T>(CloneForInstantiate(original));
        RequireLiveClone(clone);
        return clone;
    }
    static Object* Internal_InstantiateSingle(Object* original, Vector3 position, Quaternion rotation);
    static Object* Internal_CloneSingle(Object* original);

    static void Destroy(Object* object, float delay);
    static void Destroy(Object* object) { Destroy(object, 0.0f); }
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets);
    static void DestroyImmediate(Object* object) { DestroyImmediate(object, false); }
    static void DontDestroyOnLoad(Object* target);

private:
    static Object* CloneForInstantiate(Object* original);
    static void RequireLiveClone(Object* clone);
};

// What stands for an object whose script could not be loaded.
struct FailedToLoadScriptObject : Object
{
};

// A typed result: null stays null, another type raises InvalidCastException.
template<class T>
inline T* CastResult(OrvaneObject* result)
{
    return OrvaneCast<T>(result);
}

template<class T>
inline OrvaneArrayOf<T*>* CastArrayResult(OrvaneObject* result)
{
    return static_cast<OrvaneArrayOf<T*>*>(OrvaneCastClass(result, OrvaneArrayClassOf(OrvaneClassOf<T>())));
}

// The two-word record of the fast component look-up: the binding stores the found component into
// the word before the address it is given.
struct FastComponentResult
{
    OrvaneObject* component = nullptr;
    void* placeholder = nullptr;
};

// GetComponent<T>() of a game object or a component: the binding guarantees a T or null, so the
// result is not checked again.
template<class T, class Receiver>
inline T* FastGetComponent(Receiver* receiver)
{
    FastComponentResult result;
    receiver->GetComponentFastPath(System::TypeOf<T>(), &result.placeholder);
    return static_cast<T*>(result.component);
}

struct GameObject : Object
{
    void ctor();
    void ctor(OrvaneString* name);
    // A null type array raises NullReferenceException after the object was made.
    void ctor(OrvaneString* name, OrvaneArrayOf<System::Type*>* components);
    static void Internal_CreateGameObject(GameObject* self, OrvaneString* name);

    Component* GetComponent(System::Type* type);
    template<class T>
    T* GetComponent()
    {
        return FastGetComponent<T>(this);
    }
    void GetComponentFastPath(System::Type* type, void* resultEnd);
    Component* GetComponentInChildren(System::Type* type, bool includeInactive);
    template<class T>
    T* GetComponentInChildren(bool includeInactive = false)
    {
        return CastResult<T>(GetComponentInChildren(System::TypeOf<T>(), includeInactive));
    }
    Component* GetComponentInParent(System::Type* type);
    OrvaneArray* GetComponentsInternal(System::Type* type, bool useSearchTypeAsArrayReturnType, bool recursive,
        bool includeInactive, bool reverse, OrvaneObject* resultList);

    template<class T>
    OrvaneArrayOf<T*>* GetComponents()
    {
        return CastArrayResult<T>(GetComponentsInternal(System::TypeOf<T>(), true, false, true, false, nullptr));
    }
    template<class T>
    OrvaneArrayOf<T*>* GetComponentsInChildren(bool includeInactive = false)
    {
        return CastArrayResult<T>(GetComponentsInternal(System::TypeOf<T>(), true, true, includeInactive, false, nullptr));
    }
    template<class T>
    void GetComponents(OrvaneObject* results)
    {
        GetComponentsInternal(System::TypeOf<T>(), false, false, true, false, results);
    }
    template<class T>
    void GetComponentsInChildren(bool includeInactive, OrvaneObject* results)
    {
        GetComponentsInternal(System::TypeOf<T>(), true, true, includeInactive, false, results);
    }
    template<class T>
    void GetComponentsInChildren(OrvaneObject* results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    template<class T>
    void GetComponentsInParent(bool includeInactive, OrvaneObject* results)
    {
        GetComponentsInternal(System::TypeOf<T>(), true, true, includeInactive, true, results);
    }

    Component* Internal_AddComponentWithType(System::Type* componentType);
    Component* AddComponent(System::Type* componentType) { return Internal_AddComponentWithType(componentType); }
    // Null when the engine gives null or something else than a T.
    template<class T>
    T* AddComponent()
    {
        return OrvaneAs<T>(reinterpret_cast<OrvaneObject*>(AddComponent(System::TypeOf<T>())));
    }

    Transform* get_transform();
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    OrvaneString* get_tag();
    void set_tag(OrvaneString* value);
    void SendMessage(OrvaneString* methodName, OrvaneObject* value, SendMessageOptions options);
    static GameObject* Find(OrvaneString* name);
    GameObject* get_gameObject() { return this; }
};

struct Component : Object
{
    Transform* get_transform();
    GameObject* get_gameObject();

    Component* GetComponent(System::Type* type) { return RequireGameObject()->GetComponent(type); }
    template<class T>
    T* GetComponent()
    {
        return FastGetComponent<T>(this);
    }
    void GetComponentFastPath(System::Type* type, void* resultEnd);
    Component* GetComponentInChildren(System::Type* type, bool includeInactive)
    {
        return RequireGameObject()->GetComponentInChildren(type, includeInactive);
    }
    template<class T>
    T* GetComponentInChildren()
    {
        return CastResult<T>(GetComponentInChildren(System::TypeOf<T>(), false));
    }
    Component* GetComponentInParent(System::Type* type) { return RequireGameObject()->GetComponentInParent(type); }
    template<class T>
    T* GetComponentInParent()
    {
        return CastResult<T>(GetComponentInParent(System::TypeOf<T>()));
    }
    void GetComponentsForListInternal(System::Type* searchType, OrvaneObject* resultList);
    void GetComponents(System::Type* type, OrvaneObject* results) { GetComponentsForListInternal(type, results); }
    template<class T>
    void GetComponents(OrvaneObject* results)
    {
        GetComponentsForListInternal(System::TypeOf<T>(), results);
    }
    template<class T>
    OrvaneArrayOf<T*>* GetComponentsInChildren(bool includeInactive = false)
    {
        return RequireGameObject()->template GetComponentsInChildren<T>(includeInactive);
    }
    template<class T>
    void GetComponentsInChildren(bool includeInactive, OrvaneObject* results)
    {
        RequireGameObject()->template GetComponentsInChildren<T>(includeInactive, results);
    }
    template<class T>
    void GetComponentsInParent(bool includeInactive, OrvaneObject* results)
    {
        RequireGameObject()->template GetComponentsInParent<T>(includeInactive, results);
    }

private:
    // get_gameObject, raising NullReferenceException for none.
    GameObject* RequireGameObject();
};

enum Space : int32_t
{
    Space_World = 0,
    Space_Local = 1,
};

// Position, rotation, scale and hierarchy of a game object. Every property access is one internal
// call; nothing is cached here, so a script that needs a value several times reads it once.
struct Transform : Component
{
    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);

    // Degrees, each component made positive.
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    // World directions of the local x and z axes.
    Vector3 get_right();
    Vector3 get_forward();

    // World space adds the translation as it is; any other space value turns it by the rotation.
    void Translate(Vector3 translation, Space relativeTo);
    void Translate(Vector3 translation) { Translate(translation, Space_Local); }

    // Local space (exactly 1) turns about the local axes; every other value about the world axes.
    void Rotate(Vector3 eulers, Space relativeTo);
    void Rotate(Vector3 eulers) { Rotate(eulers, Space_Local); }
    // Moves the position about the world point and turns by the same angle (degrees) about the axis.
    void RotateAround(Vector3 point, Vector3 axis, float angle);

    // Turns towards a world position with the given up direction.
    void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp);
    void LookAt(Vector3 worldPosition, Vector3 worldUp) { Internal_LookAt(worldPosition, worldUp); }
    // Nothing for a null or destroyed target.
    void LookAt(Transform* target, Vector3 worldUp);
    void LookAt(Transform* target);
    // About a world axis, by radians.
    void RotateAroundInternal(Vector3 axis, float radians);

    // Null at a root.
    Transform* GetParent();
    Transform* get_parent() { return GetParent(); }
    Transform* get_parentDirect() { return GetParent(); }
    // Warns when the receiver is exactly a rect transform, which should use SetParent; re-parents
    // in every case, keeping the world pose.
    void set_parent(Transform* value);
    void set_parentDirect(Transform* value) { SetParent(value, true); }
    void SetParent(Transform* parent) { SetParent(parent, true); }
    // A null or destroyed parent makes this a root; true keeps the world pose, false the local values.
    void SetParent(Transform* parent, bool worldPositionStays);
    int32_t get_childCount();
    // VorelException "Transform child out of bounds" outside 0 .. childCount - 1.
    Transform* GetChild(int32_t index);
    void SetAsFirstSibling();
    // True for this transform and its ancestors; ArgumentNullException "parent" for none.
    bool IsChildOf(Transform* parent);
    System::Collections::IEnumerator* GetEnumerator();
};

// Walks a transform's children, reading the child count at every step, so children added or
// removed during the walk change where it stops.
struct TransformChildEnumerator : OrvaneObject
{
    Transform* outer;
    int32_t currentIndex;  // -1 before the first child

    void ctor(Transform* outerTransform);
    bool MoveNext();
    OrvaneObject* get_Current();
    void Reset() { currentIndex = -1; }
};

struct Behaviour : Component
{
    bool get_enabled();
    void set_enabled(bool value);
    bool get_isActiveAndEnabled();
};

// The base of every script component.
struct MonoBehaviour : Behaviour
{
    static bool Internal_IsInvokingAll(MonoBehaviour* self);
    static void Internal_CancelInvokeAll(MonoBehaviour* self);
    static void InvokeDelayed(MonoBehaviour* self, OrvaneString* methodName, float time, float repeatRate);
    static void CancelInvoke(MonoBehaviour* self, OrvaneString* methodName);
    static bool IsInvoking(MonoBehaviour* self, OrvaneString* methodName);
    static bool IsObjectMonoBehaviour(Object* object);
    Coroutine* StartCoroutineManaged(OrvaneString* methodName, OrvaneObject* value);
    Coroutine* StartCoroutineManaged2(System::Collections::IEnumerator* enumerator);
    void StopCoroutineFromEnumeratorManaged(System::Collections::IEnumerator* routine);
    void StopCoroutineManaged(Coroutine* routine);
    void StopCoroutine(OrvaneString* methodName);
    void StopAllCoroutines();
    bool get_useGUILayout();
    void set_useGUILayout(bool value);
    OrvaneString* GetScriptClassName();

    bool IsInvoking() { return Internal_IsInvokingAll(this); }
    void CancelInvoke() { Internal_CancelInvokeAll(this); }
    void Invoke(OrvaneString* methodName, float time) { InvokeDelayed(this, methodName, time, 0.0f); }
    // A rate at most 0.00001 other than 0 is refused; NaN passes both tests and reaches the engine.
    void InvokeRepeating(OrvaneString* methodName, float time, float repeatRate);
    void CancelInvoke(OrvaneString* methodName) { CancelInvoke(this, methodName); }
    bool IsInvoking(OrvaneString* methodName) { return IsInvoking(this, methodName); }
    // An ordinary log entry with the message's text.
    static void LogMessage(OrvaneObject* message);

    Coroutine* StartCoroutine(OrvaneString* methodName) { return StartCoroutine(methodName, nullptr); }
    Coroutine* StartCoroutine(OrvaneString* methodName, OrvaneObject* value);
    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine);
    Coroutine* StartEnumeratorCoroutine(System::Collections::IEnumerator* routine) { return StartCoroutine(routine); }
    void StopCoroutine(System::Collections::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);

private:
    // Raises for a null routine and for an object that is no script component.
    void CheckRoutineCall(OrvaneObject* routine);
};

// The base of script-defined engine objects that live outside any game object.
struct ScriptableObject : Object
{
    // Binds a native object when managed code used `new`; the factory has bound one already.
    void ctor();
    static void CreateScriptableObject(ScriptableObject* self);
    static ScriptableObject* CreateInstance(System::Type* type) { return CreateScriptableObjectInstanceFromType(type); }
    static ScriptableObject* CreateScriptableObjectInstanceFromType(System::Type* type);
    template<class T>
    static T* CreateInstance()
    {
        return CastResult<T>(CreateInstance(System::TypeOf<T>()));
    }
};
}
