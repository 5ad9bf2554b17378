/*
 * Turns a managed class into a flat list of commands for one transfer kind and runs such lists on
 * objects. TransferScriptingObjectWithKey asks GetSerializationCommandList for the class's cached
 * list; the first request builds lists for the built-in keys and for the registered cache builders
 * and installs them together. BuildSerializationCommands does the work by recursion: base classes
 * first, then each field through ShouldSerializeManagedField and AddFieldSerializationCommands,
 * which comes back to it for nested classes. Handler tables and cache builders must be registered
 * before a class's cache is built, because an installed cache gains no entries later. The builder
 * set is shared between threads under a mutex, while a cache is published through one atomic
 * pointer.
 */
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// The values are those of .NET metadata, so they compare directly with what the scripting API
// returns. Access is a three-bit number and not a set of flags: it has to be masked with 0x7 and
// compared with 6, as testing single bits would also match other access levels.
enum : uint32_t
{
    kTypeKindInt64 = 0x0a,
    kTypeKindUInt64 = 0x0b,
    kTypeKindValueType = 0x11,
    kTypeKindClass = 0x12,
    kTypeKindGenericInstance = 0x15,
    kTypeKindArray = 0x1d,
    kFieldRejectMask = 0xb0,        // static, init-only, not serialized
    kFieldAccessMask = 0x7,
    kFieldPublic = 0x6,
    kClassSerializable = 0x2000,
};

uint32_t GetClassTypeKind(ScriptingClassPtr klass)
{
    return static_cast<uint32_t>(GetScriptingTypeKind(GetScriptingClassType(klass)));
}

bool IsListClass(ScriptingClassPtr klass) { return klass != nullptr && IsScriptingGenericList(klass); }

// "Namespace::Class.field", or "Class.field" in the global namespace.
core::string FormatManagedFieldPath(const ManagedFieldInfo& info)
{
    // The declaring class is named, so an inherited field shows under the base class that holds
    // it.
    ScriptingClassPtr declaring = GetScriptingFieldDeclaringClass(info.field);
    const char* nameSpace = GetScriptingClassNamespace(declaring);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return FormatString("%s::%s.%s", nameSpace, GetScriptingClassName(declaring), info.fieldName);
    return FormatString("%s.%s", GetScriptingClassName(declaring), info.fieldName);
}

int32_t GetScriptInstanceIDForClass(ScriptingClassPtr klass)
{
    // Off the main thread the manager is not asked for, and the warning is logged with id 0.
    MonoManager* manager = IsMainThread() ? GetMonoManager() : nullptr;
    if (manager == nullptr)
        return 0;
    MonoScript* script = FindMonoScriptForClass(manager->m_Scripts, klass);
    return script != nullptr ? script->GetInstanceID() : 0;
}

void LogDepthLimitWarning(const ManagedFieldInfo& info)
{
    core::string hierarchy;
    // The walk goes from the innermost enclosing field outwards while the number falls. A field at
    // depth 8, the first over the limit of 7, has eight enclosing fields, so the lines run from 8
    // down to 1.
    int32_t number = kSerializationDepthLimit + 1;
    for (const ManagedFieldInfo* level = info.parent; level != nullptr; level = level->parent)
        hierarchy += FormatString("%i: %s\n", number--, FormatManagedFieldPath(*level).c_str());
    LogFormatted(kLogModeScriptingWarning, GetScriptInstanceIDForClass(GetScriptingFieldDeclaringClass(info.field)), 76,
        "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
        kSerializationDepthLimit, FormatManagedFieldPath(info).c_str(), hierarchy.c_str());
}

// Fields 2-10 and 14 of a field's command.
SerializationCommand MakeFieldCommand(const ManagedFieldInfo& info, ScriptingTransferCallback callback, ScriptingClassPtr valueClass, uint32_t valueKind)
{
    // Members not set here stay null or 0, among them the method, the element callback and the
    // nested count. The meta flags are copied at this moment, so a row's flags must be in the info
    // before the call or be ORed into the command afterwards.
    SerializationCommand command {};
    command.callback = callback;
    command.field = info.field;
    command.fieldName = info.fieldName;
    command.className = GetScriptingClassName(info.fieldClass);
    command.fieldClass = info.fieldClass;
    command.typeKind = info.typeKind;
    command.fieldOffset = static_cast<uint32_t>(GetScriptingFieldOffset(info.field));
    command.metaFlags = info.metaFlags;
    command.valueClass = valueClass;
    command.valueKind = valueKind;
    command.isValueType = IsScriptingClassValueType(info.fieldClass) ? 1 : 0;
    return command;
}

void AddSerializationCallbackCommand(const SerializationBuildState& state, SerializationCommandList& list, bool before)
{
    // Applies to nested classes and structs as well as to the top class, since each of them is
    // built with its own full pass.
    ScriptingClassPtr receiver = state.coreClasses->Class(kCoreISerializationCallbackReceiver);
    if (receiver == nullptr || !IsScriptingClassSubclassOf(state.klass, receiver))
        return;
    ScriptingMethodPtr method = state.coreClasses->Method(before ? kCoreISerializationCallbackReceiverOnBeforeSerialize : kCoreISerializationCallbackReceiverOnAfterDeserialize);
    // The core method is the interface's declaration. A virtual lookup on an instance finds the
    // class's implementation, and the instance serves only that lookup. If any step yields null,
    // the class gets no callback command.
    ScriptingObjectPtr instance = method != nullptr ? CreateScriptingObject(state.klass) : nullptr;
    ScriptingMethodPtr resolved = instance != nullptr ? GetScriptingVirtualMethod(instance, method) : nullptr;
    if (resolved == nullptr)
        return;
    SerializationCommand command {};
    command.callback = state.table->serializationCallbackCommand;
    command.method = resolved;
    command.isBefore = before ? 1 : 0;
    command.isAfter = before ? 0 : 1;
    list.commands.push_back(command);
}

bool StopsBaseClassWalk(ScriptingClassPtr parent, const CoreScriptingClasses& core)
{
    // The null test comes first, so a core class that was not found, and is null too, changes
    // nothing. A class derived from a dictionary keeps its own fields but adds none of the
    // dictionary's.
    return parent == nullptr || parent == core.Class(kCoreMonoBehaviour) || parent == core.Class(kCoreScriptableObject) ||
        parent == core.Class(kCoreObject) || IsScriptingDictionary(parent);
}

// Builds a nested class's list and appends it after its owning command, unless references-only
// leaves it empty. Answers whether the command was appended.
bool AppendNestedCommands(const SerializationBuildState& state, const ManagedFieldInfo& parent, ScriptingClassPtr nestedClass, SerializationCommand command,
    SerializationCommandList& list)
{
    SerializationBuildState nestedState = state;
    nestedState.klass = nestedClass;
    // An array element's info already stands one level below its field, so it is not counted
    // again. A class field at depth 2 and a list of that class at depth 2 both give their members
    // depth 3.
    nestedState.depth = parent.depth + (parent.elementClass != nullptr ? 0 : 1);
    // The sub-list lives under the label of the list it joins.
    SerializationCommandList nested { dynamic_array<SerializationCommand>(list.commands.get_memory_label()) };
    // The flag goes into the nested build and comes back out, so one warning covers the whole tree
    // of nested classes.
    nested.depthWarningLogged = list.depthWarningLogged;
    BuildSerializationCommands(nestedState, nested, false, &parent);
    list.depthWarningLogged |= nested.depthWarningLogged;
    // Callback commands count as content here, so a nested class that has them is kept even
    // without references. Under other keys an empty nested class is still appended, with a count
    // of 0.
    if (IsReferencesOnlyKey(state.key) && nested.commands.empty())
        return false;
    // The nested list is already flat, so the count covers all descendants and not just direct
    // members. A struct with an int and a nested class of two floats, none with callbacks, counts
    // 1 + 1 + 2 = 4 commands after its own.
    command.nestedCommandCount = static_cast<uint32_t>(nested.commands.size());
    list.commands.push_back(command);
    for (const SerializationCommand& child : nested.commands)
        list.commands.push_back(child);
    return true;
}

ScriptingClassPtr GetArrayElementClass(const ManagedFieldInfo& info)
{
    // For an array type this call yields the element's class. A list takes the same route through
    // its backing array field, so T[] and List of T give the same answer.
    if (info.typeKind == kTypeKindArray)
        return GetScriptingTypeClass(info.fieldType);
    ScriptingFieldPtr items = GetScriptingListItemsField(info.fieldClass);
    return items != nullptr ? GetScriptingTypeClass(GetScriptingFieldType(items)) : nullptr;
}

void AddArrayCommands(const SerializationBuildState& state, ManagedFieldInfo& info, SerializationCommandList& list)
{
    ScriptingClassPtr elementClass = GetArrayElementClass(info);
    if (elementClass == nullptr)
        return;
    // The copy becomes the parent of the element's members. Its element class tells
    // AppendNestedCommands that the depth is already raised, and the field's own info stays as it
    // was.
    ManagedFieldInfo element = info;
    element.elementClass = elementClass;
    element.elementKind = GetClassTypeKind(elementClass);
    element.depth = info.depth + 1;
    SerializationCommand command = MakeFieldCommand(info, state.table->arrayCommand, elementClass, element.elementKind);
    if (const ManagedFieldTypeRow* row = FindManagedFieldTypeRow(*state.table, elementClass, info.field, *state.coreClasses))
    {
        command.metaFlags |= row->metaFlags;
        // A matching row settles the field even when it yields no command: a type without an array
        // callback does not fall through to the nested-class path.
        if (row->array == nullptr || (IsReferencesOnlyKey(state.key) && !row->holdsObjectReferences))
            return;
        command.elementCallback = row->array;
        list.commands.push_back(command);
        return;
    }
    // Arrays of arrays and lists of lists end here unless a row matches their element class: the
    // element kind of int[][] is 0x1d, which is neither a struct nor a class.
    if ((element.elementKind != kTypeKindValueType && element.elementKind != kTypeKindClass) || !IsSerializableNestedClass(elementClass))
        return;
    command.elementCallback = state.table->classElementCallback;
    command.elementClassName = GetScriptingClassName(elementClass);
    command.isValueType = 0;
    AppendNestedCommands(state, element, elementClass, command, list);
}

bool IsFixedBufferField(const ManagedFieldInfo& info)
{
    // C# allows fixed buffers only inside structs, so a field without an enclosing field is ruled
    // out before the attribute lookup.
    if (info.typeKind != kTypeKindValueType || info.parent == nullptr)
        return false;
    ScriptingClassPtr attribute = GetCommonScriptingClasses().fixedBufferAttribute;
    return attribute != nullptr && ScriptingFieldHasAttribute(info.parent->fieldClass, info.field, attribute);
}

void AddFixedBufferCommand(const SerializationBuildState& state, ManagedFieldInfo& info, SerializationCommandList& list)
{
    // C# represents a fixed buffer as a struct whose field FixedElementField has the element type.
    // The row is chosen by that type, while the command's value class remains the buffer struct.
    ScriptingFieldPtr elementField = FindScriptingField(info.fieldClass, "FixedElementField");
    ScriptingClassPtr elementClass = elementField != nullptr ? GetScriptingTypeClass(GetScriptingFieldType(elementField)) : nullptr;
    for (const ManagedFieldTypeRow& row : state.table->rows)
    {
        // Rows are compared directly, without the enum and engine-object handling of
        // FindManagedFieldTypeRow. With no matching row the field yields no command.
        if (row.klass != elementClass || elementClass == nullptr)
            continue;
        if (row.fixedBuffer == nullptr)
            return;
        SerializationCommand command = MakeFieldCommand(info, row.fixedBuffer, info.fieldClass, info.typeKind);
        command.metaFlags = info.metaFlags | row.metaFlags | kSerializationMetaFlagFixedBuffer;
        list.commands.push_back(command);
        return;
    }
}

bool IsExposedReferenceInstance(const ManagedFieldInfo& info, const CoreScriptingClasses& core)
{
    ScriptingClassPtr exposed = core.Class(kCoreExposedReference);
    // Each instantiation of a generic type is a class of its own, so comparing class pointers with
    // the generic definition would not match. Only the class name is compared, not the namespace.
    return exposed != nullptr && strcmp(GetScriptingClassName(info.fieldClass), GetScriptingClassName(exposed)) == 0;
}

// Enters the former names a field's attributes carry into the renamed-field table, under the
// class whose data holds the field, so data stored under those names reads back.
void RegisterFormerFieldNames(ScriptingClassPtr owner, const ManagedFieldInfo& info, const CoreScriptingClasses& core)
{
    ScriptingClassPtr attributeClass = core.Class(kCoreFormerlySerializedAsAttribute);
    if (attributeClass == nullptr || !ScriptingFieldHasAttribute(owner, info.field, attributeClass))
        return;
    ScriptingFieldPtr oldNameField = FindScriptingField(attributeClass, "oldName");
    if (oldNameField == nullptr)
        return;
    ScriptingArrayPtr attributes = GetScriptingFieldAttributes(info.field, attributeClass);
    const char* ownerName = GetScriptingClassName(owner);
    // A field may carry the attribute several times; each former name gets its own entry.
    for (int32_t i = 0, count = GetScriptingArrayLength(attributes); i < count; ++i)
    {
        ScriptingObjectPtr attribute = *GetScriptingArrayElementPointerAddress(attributes, i);
        if (attribute == nullptr)
            continue;
        // The string reference is read straight from the attribute object, with the field offset
        // counted from the start of the object.
        ScriptingStringPtr oldName = *reinterpret_cast<ScriptingStringPtr*>(reinterpret_cast<char*>(attribute) + GetScriptingFieldOffset(oldNameField));
        const core::string former = ScriptingStringToUTF8(oldName);
        if (!former.empty() && strcmp(former.c_str(), info.fieldName) != 0)
            RegisterRenamedFieldCopy(ownerName, former.c_str(), info.fieldName);
    }
}

// The set of cache builders, ordered by address; created on first registration.
Mutex s_CacheBuilderMutex;
dynamic_array<SerializationCacheBuilder>* s_CacheBuilders = nullptr;

// The order here is the order of entries in a cache. The five keys take at most five of the nine
// slots, which leaves four for the registered builders.
const ScriptingTransferKindKey kBuiltinKeys[] = { kTransferKindBinaryStreamRead, kTransferKindBinaryStreamWrite, kTransferKindTypeTreeBuild,
    kTransferKindKeyRemapPPtr, kTransferKindConvertingBinaryRead };
}

bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if ((GetScriptingClassFlags(klass) & kClassSerializable) == 0 || IsScriptingClassAbstract(klass) || IsScriptingClassInterface(klass))
        return false;
    // Core library types are refused even when marked serializable: a DateTime field without a
    // row, for example, is left out. Other types must come from an assembly the manager has
    // indexed.
    ScriptingImagePtr image = GetScriptingClassImage(klass);
    if (image == GetScriptingCorlibImage())
        return false;
    MonoManager* manager = GetMonoManager();
    return manager != nullptr && manager->GetAssemblyIndexOfImage(image) != -1;
}

const ManagedFieldTypeRow* FindManagedFieldTypeRow(const ScriptingTransferHandlerTable& table, ScriptingClassPtr klass, ScriptingFieldPtr field, const CoreScriptingClasses& coreClasses)
{
    // An enum is looked up as its underlying type, so an enum based on byte uses the row of byte.
    // The field parameter serves only the error message for 64-bit enums.
    if (ScriptingTypePtr underlying = GetScriptingEnumUnderlyingType(klass))
    {
        const uint32_t kind = static_cast<uint32_t>(GetScriptingTypeKind(underlying));
        if (kind == kTypeKindInt64 || kind == kTypeKindUInt64)
        {
            LogFormatted(kLogModeError, 0, 115, "%s", FormatUnsupportedEnumTypeMessage(field).c_str());
            return nullptr;
        }
        klass = GetScriptingClassFromType(underlying);
    }
    for (const ManagedFieldTypeRow& row : table.rows)
    {
        if (row.klass == klass)
            return &row;
    }
    // This comes after the rows, so an engine class with a row of its own keeps that row. The kind
    // test leaves out generic instances, whose kind is 0x15, even if they derive from Object.
    ScriptingClassPtr objectClass = coreClasses.Class(kCoreObject);
    if (objectClass != nullptr && GetClassTypeKind(klass) == kTypeKindClass && ScriptingClassHasParent(klass, objectClass))
        return &table.objectReferenceRow;
    return nullptr;
}

bool ShouldSerializeManagedField(SerializationCommandList& list, ScriptingClassPtr declaringClass, int32_t depth, ManagedFieldInfo& info, const CoreScriptingClasses& coreClasses)
{
    info.metaFlags = 0;
    // These flags outrank the attributes tested below: a static, init-only or non-serialized field
    // stays out even when it is marked with SerializeField.
    if ((info.attributeFlags & kFieldRejectMask) != 0 || info.fieldClass == nullptr)
        return false;
    if (IsScriptingDictionary(info.fieldClass))
        return false;
    if (info.typeKind == kTypeKindClass)
    {
        ScriptingClassPtr multicastDelegate = GetCommonScriptingClasses().multicastDelegate;
        if (multicastDelegate != nullptr && ScriptingClassHasParent(info.fieldClass, multicastDelegate))
            return false;
        ScriptingClassPtr objectClass = coreClasses.Class(kCoreObject);
        // A class holding a field of its own type would nest without end, so the field is dropped
        // without a warning. Engine objects are exempt because they are transferred as references.
        // Longer cycles, such as A holding B holding A, are left to the depth limit.
        if (info.fieldClass == declaringClass && (objectClass == nullptr || !ScriptingClassHasParent(declaringClass, objectClass)))
            return false;
    }
    // Structs and primitives pass at any depth: a struct cannot contain itself by value, so a
    // cycle has to go through a class, an array or a list. Engine object references have the class
    // kind too and are also dropped from depth 8 on.
    if (depth > kSerializationDepthLimit && (info.typeKind == kTypeKindClass || info.typeKind == kTypeKindArray || IsListClass(info.fieldClass)))
    {
        if (!list.depthWarningLogged)
        {
            LogDepthLimitWarning(info);
            list.depthWarningLogged = 1;
        }
        return false;
    }
    if (strchr(info.fieldName, '.') != nullptr)
        return false;
    // A public field needs no attribute. Any other access level, internal and protected included,
    // needs one on the declaring class or on the field. A core attribute class that was not found
    // counts as an absent attribute.
    if ((info.attributeFlags & kFieldAccessMask) == kFieldPublic)
        return true;
    ScriptingClassPtr privateVariables = coreClasses.Class(kCoreSerializePrivateVariables);
    if (privateVariables != nullptr && ScriptingClassHasAttribute(declaringClass, privateVariables))
        return true;
    ScriptingClassPtr serializeField = coreClasses.Class(kCoreSerializeField);
    return serializeField != nullptr && ScriptingFieldHasAttribute(declaringClass, info.field, serializeField);
}

void AddFieldSerializationCommands(const SerializationBuildState& state, ManagedFieldInfo& info, SerializationCommandList& list)
{
    // The order of the cases matters. A fixed buffer is itself a struct and must be caught before
    // the row and nested-class cases, and rows come before nesting so that a struct with a row is
    // transferred as one value instead of member by member.
    if (info.typeKind == kTypeKindArray || IsListClass(info.fieldClass))
    {
        AddArrayCommands(state, info, list);
        return;
    }
    if (IsFixedBufferField(info))
    {
        AddFixedBufferCommand(state, info, list);
        return;
    }
    if (const ManagedFieldTypeRow* row = FindManagedFieldTypeRow(*state.table, info.fieldClass, info.field, *state.coreClasses))
    {
        // Must precede MakeFieldCommand, which copies the info's flags into the command.
        info.metaFlags |= row->metaFlags;
        if (row->singleField == nullptr || (IsReferencesOnlyKey(state.key) && !row->holdsObjectReferences))
            return;
        list.commands.push_back(MakeFieldCommand(info, row->singleField, info.fieldClass, info.typeKind));
        return;
    }
    // Of the generic instances that reach this point, only ExposedReference may nest; the others
    // yield no command.
    const bool nestedKind = info.typeKind == kTypeKindValueType || info.typeKind == kTypeKindClass ||
        (info.typeKind == kTypeKindGenericInstance && IsExposedReferenceInstance(info, *state.coreClasses));
    if (!nestedKind || !IsSerializableNestedClass(info.fieldClass))
        return;
    AppendNestedCommands(state, info, info.fieldClass, MakeFieldCommand(info, state.table->nestedClassCommand, info.fieldClass, info.typeKind), list);
}

void BuildSerializationCommands(const SerializationBuildState& state, SerializationCommandList& list, bool baseClassPass, const ManagedFieldInfo* parent)
{
    // Base passes skip both callback commands; otherwise an object would have its callbacks run
    // once more for each base class.
    if (!baseClassPass)
        AddSerializationCallbackCommand(state, list, true);
    // The pass flag is tested along with the owner because a nested build started inside a base
    // pass copies that pass's owner, which does not describe the nested class.
    ScriptingClassPtr owner = baseClassPass && state.owner != nullptr ? state.owner : state.klass;
    ScriptingClassPtr baseClass = GetScriptingClassParent(state.klass);
    if (!StopsBaseClassWalk(baseClass, *state.coreClasses))
    {
        SerializationBuildState baseState = state;
        baseState.klass = baseClass;
        baseState.owner = owner;
        // Recursing before the class's own fields puts the outermost base first: for C derived
        // from B derived from A, the fields come out as A, B, C.
        BuildSerializationCommands(baseState, list, true, nullptr);
    }
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    GetScriptingClassFields(state.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        // Nested builds point at this local through their parent pointer, which holds because they
        // finish before the loop moves on.
        ManagedFieldInfo info {};
        info.field = field;
        info.fieldType = GetScriptingFieldType(field);
        info.fieldClass = GetScriptingClassFromType(info.fieldType);
        info.typeKind = static_cast<uint32_t>(GetScriptingTypeKind(info.fieldType));
        info.attributeFlags = GetScriptingFieldFlags(field);
        info.fieldName = GetScriptingFieldName(field);
        info.key = state.key;
        info.depth = state.depth;
        info.coreClasses = state.coreClasses;
        info.parent = parent;
        if (!ShouldSerializeManagedField(list, state.klass, state.depth, info, *state.coreClasses))
            continue;
        // Former names matter only to the converting read; one build of the class enters them.
        if (state.key == kTransferKindConvertingBinaryRead)
            RegisterFormerFieldNames(owner, info, *state.coreClasses);
        AddFieldSerializationCommands(state, info, list);
    }
    if (!baseClassPass)
        AddSerializationCallbackCommand(state, list, false);
}

void AddClassSerializationCacheEntry(ScriptingTransferKindKey key, ScriptingClassPtr klass, ClassSerializationCache& cache, uint8_t& depthWarning)
{
    const ScriptingTransferHandlerTable* table = GetTransferKindHandlers(key);
    // A key without a handler table takes no slot, and a full cache ignores further keys. In both
    // cases a transfer with that key finds no cached list.
    if (table == nullptr || cache.entryCount >= kClassSerializationCacheCapacity)
        return;
    ClassSerializationCacheEntry& entry = cache.entries[cache.entryCount++];
    entry.key = key;
    // The caller's flag seeds the list and collects the result, so a class over the depth limit
    // warns once and not once per key.
    entry.list.depthWarningLogged = depthWarning;
    SerializationBuildState state { klass, &GetCoreScriptingClasses(), 0, key, table, nullptr };
    BuildSerializationCommands(state, entry.list, false, nullptr);
    depthWarning |= entry.list.depthWarningLogged;
}

ClassSerializationCache* BuildClassSerializationCache(ScriptingClassPtr klass, uint8_t& depthWarning)
{
    void* memory = AllocateWithLabel(sizeof(ClassSerializationCache), 16, kMemMono, 0, __FILE__, __LINE__);
    // This is raw memory, so each member is set by hand. All nine lists are constructed, used or
    // not, because FreeClassSerializationCache destroys all nine.
    ClassSerializationCache* cache = static_cast<ClassSerializationCache*>(memory);
    cache->reserved = 0;
    cache->entryCount = 0;
    for (ClassSerializationCacheEntry& entry : cache->entries)
    {
        entry.key = 0;
        new (&entry.list) SerializationCommandList();
    }
    for (ScriptingTransferKindKey key : kBuiltinKeys)
        AddClassSerializationCacheEntry(key, klass, *cache, depthWarning);
    // Held while the builders run, so another thread's unregister call waits, and once it returns
    // no cache build is still inside the removed builder.
    ScopedMutexLock lock(s_CacheBuilderMutex);
    if (s_CacheBuilders != nullptr)
    {
        for (SerializationCacheBuilder builder : *s_CacheBuilders)
            builder(klass, *cache, depthWarning);
    }
    return cache;
}

void FreeClassSerializationCache(ClassSerializationCache* cache)
{
    if (cache == nullptr)
        return;
    for (ClassSerializationCacheEntry& entry : cache->entries)
        entry.list.~SerializationCommandList();
    FreeWithLabel(cache, kMemMono);
}

const SerializationCommandList* GetSerializationCommandList(MonoScriptCache* scriptCache, ScriptingTransferKindKey key, uint8_t& depthWarning)
{
    if (scriptCache == nullptr || scriptCache->klass == nullptr)
        return nullptr;
    // The acquire load pairs with the exchange below: a thread that sees the pointer also sees the
    // finished lists behind it.
    ClassSerializationCache* cache = scriptCache->serializationCache.load(std::memory_order_acquire);
    while (cache == nullptr)
    {
        ClassSerializationCache* built = BuildClassSerializationCache(scriptCache->klass, depthWarning);
        ClassSerializationCache* expected = nullptr;
        // Several threads may build the same cache at once, and the first to install wins. A
        // losing exchange puts the winner's pointer in expected, so the loser frees its own copy
        // and the loop ends after one pass.
        if (scriptCache->serializationCache.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            cache = built;
        else
        {
            FreeClassSerializationCache(built);
            cache = expected;
        }
    }
    for (uint32_t i = 0; i < cache->entryCount; ++i)
    {
        if (cache->entries[i].key == key)
            return &cache->entries[i].list;
    }
    return nullptr;
}

void RegisterSerializationCacheBuilder(SerializationCacheBuilder builder)
{
    ScopedMutexLock lock(s_CacheBuilderMutex);
    if (s_CacheBuilders == nullptr)
        s_CacheBuilders = NewObjectWithLabel<dynamic_array<SerializationCacheBuilder> >(kMemSerialization, kMemSerialization);
    dynamic_array<SerializationCacheBuilder>& builders = *s_CacheBuilders;
    size_t position = 0;
    // Addresses are compared as integers because C++ gives function pointers no dependable order.
    // The position found serves both the duplicate test and the insertion.
    while (position < builders.size() && reinterpret_cast<uintptr_t>(builders[position]) < reinterpret_cast<uintptr_t>(builder))
        ++position;
    if (position < builders.size() && builders[position] == builder)
        return;
    // Appending first makes room for the shift. Adding 20 to 10, 30 finds position 1 and goes
    // through 10, 30, 20 and 10, 30, 30 to 10, 20, 30.
    builders.push_back(builder);
    for (size_t i = builders.size() - 1; i > position; --i)
        builders[i] = builders[i - 1];
    builders[position] = builder;
}

bool UnregisterSerializationCacheBuilder(SerializationCacheBuilder builder)
{
    ScopedMutexLock lock(s_CacheBuilderMutex);
    if (s_CacheBuilders == nullptr)
        return false;
    dynamic_array<SerializationCacheBuilder>& builders = *s_CacheBuilders;
    for (size_t i = 0; i < builders.size(); ++i)
    {
        if (builders[i] != builder)
            continue;
        // Closing the gap by shifting keeps the address order that registration relies on. Caches
        // already built keep the entries this builder added.
        for (size_t j = i + 1; j < builders.size(); ++j)
            builders[j - 1] = builders[j];
        builders.resize_uninitialized(builders.size() - 1);
        return true;
    }
    return false;
}

void TransferScriptingObjectWithKey(void* transfer, ScriptingTransferKindKey key, ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* scriptCache,
    MemLabelId listLabel)
{
    uint8_t depthWarning = 0;
    ScriptingTransferContext context { 1, instance, klass, -1, nullptr, transfer, nullptr };
    // The cached list describes the script cache's class; klass goes into the context and serves
    // the fallback below.
    if (const SerializationCommandList* list = GetSerializationCommandList(scriptCache, key, depthWarning))
    {
        RunSerializationCommands(*list, transfer, context);
        return;
    }
    const ScriptingTransferHandlerTable* table = GetTransferKindHandlers(key);
    if (table == nullptr || klass == nullptr)
        return;
    // Reached without a usable script cache or when the cache has no entry for the key. The list
    // is built anew on every such call and freed on return.
    SerializationCommandList list { dynamic_array<SerializationCommand>(listLabel) };
    SerializationBuildState state { klass, &GetCoreScriptingClasses(), 0, key, table, nullptr };
    BuildSerializationCommands(state, list, false, nullptr);
    RunSerializationCommands(list, transfer, context);
}
