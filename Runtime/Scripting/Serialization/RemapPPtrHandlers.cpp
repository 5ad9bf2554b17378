#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"

// Kind 7: every object reference held in a managed object's serialized fields passes through the
// remapper's functor. With write-back the field then holds the object of the returned id;
// without it the field is reset to the object of its own id, so references to destroyed objects
// become null either way.

namespace
{
RemapPPtr& GetRemapper(const ScriptingTransferContext& context)
{
    return *static_cast<RemapPPtr*>(context.transfer);
}

// Pushes the command's meta flags, when it has any, for the scope.
class ScopedCommandMetaFlags
{
public:
    ScopedCommandMetaFlags(RemapPPtr& remapper, uint32_t metaFlags)
        : m_Remapper(metaFlags != 0 ? &remapper : nullptr)
    {
        if (m_Remapper != nullptr)
            m_Remapper->PushMetaFlag(static_cast<int32_t>(metaFlags));
    }
    ~ScopedCommandMetaFlags()
    {
        if (m_Remapper != nullptr)
            m_Remapper->PopMetaFlag();
    }
    ScopedCommandMetaFlags(const ScopedCommandMetaFlags&) = delete;
    ScopedCommandMetaFlags& operator=(const ScopedCommandMetaFlags&) = delete;

private:
    RemapPPtr* m_Remapper;
};

InstanceID RemapInstanceID(RemapPPtr& remapper, InstanceID id)
{
    const InstanceID remapped = remapper.GenerateInstanceID(id);
    return remapper.IsWritingBack() ? remapped : id;
}

ScriptingObjectPtr* GetReferenceSlot(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    if (context.data == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command));
}

// The object of a remapped id. A functor may answer an object the field cannot hold; the field
// then becomes null rather than holding an object of the wrong class.
ScriptingObjectPtr ResolveRemappedReference(const SerializationCommand& command, const RemapPPtr& remapper, InstanceID id, bool changed)
{
    ScriptingObjectPtr object = GetScriptingObjectForTransfer(id, remapper.GetFlags());
    if (!changed || object == nullptr || command.valueClass == nullptr)
        return object;
    ScriptingClassPtr objectClass = GetScriptingObjectClass(object);
    if (IsScriptingClassSubclassOf(objectClass, command.valueClass))
        return object;
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Reference remapped for field '%s' is of class '%s', not of '%s'; the field is set to null.",
        command.fieldName, GetScriptingClassName(objectClass), GetScriptingClassName(command.valueClass));
    return nullptr;
}

void RemapReferenceField(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingObjectPtr* slot = GetReferenceSlot(command, context);
    RemapPPtr& remapper = GetRemapper(context);
    const InstanceID id = GetInstanceIDFromScriptingWrapper(slot != nullptr ? *slot : nullptr);
    InstanceID remapped;
    {
        ScopedCommandMetaFlags flags(remapper, command.metaFlags);
        remapped = RemapInstanceID(remapper, id);
    }
    if (slot != nullptr)
        *slot = ResolveRemappedReference(command, remapper, remapped, remapped != id);
}

// Ids collected first, passed in index order, then the array rewritten in place.
void RemapReferenceArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayHolder* holder = context.arrayHolder;
    if (holder == nullptr || holder->array == nullptr || holder->length <= 0)
        return;
    RemapPPtr& remapper = GetRemapper(context);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.resize_uninitialized(static_cast<size_t>(holder->length));
    for (int32_t index = 0; index < holder->length; ++index)
        ids[index] = GetInstanceIDFromScriptingWrapper(*GetScriptingArrayElementPointerAddress(holder->array, index));
    {
        ScopedCommandMetaFlags flags(remapper, command.metaFlags);
        for (InstanceID& id : ids)
            id = RemapInstanceID(remapper, id);
    }
    for (int32_t index = 0; index < holder->length; ++index)
    {
        const InstanceID before = GetInstanceIDFromScriptingWrapper(*GetScriptingArrayElementPointerAddress(holder->array, index));
        SetScriptingArrayElementPointer(holder->array, index, ResolveRemappedReference(command, remapper, ids[index], ids[index] != before));
    }
}

// The nine references of a style: the eight state backgrounds, then the font.
void RemapStyleRecord(RemapPPtr& remapper, GUIStyle& style)
{
    for (GUIStyleState& state : style.m_States)
        state.background = RemapInstanceID(remapper, state.background);
    style.m_Font = RemapInstanceID(remapper, style.m_Font);
}

// The style's own native record is remapped in place; a null slot gets a new style first.
void RemapStyleSlot(RemapPPtr& remapper, ScriptingObjectPtr* slot, ScriptingClassPtr styleClass)
{
    GUIStyle* style = static_cast<GUIStyle*>(GetScriptingWrapperNativeRecord(GetOrCreateSlotObject(slot, styleClass)));
    if (style != nullptr)
        RemapStyleRecord(remapper, *style);
}

void RemapStyleField(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingObjectPtr* slot = GetReferenceSlot(command, context);
    if (slot == nullptr)
        return;
    RemapPPtr& remapper = GetRemapper(context);
    ScopedCommandMetaFlags flags(remapper, command.metaFlags);
    RemapStyleSlot(remapper, slot, command.valueClass);
}

void RemapStyleArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayHolder* holder = context.arrayHolder;
    if (holder == nullptr || holder->array == nullptr)
        return;
    RemapPPtr& remapper = GetRemapper(context);
    ScopedCommandMetaFlags flags(remapper, command.metaFlags);
    for (int32_t index = 0; index < holder->length; ++index)
        RemapStyleSlot(remapper, GetScriptingArrayElementPointerAddress(holder->array, index), command.valueClass);
}

// Curves, gradients and offsets hold no references; their objects are only made to exist.
void VisitEngineClassField(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (ScriptingObjectPtr* slot = GetReferenceSlot(command, context))
        GetOrCreateSlotObject(slot, command.valueClass);
}

void VisitEngineClassArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayHolder* holder = context.arrayHolder;
    if (holder == nullptr || holder->array == nullptr)
        return;
    for (int32_t index = 0; index < holder->length; ++index)
        GetOrCreateSlotObject(GetScriptingArrayElementPointerAddress(holder->array, index), command.valueClass);
}

// Plain values hold no references.
void VisitNothing(const SerializationCommand&, ScriptingTransferContext&)
{
}

// A missing array is visited as empty; it is stored back only with write-back, so a null array
// or list field then becomes an empty one.
void RemapArrayCommand(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayFieldAccess access;
    access.Init(context, command);
    ScriptingArrayHolder holder { nullptr, -1 };
    if (context.data != nullptr)
        holder = access.GetArray();
    if (holder.array == nullptr)
    {
        ScriptingClassPtr elementClass = access.GetElementClass();
        holder = { CreateScriptingArray(elementClass, GetScriptingClassArrayElementSize(elementClass), 0), 0 };
    }
    ScriptingTransferContext elementContext = context;
    elementContext.arrayHolder = &holder;
    command.elementCallback(command, elementContext);
    if (GetRemapper(context).IsWritingBack() && context.data != nullptr)
        access.SetArray(holder);
}

void RemapNestedClass(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScopedCommandMetaFlags flags(GetRemapper(context), command.metaFlags);
    RunNestedClassCommand(command, context);
}

void RemapClassElements(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScopedCommandMetaFlags flags(GetRemapper(context), command.metaFlags);
    const int32_t count = context.arrayHolder != nullptr ? context.arrayHolder->length : 0;
    RunClassElementCommands(command, context, count);
}

// Before a level's references: OnBeforeSerialize unless bit 7 is set. After them:
// OnAfterDeserialize only when the remapper writes back.
void RemapSerializationCallback(const SerializationCommand& command, ScriptingTransferContext& context)
{
    RemapPPtr& remapper = GetRemapper(context);
    const bool run = command.isBefore ? (remapper.GetFlags() & kTransferNoSerializationCallbacks) == 0 : remapper.IsWritingBack();
    if (run)
        InvokeSerializationCallback(command, context);
}
}

void BuildRemapPPtrHandlers(ScriptingTransferHandlerTable& table)
{
    const ManagedFieldTypeCallbacks plain = { &VisitNothing, &VisitNothing, &VisitNothing };
    const ManagedFieldTypeCallbacks engineClass = { &VisitEngineClassField, &VisitEngineClassArray, nullptr };
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount];
    for (ManagedFieldTypeCallbacks& entry : callbacks)
        entry = plain;
    callbacks[kManagedFieldAnimationCurve] = engineClass;
    callbacks[kManagedFieldGradient] = engineClass;
    callbacks[kManagedFieldRectOffset] = engineClass;
    callbacks[kManagedFieldGUIStyle] = { &RemapStyleField, &RemapStyleArray, nullptr };
    AddManagedFieldTypeRows(table, callbacks);

    table.serializationCallbackCommand = &RemapSerializationCallback;
    table.arrayCommand = &RemapArrayCommand;
    table.nestedClassCommand = &RemapNestedClass;
    table.classElementCallback = &RemapClassElements;
    SetObjectReferenceRow(table, &RemapReferenceField, &RemapReferenceArray);
}
