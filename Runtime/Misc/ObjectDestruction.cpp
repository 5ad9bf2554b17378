/*
 * Destroys components, game objects with their sub-trees and plain objects at once, and builds the
 * names that messages use for them. DestroyObjectImmediate picks the route by type, and the
 * component and game object routes first pass refusal checks that log and return. A game object
 * that passes goes on to DestroyGameObjectHierarchy, which deactivates, marks, detaches, collects
 * and then frees in batches. That function does not test the callback restrictions or the
 * being-destroyed mark, so callers that need those checks must come through
 * DestroyObjectImmediate.
 */
#include "Runtime/Misc/ObjectDestruction.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectWalk.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SerializedData/BatchDelete.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char* const kDestroyedTwiceText = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kActivatingText = "Cannot destroy GameObject while it is being activated or deactivated.";

// Bit masks, tested with & against GetCallbackRestrictions() and GetHideFlags(). Hide flags of 65,
// for example, give 65 & 64 = 64, so CheckDestroyAllowedNow refuses.
enum : uint32_t { kRestrictImmediateDestroy = 1, kHideFlagNotDestroyable = 64 };

bool StillResolvesTo(const Object* object, InstanceID id)
{
    // Only the address is compared and object is not dereferenced, so this can be asked about a
    // component that may already be freed. The id must have been read beforehand, while the
    // component was still alive.
    return Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) == object;
}

void DestroyComponent(Component& component, uint32_t flags)
{
    if (component.IsDerivedFrom(&MonoBehaviour::s_TypeRecord) &&
        GetScriptingComponentQueries().isBehaviourBeingDestroyed(static_cast<MonoBehaviour&>(component)))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", kDestroyedTwiceText);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without a game object there are no siblings, dependencies or activation state to guard, so
    // the component is destroyed directly, even while immediate destruction is restricted.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        Object::DestroySingleObject(&component);
        return;
    }
    if ((GetCallbackRestrictions() & kRestrictImmediateDestroy) != 0)
    {
        LogFormatted(kLogModeError, component.GetInstanceID(), __LINE__,
            "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.");
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", kDestroyedTwiceText);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogFormatted(kLogModeError, gameObject->GetInstanceID(), __LINE__, "Cannot destroy Component while GameObject is being activated or deactivated.");
        return;
    }
    core::string error;
    // kDontCheckDependencies skips just this test. A Rigidbody that a HingeJoint needs can then
    // go, but the Transform refusal below still applies.
    if ((flags & kDontCheckDependencies) == 0 && !CanRemoveComponent(component, &error))
    {
        LogFormatted(kLogModeError, component.GetInstanceID(), __LINE__, "%s", error.c_str());
        return;
    }
    if (component.IsDerivedFrom(&Transform::s_TypeRecord))
    {
        const char* className = component.GetTypeRecord()->className;
        LogFormatted(kLogModeError, component.GetInstanceID(), __LINE__,
            "Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the %s component is not allowed.",
            className, gameObject->GetName(), className);
        return;
    }

    // Callbacks below may destroy the component themselves; its id tells.
    const InstanceID id = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        component.Deactivate(1);
        if (!StillResolvesTo(&component, id))
            return;
    }
    component.WillDestroyComponent();
    if (!StillResolvesTo(&component, id))
        return;
    // Owner and index are read after the callbacks, not before, since those may have changed the
    // component list or detached this component. An index of -1 is logged, and the object is still
    // freed.
    GameObject* owner = component.GetGameObjectPtr();
    const int32_t index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index == -1)
        LogFormatted(kLogModeError, 0, __LINE__, "Component Removing internal failure");
    else
        owner->RemoveComponentAtIndex(static_cast<uint32_t>(index));
    Object::DestroySingleObject(&component);
}

void DestroyGameObject(GameObject& gameObject)
{
    if ((GetCallbackRestrictions() & kRestrictImmediateDestroy) != 0)
    {
        LogFormatted(kLogModeError, gameObject.GetInstanceID(), __LINE__,
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.");
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", kDestroyedTwiceText);
        return;
    }
    if (gameObject.IsActivating())
    {
        LogFormatted(kLogModeError, gameObject.GetInstanceID(), __LINE__, "%s", kActivatingText);
        return;
    }
    // A missing transform or parent counts as no parent. Otherwise the parent's own activation
    // walk must be over, because destruction detaches this object from it.
    Transform* transform = gameObject.QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (parentObject != nullptr && (parentObject->GetActivationState() & (kActivatingWalk | kDeactivatingWalk)) != 0)
    {
        LogFormatted(kLogModeError, gameObject.GetInstanceID(), __LINE__, "Cannot destroy GameObject while it's parent is being activated or deactivated.");
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// Marks the sub-tree as being destroyed; returns the number of objects it will free.
uint32_t PrepareHierarchy(GameObject& gameObject)
{
    uint32_t count = 0;
    WalkGameObjectHierarchy(gameObject,
        [&count](GameObject& object) {
            if (object.IsActivating())
            {
                LogFormatted(kLogModeError, object.GetInstanceID(), __LINE__, "%s", kActivatingText);
                return false;
            }
            object.WillDestroyGameObject();
            // The 1 is the game object itself. A parent with just a Transform and three children
            // with two components each give 2 + 3 * 3 = 11.
            count += object.GetComponentCount() + 1;
            return true;
        },
        [](GameObject&) {});
    return count;
}

// Children before parents; each game object after its components.
void CollectHierarchy(GameObject& gameObject, dynamic_array<Object*>& output)
{
    WalkGameObjectHierarchy(gameObject,
        [](GameObject& object) {
            if (!object.IsActivating())
                return true;
            LogFormatted(kLogModeError, object.GetInstanceID(), __LINE__, "%s", kActivatingText);
            return false;
        },
        [&output](GameObject& object) {
            for (uint32_t i = 0; i < object.GetComponentCount(); ++i)
                output.push_back(&object.GetComponentAtIndex(i));
            output.push_back(&object);
        });
}

void AppendPath(Object* object, core::string& path)
{
    // Stays null for an object that is neither a game object nor a component, and for a component
    // without an owner; path is then left as it was.
    GameObject* gameObject = nullptr;
    if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
        gameObject = static_cast<GameObject*>(object);
    else if (object->IsDerivedFrom(&Component::s_TypeRecord))
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    // Ancestors are gathered first: a hierarchy may be deeper than the thread's stack.
    dynamic_array<GameObject*> chain(kMemTempAlloc);
    while (gameObject != nullptr)
    {
        chain.push_back(gameObject);
        Transform* transform = gameObject->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    // The chain runs from leaf to root, so it is read backwards. The test comes before the
    // decrement, which keeps the unsigned index from wrapping: [Crate, World] visits 1, then 0,
    // and gives World/Crate.
    for (size_t i = chain.size(); i-- > 0;)
    {
        path += chain[i]->GetName();
        if (i > 0)
            path += "/";
    }
}
}

void DestroyObjectImmediate(Object* object, uint32_t flags)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(&Component::s_TypeRecord))
        DestroyComponent(*static_cast<Component*>(object), flags);
    else if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
        DestroyGameObject(*static_cast<GameObject*>(object));
    else
        Object::DestroySingleObject(object);
}

bool CheckDestroyAllowedNow(Object* object)
{
    // Null counts as allowed and logs nothing. DestroyObjectImmediate does not call this function,
    // so a caller that must honour the flag has to ask first.
    if (object == nullptr || (object->GetHideFlags() & kHideFlagNotDestroyable) == 0)
        return true;
    LogFormatted(kLogModeError, object->GetInstanceID(), __LINE__, "Destroying object \"%s\" is not allowed at this time.", object->GetName());
    return false;
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // Comes before this function marks or detaches anything, so the deactivation callbacks still
    // see the sub-tree in its place.
    gameObject.Deactivate(2);
    const uint32_t count = PrepareHierarchy(gameObject);
    if (Transform* transform = gameObject.QueryTransform())
        transform->RemoveFromParentForDestroy(true);
    if (count == 0)
        return;

    // Collected first, so that no commit changes a child list the walk still reads.
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.reserve(count);
    CollectHierarchy(gameObject, objects);
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    for (Object* object : objects)
    {
        // The persistent manager must let go of an object before its memory is freed. The
        // persistent mark is cleared even when there is no manager.
        if (object->IsPersistent() && persistentManager != nullptr)
            persistentManager->MakeObjectUnpersistent(object->GetInstanceID(), 0);
        object->SetIsPersistent(false);
    }

    BatchDelete batch;
    // A batch may hold fewer objects than requested, so the loop goes on until all are handed
    // over. If 11 objects met a capacity of 8, the passes would take 0 to 7 and then 8 to 10. It
    // relies on a capacity of at least 1 and at most the remainder.
    for (uint32_t done = 0; done < objects.size();)
    {
        CreateBatchDelete(batch, static_cast<uint32_t>(objects.size()) - done);
        for (uint32_t i = 0; i < batch.capacity; ++i)
            batch.objects[i] = objects[done + i];
        batch.size = batch.capacity;
        done += batch.capacity;
        CommitBatchDelete(batch);
    }
}

core::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    if (object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
    {
        const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
        ScriptingClassPtr scriptClass = queries.getBehaviourScriptClass(static_cast<MonoBehaviour&>(*object));
        // A script is shown by its managed class: Gate with class Door in namespace Game becomes
        // Gate (Game.Door). Without a script class, the native type name below is used.
        if (scriptClass != nullptr)
        {
            const char* nameSpace = queries.getClassNamespace(scriptClass);
            const char* className = queries.getClassName(scriptClass);
            if (nameSpace[0] == '\0')
                return FormatString("%s (%s)", object->GetName(), className);
            return FormatString("%s (%s.%s)", object->GetName(), nameSpace, className);
        }
    }
    return FormatString("%s (VorelEngine.%s)", object->GetName(), object->GetTypeRecord()->className);
}

core::string GetHierarchyPath(Object* object)
{
    core::string path;
    if (object != nullptr)
        AppendPath(object, path);
    return path;
}

core::string GetHierarchyPathForMessage(Object* object)
{
    core::string path = GetHierarchyPath(object);
    if (path.empty())
        return path;
    return FormatString("Scene hierarchy path \"%s\"", path.c_str());
}
