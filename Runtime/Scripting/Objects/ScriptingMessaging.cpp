/*
 * Delivers named messages to the script components of a game object and carries out destroy
 * requests from managed code. Sending walks the components by index, looks the method up by script
 * class and name, and stops once a receiver has destroyed the game object. Destruction by id
 * disables behaviours first when there is no delay, then queues the object if destroying is
 * allowed at that moment; the immediate form makes the same check but uses no queue.
 */
#include "Runtime/Scripting/Objects/ScriptingMessaging.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The callback restriction that marks Awake, CheckConsistency and OnValidate.
constexpr uint32_t kRestrictDuringAwake = 4;

void DisableBehaviours(GameObject& gameObject)
{
    // The count is read again on each pass, so the loop stays in range if disabling a behaviour
    // changes the component list.
    for (uint32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        Component& component = gameObject.GetComponentAtIndex(index);
        if (component.IsDerivedFrom(&Behaviour::s_TypeRecord))
            static_cast<Behaviour&>(component).SetEnabled(false);
    }
}

void DisableBeforeDestruction(Object& object)
{
    if (object.IsDerivedFrom(&Behaviour::s_TypeRecord))
    {
        static_cast<Behaviour&>(object).SetEnabled(false);
        return;
    }
    if (!object.IsDerivedFrom(&GameObject::s_TypeRecord))
        return;
    GameObject& gameObject = static_cast<GameObject&>(object);
    DisableBehaviours(gameObject);
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    // Only one level is visited: behaviours on grandchildren keep their state.
    for (uint32_t index = 0; index < transform->GetChildCount(); ++index)
    {
        if (GameObject* child = transform->GetChild(static_cast<int32_t>(index))->GetGameObjectPtr())
            DisableBehaviours(*child);
    }
}
}

namespace Scripting
{
bool SendScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive())
        return false;
    // This only logs; the message is still delivered.
    if ((GetCallbackRestrictions() & kRestrictDuringAwake) != 0)
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    // Taken before any script runs, because the reference must not be used once a receiver has
    // destroyed the object.
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    bool invoked = false;
    for (uint32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        Component& component = gameObject.GetComponentAtIndex(index);
        // Compares for the exact type record, so other component types are passed over before the
        // cast.
        if (component.GetTypeRecord() != &MonoBehaviour::s_TypeRecord)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = FindCachedScriptMethod(GetBehaviourScriptClass(behaviour), name);
        if (method == nullptr)
            continue;
        behaviour.InvokeMethodOrCoroutine(method, argument);
        invoked = true;
        // Has to come before the loop condition, which would read the component count of a
        // destroyed game object.
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return true;
    }
    return invoked;
}

bool SendScriptingMessage(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument)
{
    return SendScriptingMessage(gameObject, name.c_str(), argument);
}

void DestroyObjectFromScripting(InstanceID id, float delay)
{
    Object* object = Object::IDToPointer(id);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
        DisableBeforeDestruction(*object);
    if (CheckDestroyAllowedNow(object))
        DestroyObjectDelayed(object, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    if (object != nullptr && CheckDestroyAllowedNow(object))
        DestroyObjectImmediate(object, kDestroyObjectDefault);
}
}
