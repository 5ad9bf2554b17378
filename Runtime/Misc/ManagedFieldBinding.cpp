/*
 * Resolves a dotted field path to a type code and a byte offset, then writes values at that offset
 * with no further lookup. BindManagedFieldPath splits the path and starts a recursion that handles
 * one name per level, adding up offsets as it descends into embedded values. The setters trust the
 * binding: the object passed must have the layout of the class it was bound against.
 */
#include "Runtime/Misc/ManagedFieldBinding.h"

#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Static fields have no place inside the object.
const uint32_t kStaticFieldFlag = 0x10;
const int32_t kValueTypeKind = 0x11;

// The core class PlayableBehaviour; its slot is found by name in the table's description.
ScriptingClassPtr GetPlayableBehaviourClass(const CoreScriptingClasses& classes)
{
    const ScriptingClassTableDesc& desc = GetCoreScriptingClassesDesc();
    for (uint32_t slot = 0; slot < desc.slotCount; ++slot)
    {
        const ScriptingClassTableSlot& entry = desc.slots[slot];
        // Entries that name a method are passed over, so a method slot of the same class is not
        // taken for the class itself.
        if (entry.methodName == nullptr && std::strcmp(entry.className, "PlayableBehaviour") == 0)
            return classes.Class(slot);
    }
    // With null as a stop class the search simply runs further up, since the loop never compares a
    // null class.
    return nullptr;
}

// The first instance field named name in klass, then in each base below the stop classes.
ScriptingFieldPtr FindInstanceField(ScriptingClassPtr klass, const char* name)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    ScriptingClassPtr playableBehaviour = GetPlayableBehaviourClass(classes);
    ScriptingClassPtr scriptableObject = classes.Class(kCoreScriptableObject);
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    // Walks from the most derived class upwards, so a field that hides a base field of the same
    // name is found first.
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        // Tested before the fields are listed, so the stop class's own fields are not searched
        // either.
        if (current == playableBehaviour || current == scriptableObject)
            break;
        fields.clear();
        GetScriptingClassFields(current, fields);
        for (ScriptingFieldPtr field : fields)
        {
            if ((GetScriptingFieldFlags(field) & kStaticFieldFlag) == 0 && std::strcmp(GetScriptingFieldName(field), name) == 0)
                return field;
        }
    }
    return nullptr;
}

// At the first level current is null and the name is looked up in objectClass; deeper levels use
// the type of the field just found. With a 16-byte header, a value at offset 40 whose inner field
// reports 20 gives 40 + 20 - 16 = 44.
bool BindManagedFieldPathComponents(const StringVector& components, size_t first, ScriptingFieldPtr current, int32_t offset,
    ScriptingClassPtr objectClass, ManagedFieldBinding& binding)
{
    ScriptingClassPtr klass = current != nullptr ? GetScriptingClassFromType(GetScriptingFieldType(current)) : objectClass;
    ScriptingFieldPtr field = FindInstanceField(klass, components[first].c_str());
    if (field == nullptr)
        return false;
    // A field inside an embedded value type: its offset counts a header the copy does not have.
    offset += GetScriptingFieldOffset(field) - (current != nullptr ? static_cast<int32_t>(kScriptingObjectHeaderSize) : 0);
    const int32_t kind = GetScriptingTypeKind(GetScriptingFieldType(field));
    if (first + 1 < components.size())
    {
        // Only a value embedded in place lies inside this object's memory.
        if (kind != kValueTypeKind)
            return false;
        return BindManagedFieldPathComponents(components, first + 1, field, offset, objectClass, binding);
    }
    // Stored before the type is judged, so a rejected final field still reports what was found.
    // The earlier failures return without touching the binding.
    binding.type = kind;
    binding.offset = offset;
    binding.reserved = 0;
    return binding.IsBool() || binding.IsFloat();
}
}

void ManagedFieldBinding::SetFloat(void* objectMemory, float value) const
{
    // The offset already counts the object header, so it is added to the object's start address.
    // Copying bytes with memcpy avoids alignment and aliasing rules.
    uint8_t* address = static_cast<uint8_t*>(objectMemory) + offset;
    if (type == kDouble)
    {
        const double wide = value;
        std::memcpy(address, &wide, sizeof(wide));
        return;
    }
    std::memcpy(address, &value, sizeof(value));
}

void ManagedFieldBinding::SetBool(void* objectMemory, uint8_t value) const
{
    static_cast<uint8_t*>(objectMemory)[offset] = value;
}

// Leaves the type as it is, so IsBool and IsFloat answer as before.
void ManagedFieldBinding::Reset()
{
    offset = 0;
    reserved = 0;
}

bool BindManagedFieldPath(const char* path, ScriptingObjectPtr object, ManagedFieldBinding& binding)
{
    if (path == nullptr || object == nullptr)
        return false;
    StringVector components;
    SplitString(core::string(path), '.', components, 0);
    // A path such as ".." has no names left after the split, and the recursion reads components[0]
    // without a check.
    if (components.empty())
        return false;
    return BindManagedFieldPathComponents(components, 0, nullptr, 0, GetScriptingObjectClass(object), binding);
}
