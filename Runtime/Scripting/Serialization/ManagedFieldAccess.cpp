/*
 * Reaches managed objects, arrays and lists through raw byte offsets, so that command callbacks
 * can read and write their fields. Init resolves an array or List`1 field; GetArray then yields a
 * holder, ResizeScriptingArrayHolder fits it to a count, and SetArray puts it back. For nested
 * classes the iterator walks such a holder and gives one context per element. Missing objects are
 * created and constructed on the way. Reference fields take a separate path, from instance id to
 * wrapper to class check.
 */
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"

#include "Modules/IMGUI/IIMGUI.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/SerializedData/TransferFlags.h"

namespace
{
// The constructor's outcome is not looked at, so the object is returned however its constructor
// ended.
ScriptingObjectPtr CreateConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = CreateScriptingObject(klass);
    RunScriptingConstructorLogged(object);
    return object;
}

// Flag 1 with offset -1 describes an object of its own, as opposed to a value embedded in another
// object; Next switches between the same two forms.
ScriptingTransferContext ObjectContext(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return { 1, object, klass, -1, nullptr, nullptr, nullptr };
}

template<class T>
T& FieldAt(ScriptingObjectPtr object, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + offset);
}
}

ScriptingObjectPtr GetOrCreateSlotObject(ScriptingObjectPtr* slot, ScriptingClassPtr klass)
{
    if (*slot == nullptr)
        *slot = CreateConstructedObject(klass);
    return *slot;
}

ScriptingTransferContext GetOrCreateFieldObject(const SerializationCommand& command, const ScriptingTransferContext& context, bool store)
{
    // Missing data is passed on as an empty context, which GetArray and SetArray detect by testing
    // owner.data.
    if (context.data == nullptr)
        return ObjectContext(nullptr, nullptr);
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command));
    ScriptingObjectPtr object = *slot;
    if (object == nullptr)
    {
        object = CreateConstructedObject(command.fieldClass);
        // Without store the field stays null and the caller has to attach the new object; SetArray
        // does this for lists.
        if (store)
            *slot = object;
    }
    // The context carries the field's declared class, even when the object already held is of a
    // derived class.
    return ObjectContext(object, command.fieldClass);
}

void ScriptingArrayFieldAccess::Init(const ScriptingTransferContext& context, const SerializationCommand& command)
{
    elementClass = command.valueClass;
    // This kind is an array held directly in the context's field; any other kind is handled as a
    // list.
    if (command.typeKind == 0x1d)
    {
        arrayFieldOffset = command.fieldOffset;
        owner = context;
        isList = 0;
        listFieldOffset = 0;
        listOwner = context;
        return;
    }
    // A List`1 field: the array is the list's item array.
    arrayFieldOffset = kScriptingListItemsOffset;
    // A null list field gets a fresh list here that is not stored yet, so the field changes only
    // once SetArray runs.
    owner = GetOrCreateFieldObject(command, context, false);
    isList = 1;
    listFieldOffset = command.fieldOffset;
    listOwner = context;
}

ScriptingArrayHolder ScriptingArrayFieldAccess::GetArray() const
{
    if (owner.data == nullptr)
        return { nullptr, -1 };
    // A zeroed command that carries just the offset lets GetTransferFieldAddress serve for a field
    // that has no command of its own.
    SerializationCommand field {};
    field.fieldOffset = arrayFieldOffset;
    ScriptingArrayPtr array = *reinterpret_cast<ScriptingArrayPtr*>(GetTransferFieldAddress(owner, field));
    if (array == nullptr)
        return { nullptr, -1 };
    // The item array may be longer than the list: with 8 slots and a count of 3 the length is 3,
    // and the other 5 slots are not elements.
    if (isList)
        return { array, FieldAt<int32_t>(owner.data, kScriptingListCountOffset) };
    return { array, GetScriptingArrayLength(array) };
}

void ScriptingArrayFieldAccess::SetArray(const ScriptingArrayHolder& holder)
{
    if (owner.data == nullptr)
        return;
    SerializationCommand field {};
    field.fieldOffset = arrayFieldOffset;
    *reinterpret_cast<ScriptingArrayPtr*>(GetTransferFieldAddress(owner, field)) = holder.array;
    if (!isList)
        return;
    // A holder without an array has length -1, which must not reach the list as its count.
    FieldAt<int32_t>(owner.data, kScriptingListCountOffset) = holder.length < 0 ? 0 : holder.length;
    // Attaches a list that Init created; for a list the field already held, this writes the same
    // pointer again.
    field.fieldOffset = listFieldOffset;
    *reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(listOwner, field)) = owner.data;
}

void ResizeScriptingArrayHolder(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass, int32_t count)
{
    if (count < 0)
        count = 0;
    // A list holding 3 elements in an 8-slot array keeps that array for a count of 3, but gets a
    // new 5-slot one for a count of 5. A null array is replaced even for a count of 0, giving an
    // empty array.
    if (holder.array != nullptr && holder.length == count)
        return;
    // Old elements are not copied, so the caller has to fill the new array.
    holder.array = CreateScriptingArray(elementClass, GetScriptingClassArrayElementSize(elementClass), count);
    holder.length = holder.array != nullptr ? count : -1;
}

// Keeps a pointer to the holder, which must outlive the iterator. Next does not check the index
// against the length, so the caller limits the number of calls.
void ScriptingArrayElementIterator::Init(ScriptingArrayHolder& arrayHolder, ScriptingClassPtr klass, const SerializationCommand* first, uint32_t count, void* transfer)
{
    holder = &arrayHolder;
    elementClass = klass;
    elementIsValueType = IsScriptingClassValueType(klass) ? 1 : 0;
    elementSize = static_cast<uint32_t>(GetScriptingClassArrayElementSize(klass));
    index = 0;
    elementContext = ObjectContext(nullptr, klass);
    elementContext.transfer = transfer;
    subCursor = { first, first, first + count, count, count };
}

ScriptingTransferContext& ScriptingArrayElementIterator::Next()
{
    // Transferring the previous element may have advanced the cursor, and each element goes
    // through the same commands from the start.
    subCursor.next = subCursor.begin;
    subCursor.remaining = subCursor.total;
    const int32_t current = static_cast<int32_t>(index++);
    if (elementIsValueType)
    {
        // A value element has no object of its own, so the context names the array and the
        // element's byte offset: element 2 of size 12 lies at 32 + 2 * 12 = 56.
        elementContext.isObject = 0;
        elementContext.data = holder->array;
        elementContext.embeddedOffset = static_cast<int32_t>(kScriptingArrayElementsOffset + static_cast<uint32_t>(current) * elementSize);
        return elementContext;
    }
    ScriptingObjectPtr* slot = GetScriptingArrayElementPointerAddress(holder->array, current);
    elementContext.isObject = 1;
    // The same context object is returned on each call, so the previous element's data is
    // overwritten here.
    elementContext.data = GetOrCreateSlotObject(slot, elementClass);
    elementContext.embeddedOffset = -1;
    return elementContext;
}

ScriptingObjectPtr GetScriptingObjectForTransfer(int32_t instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kTransferThreadedLoad) == 0)
        return GetScriptingWrapperForInstanceID(instanceID);
    // The live object, else the one its file gives on the loading path; never a nested load,
    // which a read in progress refuses.
    Object* object = Object::IDToPointerOrLoad(instanceID, true);
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

ScriptingObjectPtr GetScriptingObjectForReferenceField(const SerializationCommand& command, int32_t instanceID, uint32_t transferFlags)
{
    ScriptingObjectPtr object = GetScriptingObjectForTransfer(instanceID, transferFlags);
    if (object == nullptr)
        return nullptr;
    ScriptingClassPtr objectClass = GetScriptingObjectClass(object);
    // Without a value class there is nothing to check against, and the object is accepted as it
    // is.
    if (command.valueClass == nullptr || ScriptingClassHasParent(objectClass, command.valueClass))
        return object;
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "The object of class '%s' stored in field '%s' does not derive from the field's class '%s'; the field is set to null.",
        GetScriptingClassName(objectClass), command.fieldName != nullptr ? command.fieldName : "", GetScriptingClassName(command.valueClass));
    return nullptr;
}

void CallOnAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr || GetIIMGUI() == nullptr)
        return;
    // The method is looked up from the module's style class, not from the class of the object
    // passed in.
    ScriptingClassPtr styleClass = GetIIMGUI()->GetGUIStyleClass();
    ScriptingMethodPtr method = FindScriptingMethodInClassOrParents(styleClass, "InternalOnAfterDeserialize", kScriptingMethodAny);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(style, method);
    invocation.Invoke();
}

namespace
{
template<class T>
T& ListField(ScriptingObjectPtr list, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(list) + offset);
}
}

int32_t GetScriptingListCount(ScriptingObjectPtr list)
{
    return list != nullptr ? ListField<int32_t>(list, kScriptingListCountOffset) : 0;
}

void* GetScriptingListElements(ScriptingObjectPtr list, int32_t elementSize)
{
    if (list == nullptr)
        return nullptr;
    // The array can be longer than the list, so callers take their limit from
    // GetScriptingListCount.
    ScriptingArrayPtr items = ListField<ScriptingArrayPtr>(list, kScriptingListItemsOffset);
    return items != nullptr ? GetScriptingArrayElementAddress(items, 0, elementSize) : nullptr;
}

void* ResizeScriptingList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize, int32_t count)
{
    if (list == nullptr || count < 0)
        return nullptr;
    // Held by reference, so assigning a new array below updates the list itself.
    ScriptingArrayPtr& items = ListField<ScriptingArrayPtr>(list, kScriptingListItemsOffset);
    // An 8-slot array is kept for a count of 5, and slots 5 to 7 keep their old contents. A
    // replacement array does not receive the old elements.
    if (GetScriptingArrayLength(items) < count)
    {
        // The current array's own class leads to its element class, so this fallback needs an
        // existing array.
        if (elementClass == nullptr && items != nullptr)
            elementClass = GetScriptingTypeClass(GetScriptingClassType(GetScriptingObjectClass(reinterpret_cast<ScriptingObjectPtr>(items))));
        if (elementClass == nullptr)
            return nullptr;
        items = CreateScriptingArray(elementClass, elementSize, count);
        if (items == nullptr)
            return nullptr;
    }
    ListField<int32_t>(list, kScriptingListCountOffset) = count;
    // Managed enumerators compare this version, so one started before the resize notices the
    // change.
    ++ListField<int32_t>(list, kScriptingListVersionOffset);
    return items != nullptr ? GetScriptingArrayElementAddress(items, 0, elementSize) : nullptr;
}
