/*
 * Serializes clip events and dispatches them to the scripts of a game object. FireAnimationEvents
 * walks the components, looks the method up by name in each script's class, and lends the event
 * the state and clip records for the length of one call. InvokeEventMethod then picks the argument
 * from the method's signature, runs the call under a restriction word and hands a non-null result
 * on as a possible coroutine. When the parameter is the event class itself,
 * CreateManagedAnimationEvent copies the event and the lent records into a new managed object, so
 * the records must be set before the argument is built.
 */
#include "Runtime/Animation/Clips/AnimationEvent.h"

#include <cstddef>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

// The order and names of these calls are the stored layout, so reordering or renaming one changes
// the serialized form. The three dispatch pointers are left out because they hold a value only
// while a call is running.
template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

// The template body is visible only in this file, so the versions other files link against have to
// be instantiated here.
VOREL_INSTANTIATE_TRANSFERS(AnimationEvent);

namespace
{
// Slots of the animation class table.
constexpr uint32_t kAnimationEventClassSlot = 0;
constexpr uint32_t kAnimationStateClassSlot = 15;

// Layout of the managed event object after its header.
struct ManagedAnimationEventData
{
    float time;
    // Fills bytes 4 to 7, so that the string pointer after it starts at byte 8.
    int32_t padding;
    ScriptingStringPtr functionName;
    ScriptingStringPtr data;
    ScriptingObjectPtr objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;  // 1 state sender, 2 clip info, 0 neither
    ScriptingObjectPtr stateSender;
    // Starts at byte 56, after the 8-byte pointer at 48. Its 36 bytes end at 92, where the 8 bytes
    // of clip info run on to 100.
    uint8_t stateInfo[kAnimatorStateInfoSize];
    uint8_t clipInfo[kAnimatorClipInfoSize];
};
// The record's tail padding is not part of the object.
constexpr size_t kManagedEventDataSize = offsetof(ManagedAnimationEventData, clipInfo) + kAnimatorClipInfoSize;
// Pointer alignment rounds sizeof up to 104, which is why the size is taken from the end of the
// last field instead.
static_assert(kManagedEventDataSize == 100, "the managed event holds 100 bytes of data");
constexpr int32_t kManagedObjectHeaderSize = 16;

const char* const kUnsupportedSignature =
    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: "
    "string, float, int, enum, Object and AnimationEvent.";

// Null on either side gives false, so a class that could not be found matches nothing.
bool IsClassOrSubclass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || IsScriptingClassSubclassOf(klass, base));
}

// The engine object the event names, as its managed wrapper; null when it names none.
ScriptingObjectPtr ReferencedObjectWrapper(const AnimationEvent& event)
{
    Object* object = event.objectReferenceParameter;
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Adds the argument the method's one parameter asks for; false for a parameter no event can fill.
bool AddEventArgument(ScriptingArguments& arguments, ScriptingClassPtr parameterClass, const AnimationEvent& event)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Has to precede the comparisons, since a null class would compare equal to a table entry that
    // is itself null.
    if (parameterClass == nullptr)
        return false;
    if (parameterClass == common.floatClass)
    {
        arguments.AddFloat(event.floatParameter);
        return true;
    }
    if (parameterClass == common.int32)
    {
        arguments.AddInt(event.intParameter);
        return true;
    }
    if (parameterClass == common.string)
    {
        arguments.AddString(event.data.c_str());
        return true;
    }
    const AnimationScriptingClasses& animation = GetAnimationScriptingClasses();
    if (parameterClass == animation.Class(kAnimationEventClassSlot))
    {
        // A failed creation still counts as a filled argument: the method is then called with
        // null.
        arguments.AddObject(CreateManagedAnimationEvent(event));
        return true;
    }
    // A null reference suits every parameter of an engine object type and is passed as null. A
    // wrapper must be of the parameter's class or derived from it; otherwise control falls through
    // to the refusal at the end, and the method is not called.
    if (IsClassOrSubclass(parameterClass, GetCoreScriptingClasses().Class(kCoreObject)))
    {
        ScriptingObjectPtr wrapper = ReferencedObjectWrapper(event);
        if (wrapper == nullptr || IsClassOrSubclass(GetScriptingObjectClass(wrapper), parameterClass))
        {
            arguments.AddObject(wrapper);
            return true;
        }
    }
    // An enum's class is not the int32 class, so enum parameters get past the integer test above
    // and arrive here. They share the integer value: an intParameter of 2 becomes the enumerator
    // whose value is 2.
    if (GetScriptingEnumUnderlyingType(parameterClass) != nullptr)
    {
        arguments.AddEnum(event.intParameter);
        return true;
    }
    return false;
}

// Calls the event's method on one behaviour; the dispatch records are in the event meanwhile.
void InvokeEventMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, const AnimationEvent& event)
{
    ScriptingInvocation invocation(behaviour.GetInstance(), method);
    invocation.contextInstanceID = behaviour.GetInstanceID();
    const int32_t parameterCount = GetScriptingMethodParameterCount(method);
    // The short circuit matters: parameter 0 is asked for only when the method has exactly one.
    // With no parameters the argument list stays empty, and with two or more the call is refused.
    const bool supported = parameterCount == 0
        || (parameterCount == 1 && AddEventArgument(invocation.arguments, GetScriptingClassFromType(GetScriptingMethodParameterType(method, 0)), event));
    if (!supported)
    {
        LogFormatted(kLogModeError, behaviour.GetInstanceID(), __LINE__, kUnsupportedSignature, event.functionName.c_str(),
            behaviour.GetScriptClassName().c_str());
        return;
    }
    // The word stays at 1 while the script runs. Under it an immediate destroy of the game object
    // is refused, which keeps the component list that FireAnimationEvents is walking alive.
    const uint32_t saved = SetCallbackRestrictions(1);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // Put back before a coroutine is started, so its first step runs under the caller's
    // restrictions and not under the event's.
    SetCallbackRestrictions(saved);
    // After an exception the result is ignored, and the dispatch loop goes on to the next script.
    if (exception == nullptr && result != nullptr)
        behaviour.StartCoroutineIfEnumerator(method, result);
}
}

ScriptingObjectPtr CreateManagedAnimationEvent(const AnimationEvent& event)
{
    ScriptingClassPtr klass = GetAnimationScriptingClasses().Class(kAnimationEventClassSlot);
    // The object must offer at least 16 + 100 = 116 bytes, or the copy at the end would write past
    // it.
    if (klass == nullptr || GetScriptingClassInstanceSize(klass) < kManagedObjectHeaderSize + int32_t(kManagedEventDataSize))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "The managed AnimationEvent class is missing or does not hold the event's fields.");
        return nullptr;
    }
    ScriptingObjectPtr object = CreateScriptingObject(klass);
    if (object == nullptr)
        return nullptr;

    // Zeroed first, so the padding and any record the event lacks reach the managed object as
    // zeros.
    ManagedAnimationEventData fields = {};
    fields.time = event.time;
    fields.functionName = CreateScriptingString(event.functionName.c_str());
    fields.data = CreateScriptingString(event.data.c_str());
    fields.objectReferenceParameter = ReferencedObjectWrapper(event);
    fields.floatParameter = event.floatParameter;
    fields.intParameter = event.intParameter;
    fields.messageOptions = event.messageOptions;
    // The state sender wins when both are present: source is then 1, though the clip info is still
    // copied below.
    fields.source = event.stateSender != nullptr ? 1 : (event.animatorClipInfo != nullptr ? 2 : 0);
    if (event.stateSender != nullptr)
    {
        ScriptingClassPtr stateClass = GetAnimationScriptingClasses().Class(kAnimationStateClassSlot);
        if (stateClass != nullptr)
            fields.stateSender = CreateScriptingObject(stateClass);
    }
    if (event.animatorStateInfo != nullptr)
        memcpy(fields.stateInfo, event.animatorStateInfo, kAnimatorStateInfoSize);
    if (event.animatorClipInfo != nullptr)
        memcpy(fields.clipInfo, event.animatorClipInfo, kAnimatorClipInfoSize);
    // Writes behind the 16-byte header and leaves that header as the allocation made it. The
    // length is the 100 bytes of fields, not the 104 of the struct.
    memcpy(reinterpret_cast<uint8_t*>(object) + kManagedObjectHeaderSize, &fields, kManagedEventDataSize);
    return object;
}

// Also returns false when the component has no game object. True means only that the object was
// active: it is returned even if no script has the method.
bool FireAnimationEvents(AnimationEvent& event, Component& animated, void* stateSender, const void* stateInfo, const void* clipInfo)
{
    GameObject* gameObject = animated.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // The count is read again on each pass, because a called script may change the component list.
    for (uint32_t index = 0; index < gameObject->GetComponentCount(); ++index)
    {
        Component& component = gameObject->GetComponentAtIndex(index);
        // Compares the exact type record, so other kinds of component are passed over before the
        // cast.
        if (component.GetTypeRecord() != &MonoBehaviour::s_TypeRecord)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = FindCachedScriptMethod(GetBehaviourScriptClass(behaviour), event.functionName.c_str());
        if (method == nullptr)
            continue;
        // Set before the call because the argument is built inside it, and a managed event copies
        // from these pointers.
        event.stateSender = stateSender;
        event.animatorStateInfo = stateInfo;
        event.animatorClipInfo = clipInfo;
        InvokeEventMethod(behaviour, method, event);
        // Cleared after each call, so the event keeps no pointer to records that belong to the
        // caller.
        event.stateSender = nullptr;
        event.animatorStateInfo = nullptr;
        event.animatorClipInfo = nullptr;
    }
    return true;
}
