/*
 * Resolves animation curves to live values, then reads and writes them. CreateGenericBinding
 * reduces names to hashes or an index; BindGeneric and BindGenericPPtr find the component and fill
 * a BoundValue, whose type code the Get and Set functions then dispatch on. Plain fields go
 * through hash-sorted tables, built from a type tree when a class is first bound; other attributes
 * go through registered custom bindings. Tables and bindings sit in one registry, which must exist
 * before anything registers or binds.
 */
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// Dead zone for curves on booleans: SetBoundFloat takes values from -0.001 to 0.001, both ends
// included, as off.
constexpr float kBoolThreshold = 0.001f;
constexpr uint32_t kNotAnimatableMeta = 0x800000;
// Lets a UInt8 field bind as a boolean; without this flag such a field gets no entry.
constexpr uint32_t kBoolByteMeta = 0x100;
constexpr uint32_t kManagedOffsetBit = 0x80000000u;
constexpr int32_t kAwakeFromAnimation = 16;
constexpr int32_t kScriptingTypeKindValueType = 17;

// Entries and incoming attributes must be hashed alike, as lookups compare only these 32 bits.
// BuildTable takes the same CRC steps piecewise, so "m_Color.r" hashed here equals its running
// hash over "m_Color", "." and "r".
uint32_t HashText(const char* text, size_t length)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, length));
}

struct BindingEntry
{
    uint32_t hash;
    uint32_t offset;            // into the native object, or into the managed object for scripts
    int32_t type;               // BoundValueType
    const TypeRecord* klass;    // for references: the class a referenced object must have
};

// The animatable fields of one class, sorted by hash; never changed once built.
struct BindingTable
{
    ScriptingClassPtr scriptClass = nullptr;  // null for native classes
    const TypeRecord* type = nullptr;
    dynamic_array<BindingEntry> entries { kMemAnimation };
};

struct Registration
{
    const TypeRecord* type;
    int32_t kind;
};
}

// Owns the tables but not the custom bindings: the destructor leaves the pointers in interfaces
// alone, so whoever registers a binding must keep it alive while the registry may use it.
class AnimationBindingRegistry
{
public:
    dynamic_array<Registration> registrations { kMemDynamicArray };
    IAnimationBinding* interfaces[kMaxAnimationBindingKinds] = {};
    dynamic_array<BindingTable*> classTables { kMemAnimation };   // by runtime type index
    dynamic_array<BindingTable*> scriptTables { kMemAnimation };  // searched in order
    uint32_t isActiveHash = HashText("m_IsActive", 10);

    ~AnimationBindingRegistry()
    {
        for (BindingTable* table : classTables)
            DeleteObjectWithLabel(table, kMemAnimation);
        ClearScripts();
    }

    // The list holds raw pointers, so without the clear the next ScriptTable search would read
    // freed tables.
    void ClearScripts()
    {
        for (BindingTable* table : scriptTables)
            DeleteObjectWithLabel(table, kMemAnimation);
        scriptTables.clear();
    }
};

namespace
{
AnimationBindingRegistry* s_Registry = nullptr;

// Bytes that SetBoundFloat writes for a plain type. BuildTable uses it to check that a managed
// field ends inside its object, so a plain type of another width needs its own case here.
int32_t PlainTypeSize(int32_t type)
{
    return type == kBoundBool ? 1 : 4;
}

int32_t ClassifyNode(const TypeTreeIterator& node)
{
    const TypeTreeNode& record = node.GetNode();
    if ((record.m_MetaFlag & kNotAnimatableMeta) != 0)
        return kUnbound;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBoundFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBoundBool;
    if (std::strcmp(type, "UInt8") == 0 && (record.m_MetaFlag & kBoolByteMeta) != 0)
        return kBoundBool;
    if (std::strcmp(type, "int") == 0)
        return kBoundInt;
    return kUnbound;
}

// An enum field: a value type the runtime marks as an enum.
bool IsEnumFieldType(ScriptingFieldPtr field)
{
    ScriptingTypePtr type = field != nullptr ? GetScriptingFieldType(field) : nullptr;
    if (type == nullptr || GetScriptingTypeKind(type) != kScriptingTypeKindValueType)
        return false;
    ScriptingClassPtr klass = GetScriptingClassFromType(type);
    return klass != nullptr && GetScriptingEnumUnderlyingType(klass) != nullptr;
}

// Where a script node's value lies, taken from the runtime's field tables: the class its fields
// belong to and the absolute offset of its first byte in the managed object. Value-type field
// offsets count an object header that embedded values do not have.
struct ManagedPlace
{
    ScriptingClassPtr klass = nullptr;   // class of the node's own value, null when not a value type
    int64_t offset = -1;                 // -1 when the runtime knows no such field
    ScriptingFieldPtr field = nullptr;
};

// Works from the parent's place, one level at a time. Each early return leaves offset at -1 and
// klass null, so lookups of the node's children fail too. A reference field also has a null klass,
// because its members live in another object.
ManagedPlace LocateManagedField(const ManagedPlace& parent, bool topLevel, const char* name)
{
    ManagedPlace place;
    if (parent.klass == nullptr)
        return place;
    ScriptingFieldPtr field = FindScriptingField(parent.klass, name);
    if (field == nullptr)
        return place;
    const int32_t fieldOffset = GetScriptingFieldOffset(field);
    if (fieldOffset < int32_t(kScriptingObjectHeaderSize))
        return place;
    place.field = field;
    // The root has no offset, hence the separate case. Nested example: with a 16-byte header, a
    // structure at 24 and its member reported at 20, the member lies at 24 + 20 - 16 = 28.
    place.offset = topLevel ? fieldOffset : parent.offset + fieldOffset - int32_t(kScriptingObjectHeaderSize);
    ScriptingTypePtr type = GetScriptingFieldType(field);
    if (type != nullptr && GetScriptingTypeKind(type) == kScriptingTypeKindValueType)
        place.klass = GetScriptingClassFromType(type);
    return place;
}

// A reference field of a class standing for a native engine class other than MonoBehaviour and Object.
const TypeRecord* ReferencedNativeType(ScriptingFieldPtr field)
{
    ScriptingTypePtr type = field != nullptr ? GetScriptingFieldType(field) : nullptr;
    if (type == nullptr || GetScriptingTypeKind(type) == kScriptingTypeKindValueType)
        return nullptr;
    const TypeRecord* native = FindNativeTypeForScriptingClass(GetScriptingClassFromType(type));
    if (native == nullptr || native == &MonoBehaviour::s_TypeRecord || native == &Object::s_TypeRecord)
        return nullptr;
    return native;
}

// Builds the table of object's class from its type tree. For a script, managedObject is its
// managed instance: every offset comes from the runtime's field tables, and a field that does not
// lie wholly inside the instance gets no entry.
BindingTable* BuildTable(Object& object, ScriptingClassPtr scriptClass, ScriptingObjectPtr managedObject)
{
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(object, tree, 0);
    const dynamic_array<TypeTreeNode>& nodes = tree.Nodes();

    int64_t managedSize = 0;
    if (managedObject != nullptr)
        managedSize = GetScriptingClassInstanceSize(GetScriptingObjectClass(managedObject));

    BindingTable* table = NewObjectWithLabel<BindingTable>(kMemAnimation);
    table->scriptClass = scriptClass;
    table->type = object.GetTypeRecord();

    // Running CRC and managed place per level of the current path.
    dynamic_array<uint32_t> crcs(kMemTempAlloc);
    dynamic_array<ManagedPlace> places(kMemTempAlloc);
    // Levels serve as indices and the loop admits levels up to nodes.size(), so one extra slot is
    // needed.
    crcs.resize_initialized(nodes.size() + 1, 0);
    places.resize_initialized(nodes.size() + 1, ManagedPlace());
    places[0].klass = scriptClass;
    for (uint32_t index = 1; index < nodes.size(); ++index)
    {
        const TypeTreeIterator node { &tree, index };
        const uint32_t level = nodes[index].m_Level;
        if (level == 0 || level > nodes.size())
            continue;
        const char* name = node.Name();
        // Children follow their parent in the tree, so the slot one level up still holds the
        // parent's state and the prefix need not be hashed again. For "m_Color.r", level 1 holds
        // the state after "m_Color" and level 2 adds "." and "r".
        uint32_t crc = level == 1 ? Crc32Begin() : Crc32Update(crcs[level - 1], ".", 1);
        crc = Crc32Update(crc, name, std::strlen(name));
        // Stored before the skips below, because children of a node that gets no entry still need
        // its hash and place.
        crcs[level] = crc;
        const bool topLevel = level == 1;
        places[level] = scriptClass != nullptr ? LocateManagedField(places[level - 1], topLevel, name) : ManagedPlace();

        const int32_t type = ClassifyNode(node);
        const int32_t offset = node.ByteOffset();
        // An offset of -1 means none but also has the top bit set, so it is ruled out before the
        // bit counts.
        const bool managedOffset = offset != -1 && (uint32_t(offset) & kManagedOffsetBit) != 0;
        if (scriptClass == nullptr)
        {
            if (type != kUnbound && offset != -1 && !managedOffset)
                table->entries.push_back(BindingEntry { Crc32End(crc), uint32_t(offset), type, nullptr });
            continue;
        }
        // Fields of the native behaviour are not the script's; managed fields are located by
        // name in the runtime's tables whatever offset the tree recorded for them.
        if (offset != -1 && !managedOffset)
            continue;
        const ManagedPlace& place = places[level];
        if (type != kUnbound)
        {
            // The end of the value matters, not just its start: in an instance of 40 bytes a float
            // at 36 fits, while one at 40 would end at 44 and is dropped.
            if (place.offset < 0 || place.offset + PlainTypeSize(type) > managedSize)
                continue;
            // Only enums directly on the script get their own code; one inside a nested structure
            // stays kBoundInt. The float accessors treat both codes alike.
            const int32_t bound = type == kBoundInt && topLevel && IsEnumFieldType(place.field) ? kBoundScriptEnumInt : type;
            table->entries.push_back(BindingEntry { Crc32End(crc), uint32_t(place.offset), bound, nullptr });
        }
        else if (topLevel && place.offset >= 0 && place.offset + int64_t(sizeof(void*)) <= managedSize)
        {
            if (const TypeRecord* referenced = ReferencedNativeType(place.field))
                table->entries.push_back(BindingEntry { Crc32End(crc), uint32_t(place.offset), kBoundScriptObjectReference, referenced });
        }
    }
    // Resolve's binary search needs this order. The sort is stable and the search takes the first
    // match, so of two fields with equal hashes the one earlier in the tree wins.
    std::stable_sort(table->entries.begin(), table->entries.end(), [](const BindingEntry& a, const BindingEntry& b) { return a.hash < b.hash; });
    return table;
}

// Builds the table from the first component seen of a class and reuses it for later ones. A
// derived class has its own type index and therefore its own table.
BindingTable* ClassTable(AnimationBindingRegistry& registry, Component& component)
{
    const TypeRecord* type = component.GetTypeRecord();
    const uint32_t index = type->runtimeTypeIndex;
    // Grows to the full type count at once to avoid repeated resizing: index 5 with 300 known
    // types gives 300 slots, the new ones null.
    if (index >= registry.classTables.size())
        registry.classTables.resize_initialized(std::max<size_t>(index + 1, GetTypeRegistry()->GetRuntimeTypeCount()), nullptr);
    if (registry.classTables[index] == nullptr)
        registry.classTables[index] = BuildTable(component, nullptr, nullptr);
    return registry.classTables[index];
}

// Tables are matched by runtime class pointer, so they must be cleared before the managed domain
// that owns those classes goes away.
BindingTable* ScriptTable(AnimationBindingRegistry& registry, MonoBehaviour& behaviour, ScriptingObjectPtr instance)
{
    ScriptingClassPtr klass = GetScriptingObjectClass(instance);
    for (BindingTable* table : registry.scriptTables)
        if (table->scriptClass == klass)
            return table;
    BindingTable* table = BuildTable(behaviour, klass, instance);
    registry.scriptTables.push_back(table);
    return table;
}

// The curve kind must suit the entry: an object-reference curve on a float field, or a float curve
// on a reference, yields null just like an unknown hash.
const TypeRecord* Resolve(const BindingTable& table, const GenericBinding& binding, uint8_t* base, Object& object, BoundValue& bound)
{
    const auto found = std::lower_bound(table.entries.begin(), table.entries.end(), binding.attribute,
        [](const BindingEntry& entry, uint32_t hash) { return entry.hash < hash; });
    // Cleared before the first return, so a failed lookup leaves no pointer from an earlier
    // binding behind.
    bound = BoundValue();
    if (found == table.entries.end() || found->hash != binding.attribute)
        return nullptr;
    const TypeRecord* result = nullptr;
    if (binding.isPPtrCurve == 0)
    {
        if (found->type == kBoundInt || found->type == kBoundScriptEnumInt)
            result = &PlainTypes::Int;
        else if (found->type == kBoundBool)
            result = &PlainTypes::Bool;
        else if (found->type == kBoundFloat)
            result = &PlainTypes::Float;
    }
    else if (found->type == kBoundScriptObjectReference)
        result = found->klass;
    if (result == nullptr)
        return nullptr;
    // base must be what the table's offsets count from: the component for native classes, the
    // managed instance for scripts. targetObject is the engine object either way, as
    // NotifyBoundTarget needs one.
    bound.targetPtr = base + found->offset;
    bound.boundType = found->type;
    bound.targetObject = &object;
    return result;
}

// Returns the first match in component order, so with two copies of a script on one object the
// curves reach only the first.
MonoBehaviour* FindScriptBehaviour(GameObject& gameObject, InstanceID script)
{
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFrom(&MonoBehaviour::s_TypeRecord) && static_cast<MonoBehaviour&>(component).m_Script.GetInstanceID() == script)
            return static_cast<MonoBehaviour*>(&component);
    }
    return nullptr;
}

Object* FindBindingTarget(const GenericBinding& binding, GameObject& gameObject, const TypeRecord* type)
{
    if (type == &MonoBehaviour::s_TypeRecord)
        return FindScriptBehaviour(gameObject, binding.script.GetInstanceID());
    return gameObject.QueryComponentByType(type);
}

const TypeRecord* BindCustom(AnimationBindingRegistry& registry, const GenericBinding& binding, GameObject& gameObject, BoundValue& bound)
{
    const TypeRecord* type = FindTypeByPersistentID(binding.typeID);
    // customType is a byte and can exceed the 38 slots, so it is checked before indexing.
    IAnimationBinding* custom = binding.customType < kMaxAnimationBindingKinds ? registry.interfaces[binding.customType] : nullptr;
    Object* target = type != nullptr ? FindBindingTarget(binding, gameObject, type) : nullptr;
    if (target == nullptr || custom == nullptr)
        return nullptr;
    const TypeRecord* result = custom->BindValue(*target, binding, bound);
    if (result != nullptr)
    {
        // Written after BindValue, so these three values override what the binding may have put
        // there. The accessors reach customBinding through their default case, so a custom kind
        // must differ from the plain codes they test first.
        bound.boundType = binding.customType;
        bound.customBinding = custom;
        bound.targetObject = target;
    }
    return result;
}

const TypeRecord* BindScript(AnimationBindingRegistry& registry, const GenericBinding& binding, GameObject& gameObject, BoundValue& bound)
{
    MonoBehaviour* behaviour = FindScriptBehaviour(gameObject, binding.script.GetInstanceID());
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        // Resolve, which would have cleared the result, is not reached without a managed instance.
        bound.boundType = kUnbound;
        return nullptr;
    }
    BindingTable* table = ScriptTable(registry, *behaviour, instance);
    return Resolve(*table, binding, static_cast<uint8_t*>(static_cast<void*>(instance)), *behaviour, bound);
}

// Writes only a differing value and reports whether it did. Comparison is by value: 0.0 over a
// stored -0.0 is no change, whereas a NaN equals nothing and is written and reported each time.
template<class T>
bool StoreIfDifferent(void* target, T value)
{
    T current;
    std::memcpy(&current, target, sizeof(T));
    if (current == value)
        return false;
    std::memcpy(target, &value, sizeof(T));
    return true;
}
}

AnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return s_Registry;
}

// A second call does nothing, which also keeps the unload callback from being registered twice.
void CreateAnimationBindingRegistry()
{
    if (s_Registry != nullptr)
        return;
    s_Registry = NewObjectWithLabel<AnimationBindingRegistry>(kMemAnimation);
    // Script classes change when the managed domain goes away; their tables are rebuilt on use.
    GetGlobalCallbacks().beforeDomainUnload.Register(ClearScriptBindingTables);
}

void DestroyAnimationBindingRegistry()
{
    if (s_Registry == nullptr)
        return;
    GetGlobalCallbacks().beforeDomainUnload.Unregister(ClearScriptBindingTables);
    DeleteObjectWithLabel(s_Registry, kMemAnimation);
    s_Registry = nullptr;
}

void ClearScriptBindingTables()
{
    if (s_Registry != nullptr)
        s_Registry->ClearScripts();
}

// Kind 0 is refused because a customType of 0 means that no custom binding applies. A null binding
// is accepted, and CreateGenericBinding then passes over that kind.
void RegisterBindingInterface(const TypeRecord* type, int32_t kind, IAnimationBinding* binding)
{
    if (s_Registry == nullptr || type == nullptr || kind <= 0 || kind >= kMaxAnimationBindingKinds)
        return;
    s_Registry->registrations.push_back(Registration { type, kind });
    s_Registry->interfaces[kind] = binding;
}

// Fills in the hashes first, then lets an animator name or a custom binding claim the curve. If
// neither does, the attribute stays a hash for the field tables.
void CreateGenericBinding(const core::string& path, const TypeRecord* type, InstanceID script, const core::string& attribute, bool isPPtrCurve, GenericBinding& binding)
{
    binding = GenericBinding();
    binding.path = HashText(path.data(), path.size());
    binding.attribute = HashText(attribute.data(), attribute.size());
    binding.typeID = type != nullptr ? type->persistentTypeID : -1;
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    binding.script = PPtr<Object>(script);
    if (type == nullptr)
        return;

    // Marks curves on script enum fields. If the script asset or its class is not found,
    // isIntCurve keeps its reset value and the curve is created all the same.
    if (!isPPtrCurve && type->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
    {
        Object* asset = Object::IDToPointer(script);
        ScriptingClassPtr klass = asset != nullptr && asset->IsDerivedFrom(&MonoScript::s_TypeRecord) ? static_cast<MonoScript*>(asset)->GetScriptClass() : nullptr;
        if (klass != nullptr && IsEnumFieldType(FindScriptingField(klass, attribute.c_str())))
            binding.isIntCurve = 1;
    }
    if (!isPPtrCurve && type == &Animator::s_TypeRecord)
    {
        const int32_t index = GetGenericBindingIndex(binding.attribute);
        if (index >= 0)
        {
            // From here on attribute holds an index, not a hash, so customType must be checked
            // before reading it.
            binding.attribute = uint32_t(index);
            binding.customType = kAnimatorNameBinding;
            return;
        }
    }
    if (s_Registry == nullptr)
        return;
    for (const Registration& registration : s_Registry->registrations)
    {
        IAnimationBinding* custom = s_Registry->interfaces[registration.kind];
        if (custom == nullptr || !type->IsDerivedFrom(registration.type))
            continue;
        // The binding may fill in its own data here. Registration order decides when several would
        // accept, and a refusal moves on to the next.
        if (custom->GenerateBinding(attribute.c_str(), isPPtrCurve, binding))
        {
            binding.customType = uint8_t(registration.kind);
            return;
        }
    }
}

bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.typeID == Animator::s_TypeRecord.persistentTypeID && binding.customType == kAnimatorNameBinding;
}

// Custom bindings come first, because their attribute need not be a field hash; the field tables
// would misread it.
const TypeRecord* BindGeneric(const GenericBinding& binding, Transform& target, BoundValue& bound)
{
    if (s_Registry == nullptr)
        return nullptr;
    GameObject& gameObject = target.GetGameObject();
    if (binding.customType != 0)
        return BindCustom(*s_Registry, binding, gameObject, bound);

    const TypeRecord* type = FindTypeByPersistentID(binding.typeID);
    if (type == nullptr)
        return nullptr;
    if (type == &GameObject::s_TypeRecord)
    {
        if (binding.attribute != s_Registry->isActiveHash || binding.path == 0)
            return nullptr;
        bound = BoundValue();
        // The active state has no field address, so targetPtr stays unset and the accessors work
        // through targetObject.
        bound.boundType = kBoundGameObjectActive;
        bound.targetObject = &gameObject;
        return &PlainTypes::Bool;
    }
    if (type == &Animator::s_TypeRecord)
        return &PlainTypes::Float;
    if (type == &MonoBehaviour::s_TypeRecord)
        return BindScript(*s_Registry, binding, gameObject, bound);
    Component* component = gameObject.QueryComponentByType(type);
    if (component == nullptr)
        return nullptr;
    BindingTable* table = ClassTable(*s_Registry, *component);
    return Resolve(*table, binding, reinterpret_cast<uint8_t*>(component), *component, bound);
}

// BuildTable gives native classes no reference entries, so there is no native table to search
// here.
const TypeRecord* BindGenericPPtr(const GenericBinding& binding, Transform& target, BoundValue& bound)
{
    if (s_Registry == nullptr)
        return nullptr;
    GameObject& gameObject = target.GetGameObject();
    if (binding.customType != 0)
        return BindCustom(*s_Registry, binding, gameObject, bound);
    if (binding.typeID == MonoBehaviour::s_TypeRecord.persistentTypeID)
        return BindScript(*s_Registry, binding, gameObject, bound);
    return nullptr;
}

// Unresolved values and references read as 0. Integers beyond 2^24 in magnitude may come back
// rounded, as a float cannot hold them all.
float GetBoundFloat(const BoundValue& bound)
{
    switch (bound.boundType)
    {
        case kUnbound:
        case kBoundScriptObjectReference:
            return 0.0f;
        case kBoundFloat:
            return *static_cast<const float*>(bound.targetPtr);
        case kBoundBool:
            return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive:
            return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        case kBoundInt:
        case kBoundScriptEnumInt:
            return float(*static_cast<const int32_t*>(bound.targetPtr));
        default:
            return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

// The value is converted to the stored type before comparing, so the result speaks of the field,
// not the curve: 3.2 over a stored 3 rounds to 3 and returns false.
bool SetBoundFloat(const BoundValue& bound, float value)
{
    const bool on = value < -kBoolThreshold || value > kBoolThreshold;
    switch (bound.boundType)
    {
        case kUnbound:
        case kBoundScriptObjectReference:
            return false;
        case kBoundFloat:
            return StoreIfDifferent(bound.targetPtr, value);
        case kBoundBool:
            return StoreIfDifferent<uint8_t>(bound.targetPtr, on ? 1 : 0);
        case kBoundGameObjectActive:
            static_cast<GameObject*>(bound.targetObject)->SetActive(on);
            return false;
        case kBoundInt:
        case kBoundScriptEnumInt:
            // Adding a half and rounding down sends halves upward: 2.5 becomes floor(3.0) = 3, and
            // -2.5 becomes floor(-2.0) = -2.
            return StoreIfDifferent(bound.targetPtr, int32_t(std::floor(value + 0.5f)));
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound, value);
            return false;
    }
}

InstanceID GetBoundPPtr(const BoundValue& bound)
{
    if (bound.boundType == kBoundScriptObjectReference)
    {
        ScriptingObjectPtr stored;
        std::memcpy(&stored, bound.targetPtr, sizeof(stored));
        return GetInstanceIDFromScriptingWrapper(stored);
    }
    if (bound.boundType != kUnbound && bound.customBinding != nullptr)
        return bound.customBinding->GetPPtrValue(bound);
    return 0;
}

bool SetBoundPPtr(const BoundValue& bound, InstanceID value)
{
    if (bound.boundType == kBoundScriptObjectReference)
    {
        // An id of 0 and an id without an object both store null, replacing the old reference.
        Object* object = value != 0 ? Object::IDToPointer(value) : nullptr;
        ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
        return StoreIfDifferent(bound.targetPtr, wrapper);
    }
    if (bound.boundType != kUnbound && bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, value);
    return false;
}

// The setters never call this themselves; the caller passes the targetObject it got from binding
// after its writes.
void NotifyBoundTarget(Object& target)
{
    target.AwakeFromLoad(kAwakeFromAnimation);
}
