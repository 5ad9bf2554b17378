/*
 * Collects class records into lookup tables and turns their base pointers into a pre-order
 * numbering, so that a class and its subclasses occupy one unbroken range of runtime indices.
 * Control runs from Create through the Register calls to FinishRegistration; derivation tests and
 * derived-type searches give useful answers only after that. The tables point at records owned by
 * the classes themselves, while placeholders for unknown ids are allocated here. The free
 * functions at the end forward to the process-wide registry and do nothing, or answer null, when
 * there is none.
 */
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Strings/StringUtility.h"

struct TypeRegistry::Tables
{
    // Keyed by the record's own className pointer, so that string must live as long as the
    // registry.
    OpenHashMap<const char*, TypeRecord*> byName { kMemHashMap };
    OpenHashMap<int32_t, TypeRecord*> byID { kMemHashMap };
    // An ordered map, since its iteration by ascending id is what fixes the order of the class
    // callbacks.
    std::map<PersistentTypeID, ClassCallbacks> callbacks;
    ReadWriteLock placeholderLock;
    OpenHashMap<int32_t, TypeRecord*> placeholders { kMemHashMap };
    // Classes without a persistent id, which byID could not tell apart.
    dynamic_array<TypeRecord*> treeOnly { kMemBaseObject };
};

namespace
{
TypeRegistry* s_TypeRegistry = nullptr;

// The persistent id of a class that no file stores: it joins the class tree, so derivation tests
// hold for its objects, but is found neither by id nor by name and has no class callbacks.
const PersistentTypeID kNoPersistentTypeID = -1;

// A node of the class tree while it is numbered.
struct TreeNode
{
    TypeRecord* record;
    int32_t firstChild;   // -1 when none
    int32_t nextSibling;  // -1 when none
};

// Builds the tree in two passes: Place appends a node per record and links it under its base, then
// Number hands out the final indices. In between, a record's runtimeTypeIndex holds its node
// position, which is how IsPlaced recognises it.
class ClassTreeBuilder
{
public:
    explicit ClassTreeBuilder(dynamic_array<TreeNode>& nodes) : m_Nodes(nodes) {}

    // The node of record, placing its bases first; -1 when the tree is full.
    int32_t Place(TypeRecord* record)
    {
        if (IsPlaced(record))
            return static_cast<int32_t>(record->runtimeTypeIndex);
        int32_t parent = -1;
        if (record->base != nullptr)
        {
            // The recursion puts a base at a lower node position than its subclasses, which the
            // numbering loop relies on. It also brings in a base that was never registered itself.
            // The cast is needed because placing writes to the record.
            parent = Place(const_cast<TypeRecord*>(record->base));
            if (parent < 0)
                return -1;
        }
        // Checked here as well as in Register, because bases reached only through a pointer were
        // not counted there.
        if (m_Nodes.size() >= kMaxRuntimeTypeCount)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Type %s (ClassID %d) is left out of the class tree: it holds at most %u types.",
                record->className, record->persistentTypeID, static_cast<unsigned>(kMaxRuntimeTypeCount));
            return -1;
        }
        const int32_t node = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(TreeNode { record, -1, -1 });
        record->runtimeTypeIndex = static_cast<RuntimeTypeIndex>(node);
        if (parent >= 0)
            LinkChild(parent, node);
        return node;
    }

    // Pre-order numbering from start; returns the subtree size.
    uint32_t Number(int32_t node, uint32_t start)
    {
        // Starts at 1 for the node itself. A class numbered from 3 with two leaf children gives
        // them 3 + 1 = 4 and 3 + 2 = 5 and returns 3, so its range is 3 to 5.
        uint32_t size = 1;
        for (int32_t child = m_Nodes[node].firstChild; child >= 0; child = m_Nodes[child].nextSibling)
            size += Number(child, start + size);
        m_Nodes[node].record->runtimeTypeIndex = start;
        m_Nodes[node].record->descendantCount = size;
        return size;
    }

private:
    bool IsPlaced(const TypeRecord* record) const
    {
        const RuntimeTypeIndex index = record->runtimeTypeIndex;
        // An index left from an earlier numbering can be in range, so the node must also point
        // back at this record. The unassigned value is too large to pass the first test.
        return index < m_Nodes.size() && m_Nodes[index].record == record;
    }

    // Children stay sorted by class name (strcmp ascending).
    void LinkChild(int32_t parent, int32_t node)
    {
        const char* name = m_Nodes[node].record->className;
        // Points at the field that will hold the new node, so inserting at the head and in the
        // middle are the same step. With Joint already linked, Collider stops at once and goes in
        // front of it.
        int32_t* link = &m_Nodes[parent].firstChild;
        while (*link >= 0 && std::strcmp(m_Nodes[*link].record->className, name) < 0)
            link = &m_Nodes[*link].nextSibling;
        m_Nodes[node].nextSibling = *link;
        *link = node;
    }

    dynamic_array<TreeNode>& m_Nodes;
};
}

TypeRegistry::TypeRegistry() : m_Tables(NewObjectWithLabel<Tables>(kMemBaseObject)) {}

TypeRegistry::~TypeRegistry()
{
    // Placeholders are the only records the registry allocates; all others are storage of the
    // classes and stay.
    for (auto& entry : m_Tables->placeholders)
        DeleteObjectWithLabel(entry.value, kMemBaseObject);
    m_RuntimeTypeCount = 0;
    DeleteObjectWithLabel(m_Tables, kMemBaseObject);
}

void TypeRegistry::Create()
{
    // A second call keeps the existing registry and its types.
    if (s_TypeRegistry == nullptr)
        s_TypeRegistry = NewObjectWithLabel<TypeRegistry>(kMemBaseObject);
}

void TypeRegistry::Destroy()
{
    DeleteObjectWithLabel(s_TypeRegistry, kMemBaseObject);
    s_TypeRegistry = nullptr;
}

TypeRegistry* GetTypeRegistry()
{
    return s_TypeRegistry;
}

bool TypeRegistry::CheckIDConflict(PersistentTypeID id, const char* className) const
{
    const TypeRecord* existing = m_Tables->byID.Get(id, nullptr);
    if (existing == nullptr)
        return false;
    LogFormatted(kLogModeError, 0, __LINE__, "ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
        id, className, existing->className);
    return true;
}

uint32_t TypeRegistry::CountTreeTypes() const
{
    uint32_t count = 0;
    // Excluded records are in byID too but take no place in the runtime table.
    for (auto& entry : m_Tables->byID)
        count += entry.value->isExcluded ? 0 : 1;
    return count + static_cast<uint32_t>(m_Tables->treeOnly.size());
}

void TypeRegistry::Register(const TypeRegistrationDesc& desc)
{
    if (desc.storage == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Type %s (ClassID %d) has no record storage and is not registered.",
            desc.init.className ? desc.init.className : "", desc.init.persistentTypeID);
        return;
    }
    // All such classes share one id, so the storage address tells them apart. Registering the same
    // storage again changes nothing and keeps the record's numbering.
    if (desc.init.persistentTypeID == kNoPersistentTypeID)
    {
        for (TypeRecord* registered : m_Tables->treeOnly)
        {
            if (registered == desc.storage)
                return;
        }
        if (CountTreeTypes() >= kMaxRuntimeTypeCount)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Type %s is not registered: the type registry holds at most %u types.",
                desc.init.className, static_cast<unsigned>(kMaxRuntimeTypeCount));
            return;
        }
        *desc.storage = desc.init;
        m_Tables->treeOnly.push_back(desc.storage);
        return;
    }
    const bool conflict = CheckIDConflict(desc.init.persistentTypeID, desc.init.className);
    // A class on a used id replaces an entry instead of adding one, so it is let through even when
    // the table is full.
    if (!conflict && !desc.init.isExcluded && CountTreeTypes() >= kMaxRuntimeTypeCount)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Type %s (ClassID %d) is not registered: the type registry holds at most %u types.",
            desc.init.className, desc.init.persistentTypeID, static_cast<unsigned>(kMaxRuntimeTypeCount));
        return;
    }

    *desc.storage = desc.init;
    // The slot is overwritten whether or not the id was taken, so the later class wins. The copy
    // above also replaced any numbering in the record, so FinishRegistration has to follow.
    TypeRecord** byID = m_Tables->byID.FindOrAdd(desc.init.persistentTypeID);
    if (byID != nullptr)
        *byID = desc.storage;

    const ClassCallbacks& callbacks = desc.callbacks;
    if (callbacks.initialize || callbacks.postInitialize || callbacks.cleanup)
        m_Tables->callbacks[desc.init.persistentTypeID] = callbacks;

    // Placed after the callbacks, so an excluded class still has them run although no name leads
    // to it.
    if (desc.init.isExcluded)
        return;
    TypeRecord** byName = m_Tables->byName.FindOrAdd(desc.storage->className);
    if (byName != nullptr)
        *byName = desc.storage;
}

void TypeRegistry::RegisterPlainType(PersistentTypeID id, TypeRecord* storage, const char* name, const char* classNamespace)
{
    // Value-initialisation leaves base and factory null, which makes the type a root of its own in
    // the class tree.
    TypeRegistrationDesc desc {};
    desc.init.className = name;
    desc.init.classNamespace = classNamespace ? classNamespace : "";
    desc.init.moduleName = "undefined";
    desc.init.persistentTypeID = id;
    desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    desc.storage = storage;
    Register(desc);
}

// Places all records, clears the temporary node positions, numbers each root's subtree and fills
// the runtime table. It starts from the tables each time, so it can be run again after further
// registrations.
void TypeRegistry::FinishRegistration()
{
    dynamic_array<TreeNode> nodes(kMemTempAlloc);
    nodes.reserve(m_Tables->byID.size() + 1);
    ClassTreeBuilder builder(nodes);

    // The class with id 0 goes first so that it becomes node 0 and, being a root, gets runtime
    // index 0. The hash map below gives no such order.
    TypeRecord* object = m_Tables->byID.Get(0, nullptr);
    if (object != nullptr && !object->isExcluded)
        builder.Place(object);
    for (auto& entry : m_Tables->byID)
    {
        if (!entry.value->isExcluded)
            builder.Place(entry.value);
    }
    for (TypeRecord* record : m_Tables->treeOnly)
        builder.Place(record);

    // From here on the unassigned value means not yet numbered, so the node positions must go.
    // Excluded records are reached through byID, and the second loop adds tree-only records and
    // bases that were never registered.
    for (auto& entry : m_Tables->byID)
        entry.value->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    for (TreeNode& node : nodes)
        node.record->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;

    uint32_t total = 0;
    for (size_t node = 0; node < nodes.size(); ++node)
    {
        // Bases precede their subclasses in nodes, so a node still unassigned here is a root. Ten
        // classes under the first root take 0 to 9, and a plain type after them gets 10.
        if (nodes[node].record->runtimeTypeIndex == kRuntimeTypeIndexUnassigned)
            total += builder.Number(static_cast<int32_t>(node), total);
    }

    // Place stops at the table's capacity, so the writes below stay inside the array.
    m_RuntimeTypeCount = total;
    for (TreeNode& node : nodes)
        m_RuntimeTypes[node.record->runtimeTypeIndex] = node.record;
}

const TypeRecord* TypeRegistry::FindTypeByPersistentID(PersistentTypeID id) const
{
    return m_Tables->byID.Get(id, nullptr);
}

const TypeRecord* TypeRegistry::FindTypeByName(const char* name, int caseMode) const
{
    if (name == nullptr)
        return nullptr;
    if (caseMode == 0)
        return m_Tables->byName.Get(name, nullptr);
    // A linear scan, as the hash only serves exact names. If several names differ only in case,
    // the table's order decides which is found.
    for (auto& entry : m_Tables->byName)
    {
        if (StrICmp(entry.key, name) == 0)
            return entry.value;
    }
    return nullptr;
}

const TypeRecord* TypeRegistry::GetPlaceholderType(PersistentTypeID id)
{
    {
        ReadWriteLock::AutoReadLock lock(m_Tables->placeholderLock);
        // The common case: ids seen before need only the shared lock.
        if (TypeRecord* found = m_Tables->placeholders.Get(id, nullptr))
            return found;
    }

    // The read lock is released before this one is taken, so another thread may add the same id in
    // between; the insert below settles who wins.
    ReadWriteLock::AutoWriteLock lock(m_Tables->placeholderLock);
    TypeRecord* record = NewObjectWithLabel<TypeRecord>(kMemBaseObject);
    *record = TypeRecord {};
    record->className = "[UNREGISTERED]";
    record->classNamespace = "";
    record->moduleName = "undefined";
    record->persistentTypeID = id;
    record->size = -1;
    // With a descendantCount of 0 nothing derives from a placeholder, not even itself, and this
    // index lies outside every numbered range.
    record->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;

    auto inserted = m_Tables->placeholders.insert(id, record);
    if (inserted.first == m_Tables->placeholders.end())
    {
        // Out of memory: the record still answers, it is only not shared.
        return record;
    }
    // Another thread was first: its record is returned and this one dropped, so that an id keeps
    // one address.
    if (!inserted.second)
        DeleteObjectWithLabel(record, kMemBaseObject);
    return inserted.first->value;
}

void TypeRegistry::FindAllDerivedTypes(const TypeRecord* base, dynamic_array<const TypeRecord*>& output, bool onlyConcrete) const
{
    if (base == nullptr)
        return;
    // The subtree is the run of indices from here, with base itself at offset 0. A placeholder has
    // a count of 0 and adds nothing; output is appended to, not cleared.
    const RuntimeTypeIndex first = base->runtimeTypeIndex;
    for (uint32_t offset = 0; offset < base->descendantCount; ++offset)
    {
        const TypeRecord* record = GetRuntimeType(first + offset);
        if (record == nullptr || (onlyConcrete && record->isAbstract))
            continue;
        output.push_back(record);
    }
}

void TypeRegistry::InitializeAllClasses()
{
    for (auto& entry : m_Tables->callbacks)
    {
        if (entry.second.initialize)
            entry.second.initialize();
    }
}

void TypeRegistry::PostInitializeAllClasses()
{
    // A separate pass, so that when it follows InitializeAllClasses, a callback here can rely on
    // the initialise step of every class.
    for (auto& entry : m_Tables->callbacks)
    {
        if (entry.second.postInitialize)
            entry.second.postInitialize();
    }
}

void TypeRegistry::CleanupAllClasses()
{
    // Walks backwards, so a class is cleaned up before those with lower ids that were initialised
    // ahead of it.
    for (auto entry = m_Tables->callbacks.rbegin(); entry != m_Tables->callbacks.rend(); ++entry)
    {
        if (entry->second.cleanup)
            entry->second.cleanup();
    }
}

void RegisterType(const TypeRegistrationDesc& desc)
{
    // Without a registry the class is dropped silently, so TypeRegistry::Create must come first.
    if (s_TypeRegistry != nullptr)
        s_TypeRegistry->Register(desc);
}

const TypeRecord* FindTypeByPersistentID(PersistentTypeID id)
{
    return s_TypeRegistry ? s_TypeRegistry->FindTypeByPersistentID(id) : nullptr;
}

const TypeRecord* FindTypeByPersistentIDOrPlaceholder(PersistentTypeID id)
{
    // The one case that answers null; with a registry, an unknown id gets a placeholder.
    if (s_TypeRegistry == nullptr)
        return nullptr;
    if (const TypeRecord* found = s_TypeRegistry->FindTypeByPersistentID(id))
        return found;
    return s_TypeRegistry->GetPlaceholderType(id);
}

const TypeRecord* FindTypeByName(const char* name, int caseMode)
{
    return s_TypeRegistry ? s_TypeRegistry->FindTypeByName(name, caseMode) : nullptr;
}

void FindAllDerivedTypes(const TypeRecord* base, dynamic_array<const TypeRecord*>& output, bool onlyConcrete)
{
    if (s_TypeRegistry != nullptr)
        s_TypeRegistry->FindAllDerivedTypes(base, output, onlyConcrete);
}

const TypeRecord* GetTypeByRuntimeTypeIndex(RuntimeTypeIndex index)
{
    return s_TypeRegistry ? s_TypeRegistry->GetRuntimeType(index) : nullptr;
}
