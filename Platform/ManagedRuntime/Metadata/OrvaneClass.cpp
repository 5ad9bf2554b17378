/*
 * Builds the runtime's class records and answers lookups and queries on them. Nodes put themselves
 * on a global list as they are constructed; OrvaneBuildRegisteredClasses turns each into a record,
 * has it described through OrvaneClassBuilder, then links parents, reference offsets, vtables and
 * interfaces, and fills the name table. Array classes are created on demand and, once the build is
 * done, linked at once. The class table and its recursive mutex are shared by these steps, while
 * static constructors run under a mutex of their own. The C functions at the end expose the
 * finished records.
 */
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneDomain.h"
#include "Platform/ManagedRuntime/OrvaneLog.h"

namespace
{
// Initialized with a constant, so it is ready before any node constructor runs, whatever order the
// files' static objects are constructed in.
OrvaneClassNode* s_FirstNode = nullptr;

// What linking needs beyond the class record; only touched while classes are built.
struct LinkInfo
{
    OrvaneClassNode* node = nullptr;
    std::vector<OrvaneClass*> declaredInterfaces;
    std::vector<OrvaneClass*> nested;
    // Makes the class count as holding references even if no field yields an offset.
    bool hiddenReferences = false;
    int state = 0;                          // 0 not linked, 1 linking, 2 linked
};

// Holds what building and lookup share. Both maps whose entries are held by reference, links and
// multiArrays, keep references to their elements valid when others are inserted. Link and
// OrvaneArrayClassOfRank depend on that, so a container that moves its elements would break them.
struct ClassTable
{
    std::recursive_mutex mutex;             // array classes and linking may nest
    std::vector<OrvaneClass*> classes;
    std::unordered_map<std::string, OrvaneClass*> byName;
    std::unordered_map<const OrvaneClass*, LinkInfo> links;
    std::map<std::pair<const OrvaneClass*, int32_t>, OrvaneClass*> multiArrays;     // by element class and rank
    // While false, a new array class just joins `classes` and waits for the build's link loop;
    // once true, CreateArrayClass links it itself.
    bool built = false;
};

ClassTable& Table()
{
    static ClassTable* table = new ClassTable();
    return *table;
}

// Zero bytes separate the parts because they cannot occur inside the C strings, so namespace "A"
// with name "BC" and namespace "AB" with name "C" give different keys.
std::string NameKey(const OrvaneImage* image, const char* nameSpace, const char* name)
{
    std::string key = image->fileName;
    key.push_back('\0');
    key += nameSpace;
    key.push_back('\0');
    key += name;
    return key;
}

// Gives a class record its permanent copy of a builder's list. An empty list becomes null, so
// readers have to go by the count stored beside the pointer. OrvaneMethod and OrvaneField items
// are copied member by member, and the arrays they point at are shared.
template<class T>
const T* CopyArray(const std::vector<T>& items)
{
    if (items.empty())
        return nullptr;
    T* copy = new T[items.size()];
    std::copy(items.begin(), items.end(), copy);
    return copy;
}

// Fills vtable and interface slots that have no implementation, so a call through one raises a
// managed exception instead of jumping to null.
[[noreturn]] void AbstractMethodCalled()
{
    OrvaneRaiseMissingMethod("abstract method without implementation");
}

// Reserves the record and its vtable in one block, so the slot count has to be known here and
// cannot grow later. Running out of memory aborts the process, which is why callers use the result
// unchecked.
OrvaneClass* AllocateClass(int32_t vtableSize)
{
    const size_t size = sizeof(OrvaneClass) + sizeof(OrvaneVTableSlot) * static_cast<size_t>(vtableSize);
    void* memory = OrvaneGCAllocateUncollectable(size);
    if (memory == nullptr)
    {
        OrvaneLog("Managed runtime: out of memory while building classes");
        std::abort();
    }
    OrvaneClass* klass = new (memory) OrvaneClass();
    klass->vtableSize = vtableSize;
    return klass;
}

// Each record embeds its two type descriptors, one by value and one by reference, both pointing
// back at the class. Their addresses stay the same when InflatedFrom calls this again to change
// the kind, so pointers taken earlier remain good.
void SetTypes(OrvaneClass* klass, int32_t kind)
{
    klass->byValue = OrvaneType { kind, false, klass };
    klass->byReference = OrvaneType { kind, true, klass };
}

bool IsReferenceKind(int32_t kind, const OrvaneClass* klass)
{
    switch (kind)
    {
        case kOrvaneTypeString:
        case kOrvaneTypeClass:
        case kOrvaneTypeObject:
        case kOrvaneTypeArray:
        case kOrvaneTypeMultiArray:
            return true;
        // A generic instance can be a class or a struct, and the kind alone does not tell which.
        case kOrvaneTypeGenericInstance:
            return !klass->isValueType;
        default:
            return false;
    }
}

void Link(OrvaneClass* klass);

// Lists the ancestors from the root down to the class itself, so an ancestor of known depth is
// found with one index. For Object, A, B in a line, B gets depth 2 and { Object, A, B }. The
// parent's list is copied, so the parent must be linked first.
void LinkSupertypes(OrvaneClass* klass)
{
    OrvaneClass* parent = klass->parent;
    klass->depth = parent != nullptr ? parent->depth + 1 : 0;
    klass->supertypes = new OrvaneClass*[klass->depth + 1];
    for (int32_t i = 0; i < klass->depth; ++i)
        klass->supertypes[i] = parent->supertypes[i];
    klass->supertypes[klass->depth] = klass;
}

// Collects where an instance holds references, as offsets from the start of the object, header
// included. The parent's offsets come first, then each instance field adds its own; fields that
// are structs contribute the offsets inside them. The liveness walk reads this list to find what
// an object refers to.
void LinkReferences(OrvaneClass* klass, bool hiddenReferences)
{
    std::vector<int32_t> offsets;
    bool hasReferences = hiddenReferences;
    if (klass->parent != nullptr && !klass->isValueType)
    {
        hasReferences |= klass->parent->hasReferences;
        offsets.assign(klass->parent->referenceOffsets, klass->parent->referenceOffsets + klass->parent->referenceOffsetCount);
    }
    for (int32_t i = 0; i < klass->fieldCount; ++i)
    {
        const OrvaneField& field = klass->fields[i];
        // Static fields are not part of an instance; PushStatics in the liveness code reads them
        // through their address.
        if ((field.flags & kOrvaneFieldStatic) != 0 || field.type->byReference)
            continue;
        OrvaneClass* fieldClass = field.type->klass;
        if (IsReferenceKind(field.type->kind, fieldClass))
        {
            hasReferences = true;
            offsets.push_back(field.offset);
            continue;
        }
        // A value type may describe a field of its own type; its offsets are still being gathered
        // at this point, so there is nothing to take from it.
        if (!fieldClass->isValueType || fieldClass == klass)
            continue;
        // The struct may come later in build order, so it is linked now to have its offsets ready.
        Link(fieldClass);
        hasReferences |= fieldClass->hasReferences;
        // The struct's offsets include a header that an embedded value lacks, so one header is
        // taken off. With a 16-byte header, a struct field at 24 and an inner reference recorded
        // at 24 (byte 8 of the value), the result is 24 + 24 - 16 = 32.
        for (int32_t j = 0; j < fieldClass->referenceOffsetCount; ++j)
            offsets.push_back(field.offset + fieldClass->referenceOffsets[j] - static_cast<int32_t>(sizeof(OrvaneObject)));
    }
    klass->hasReferences = hasReferences;
    klass->referenceOffsets = CopyArray(offsets);
    klass->referenceOffsetCount = static_cast<int32_t>(offsets.size());
}

// Stores the address of `method`, so the argument must be an element of the class's committed
// arrays and not a temporary. A method without code replaces the descriptor but keeps the code
// already in the slot. Slots outside the vtable, including the negative ones of non-virtual
// methods, are ignored.
void FillSlot(OrvaneClass* klass, const OrvaneMethod& method)
{
    OrvaneVTableSlot* vtable = klass->VTable();
    if (method.slot >= 0 && method.slot < klass->vtableSize)
        vtable[method.slot] = OrvaneVTableSlot { method.code != nullptr ? method.code : vtable[method.slot].code, &method };
}

// Fills the table in layers, each overwriting the one before: the abstract stub everywhere, the
// parent's slots, then the class's own methods. With 4 slots in the parent and 6 here, slots 0 to
// 3 are inherited, and 4 and 5 keep the stub until a method claims them.
void LinkVTable(OrvaneClass* klass)
{
    OrvaneVTableSlot* vtable = klass->VTable();
    for (int32_t slot = 0; slot < klass->vtableSize; ++slot)
        vtable[slot] = OrvaneVTableSlot { reinterpret_cast<void*>(&AbstractMethodCalled), nullptr };
    if (klass->parent != nullptr)
    {
        const int32_t inherited = std::min(klass->vtableSize, klass->parent->vtableSize);
        std::copy(klass->parent->VTable(), klass->parent->VTable() + inherited, vtable);
        klass->hasFinalizer = klass->parent->hasFinalizer;
    }
    // Slot numbers of an interface's methods index that interface's own slot list, which
    // LinkInterfaces builds for each implementing class, so they are not entered in a vtable.
    if (klass->isInterface)
        return;
    for (int32_t i = 0; i < klass->methodCount; ++i)
    {
        const OrvaneMethod& method = klass->methods[i];
        FillSlot(klass, method);
        // System.Object's own Finalize does nothing; only overrides make a class finalizable.
        if (klass->parent != nullptr && method.code != nullptr && std::strcmp(method.name, "Finalize") == 0)
            klass->hasFinalizer = true;
    }
    for (int32_t i = 0; i < klass->inflatedMethodCount; ++i)
        FillSlot(klass, klass->inflatedMethods[i]);
}

// Compares descriptor addresses, not their contents. Both methods must have the same parameter
// count; the loop trusts a's count for b.
bool SameParameterTypes(const OrvaneMethod& a, const OrvaneMethod& b)
{
    for (int32_t i = 0; i < a.parameterCount; ++i)
    {
        if (a.parameters[i] != b.parameters[i])
            return false;
    }
    return true;
}

// The implementation of an interface method: the most derived instance method of that name and
// parameter count, called through its vtable slot when it is virtual. Among overloads of one
// count, the one whose parameter types are exactly the interface method's is preferred.
OrvaneVTableSlot ImplementationOf(OrvaneClass* klass, const OrvaneClass* interfaceClass, const OrvaneMethod& interfaceMethod)
{
    const std::string qualified = OrvaneClassFullName(interfaceClass) + "." + interfaceMethod.name;
    // The nearest class with a match wins. Within one class the qualified name, such as
    // "Game.IShape.Area", is tried before plain "Area", so an explicit implementation takes
    // precedence over a public method of the same name.
    for (OrvaneClass* current = klass; current != nullptr; current = current->parent)
    {
        for (const char* name : { qualified.c_str(), interfaceMethod.name })
        {
            const OrvaneMethod* found = nullptr;
            for (int32_t i = 0; i < current->methodCount; ++i)
            {
                const OrvaneMethod& method = current->methods[i];
                if (method.code == nullptr || (method.flags & kOrvaneMethodStatic) != 0 || method.parameterCount != interfaceMethod.parameterCount)
                    continue;
                if (std::strcmp(method.name, name) != 0)
                    continue;
                // The first candidate is kept as a fallback. A later one replaces it only if its
                // parameter types match exactly, and such a match ends the search.
                if (found == nullptr || SameParameterTypes(method, interfaceMethod))
                    found = &method;
                if (SameParameterTypes(method, interfaceMethod))
                    break;
            }
            if (found == nullptr)
                continue;
            // Reading klass's own vtable, not found->code, picks up an override made below the
            // class where the method was found. LinkVTable must therefore have run before
            // LinkInterfaces.
            if (found->slot >= 0 && found->slot < klass->vtableSize)
                return klass->VTable()[found->slot];
            return OrvaneVTableSlot { found->code, found };
        }
    }
    // Nothing implements the method: calls raise an exception, while the descriptor still names
    // the interface method.
    return OrvaneVTableSlot { reinterpret_cast<void*>(&AbstractMethodCalled), &interfaceMethod };
}

// Adds an interface and those it inherits, each once. Entering it in the list before its own
// parents are visited means that an interface reached along two paths, or in a circle, is stopped
// by the check at the top.
void CollectInterfaces(OrvaneClass* interfaceClass, std::vector<OrvaneClass*>& interfaces)
{
    if (std::find(interfaces.begin(), interfaces.end(), interfaceClass) != interfaces.end())
        return;
    Link(interfaceClass);
    interfaces.push_back(interfaceClass);
    for (OrvaneClass* inherited : Table().links[interfaceClass].declaredInterfaces)
        CollectInterfaces(inherited, interfaces);
}

// Builds one entry per interface with the implementation of each of its methods. Interfaces of the
// parent are worked out again for this class instead of sharing the parent's slots, because a
// method here may override or replace the inherited implementation.
void LinkInterfaces(OrvaneClass* klass, const std::vector<OrvaneClass*>& declared)
{
    std::vector<OrvaneClass*> interfaces;
    if (klass->parent != nullptr)
    {
        for (int32_t i = 0; i < klass->parent->interfaceCount; ++i)
            interfaces.push_back(klass->parent->interfaces[i].interfaceClass);
    }
    for (OrvaneClass* interfaceClass : declared)
        CollectInterfaces(interfaceClass, interfaces);
    // An interface gets no entries of its own. The ones it inherits stay in its
    // declaredInterfaces, where CollectInterfaces finds them for the implementing classes.
    if (klass->isInterface || interfaces.empty())
    {
        klass->interfaceCount = 0;
        return;
    }
    OrvaneInterfaceEntry* entries = new OrvaneInterfaceEntry[interfaces.size()];
    for (size_t i = 0; i < interfaces.size(); ++i)
    {
        OrvaneClass* interfaceClass = interfaces[i];
        // At least one slot is allocated, so an interface without methods still has storage behind
        // its entry.
        OrvaneVTableSlot* slots = new OrvaneVTableSlot[std::max(interfaceClass->methodCount, 1)];
        for (int32_t m = 0; m < interfaceClass->methodCount; ++m)
        {
            const OrvaneMethod& method = interfaceClass->methods[m];
            // Interface slots run from 0 to methodCount - 1; a number outside that range has no
            // place in the list.
            if (method.slot >= 0 && method.slot < interfaceClass->methodCount)
                slots[method.slot] = ImplementationOf(klass, interfaceClass, method);
        }
        entries[i] = OrvaneInterfaceEntry { interfaceClass, slots };
    }
    klass->interfaces = entries;
    klass->interfaceCount = static_cast<int32_t>(interfaces.size());
}

// Arrays have no described fields, so referenceOffsets stays empty and hasReferences follows from
// the element: an array of references has them, an array of structs only if the struct does. The
// element is linked first because its hasReferences is read here.
void LinkArray(OrvaneClass* klass)
{
    Link(klass->elementClass);
    klass->hasReferences = !klass->elementClass->isValueType || klass->elementClass->hasReferences;
    LinkSupertypes(klass);
    LinkVTable(klass);
}

// Completes a class once whatever it depends on is complete, so the build may call it in any
// order. The reference to the LinkInfo stays good although the recursive calls add entries to the
// map.
void Link(OrvaneClass* klass)
{
    if (klass == nullptr)
        return;
    LinkInfo& info = Table().links[klass];
    // State 1 counts as visited too, which ends the recursion when classes refer to each other in
    // a circle. The caller then sees a record that is only partly linked.
    if (info.state != 0)
        return;
    info.state = 1;
    Link(klass->parent);
    if (klass->elementClass != nullptr)
    {
        LinkArray(klass);
        info.state = 2;
        return;
    }
    // The order matters: reference offsets and the vtable take from the linked parent, and
    // LinkInterfaces reads the vtable filled just before it.
    LinkSupertypes(klass);
    LinkReferences(klass, info.hiddenReferences);
    LinkVTable(klass);
    LinkInterfaces(klass, info.declaredInterfaces);
    if (!info.nested.empty())
    {
        klass->nestedTypes = CopyArray(info.nested);
        klass->nestedTypeCount = static_cast<int32_t>(info.nested.size());
    }
    // With no static constructor there is nothing to run, so the class starts out initialized.
    if (klass->staticConstructor == nullptr)
        klass->initState.store(kOrvaneClassInitDone, std::memory_order_release);
    info.state = 2;
}

// Enters top-level classes only. Nested ones are found through their outer class, and inflated
// classes, arrays and generic parameters are not looked up by name.
void AddToNameTable(OrvaneClass* klass)
{
    if (klass->declaringType != nullptr || klass->isInflated || klass->elementClass != nullptr || klass->byValue.kind == kOrvaneTypeGenericParameter)
        return;
    auto inserted = Table().byName.emplace(NameKey(klass->image, klass->nameSpace, klass->name), klass);
    if (!inserted.second)
        OrvaneLog("Managed runtime: class %s.%s is registered twice in %s; the first one stays",
            klass->nameSpace, klass->name, klass->image->fileName.c_str());
}

OrvaneClass* CreateClassOfNode(OrvaneClassNode* node)
{
    OrvaneClass* klass = AllocateClass(node->info.vtableSize);
    klass->name = node->name;
    klass->nameSpace = node->nameSpace;
    klass->image = OrvaneImageNamed(node->imageName);
    klass->isValueType = node->info.isValueType;
    klass->isEnum = node->info.isEnum;
    // valueSize is the room a variable or array element takes, instanceSize that of the object on
    // the heap. With a 16-byte header, a 4-byte struct gets 4 and 20; a class of size 32 gets the
    // size of a pointer and 32.
    klass->valueSize = node->info.isValueType ? node->info.size : static_cast<int32_t>(sizeof(void*));
    klass->instanceSize = node->info.isValueType ? node->info.size + static_cast<int32_t>(sizeof(OrvaneObject)) : node->info.size;
    klass->flags = kOrvaneClassPublic;
    if (node->info.isValueType)
        klass->flags |= kOrvaneClassSealed;
    SetTypes(klass, node->info.kind);
    return klass;
}
}

OrvaneClassNode::OrvaneClassNode(const OrvaneCppInfo& cppInfo, const char* nameSpace_, const char* name_, const char* imageName_,
    OrvaneClass* (*baseClass_)(), void (*describe_)(OrvaneClass*))
    : info(cppInfo), nameSpace(nameSpace_), name(name_), imageName(imageName_), baseClass(baseClass_), describe(describe_)
{
    // Pushing at the front needs no allocation while static objects are constructed. A node
    // constructed after the build has run is not picked up, since the list is walked once.
    next = s_FirstNode;
    s_FirstNode = this;
}

// Collects members until Commit. fieldAttributes[i] belongs to fields[i], and parameters[i] and
// methodAttributes[i] to methods[i], so these lists must grow and shrink together. The vectors may
// move as they grow, so pointers to their elements are not handed out before the final copy
// exists.
struct OrvaneClassBuilder::Pending
{
    std::vector<OrvaneField> fields;
    std::vector<std::vector<OrvaneClass*>> fieldAttributes;
    std::vector<OrvaneMethod> methods;
    std::vector<std::vector<const OrvaneType*>> parameters;
    std::vector<std::vector<OrvaneClass*>> methodAttributes;
    std::vector<OrvaneClass*> attributes;
    std::vector<OrvaneClass*> genericArguments;
    std::vector<OrvaneMethod> inflatedMethods;
    std::vector<std::vector<const OrvaneType*>> inflatedParameters;
    std::vector<std::vector<OrvaneClass*>> inflatedArguments;
};

OrvaneClassBuilder::OrvaneClassBuilder(OrvaneClass* klass) : m_Class(klass), m_Pending(new Pending()) {}
// Drops what was gathered without committing it, so a description has to end with Commit to take
// effect.
OrvaneClassBuilder::~OrvaneClassBuilder() { delete m_Pending; }

// Records offsets from the start of the object for every class. A struct's offset arrives counted
// from its first byte, so the header is added: with a 16-byte header, 8 becomes 24. LinkReferences
// takes the header off again when the struct is embedded.
void OrvaneClassBuilder::Field(const char* name, size_t offset, const OrvaneType* type, uint32_t flags)
{
    const int32_t header = m_Class->isValueType ? static_cast<int32_t>(sizeof(OrvaneObject)) : 0;
    m_Pending->fields.push_back(OrvaneField { name, m_Class, type, static_cast<int32_t>(offset) + header, flags, nullptr, nullptr, 0 });
    m_Pending->fieldAttributes.emplace_back();
}

void OrvaneClassBuilder::StaticField(const char* name, void* address, const OrvaneType* type, uint32_t flags)
{
    m_Pending->fields.push_back(OrvaneField { name, m_Class, type, 0, flags | kOrvaneFieldStatic, address, nullptr, 0 });
    m_Pending->fieldAttributes.emplace_back();
}

// Derives two flags from the arguments: a method without code is abstract, and one with a slot of
// 0 or more is virtual. The parameter list is copied here and attached to the method in Commit, so
// the caller's array need not outlive the call.
void OrvaneClassBuilder::Method(const char* name, void* code, OrvaneInvoker invoker, const OrvaneType* returnType,
    const OrvaneType* const* parameters, int32_t parameterCount, uint32_t flags, int32_t slot)
{
    if (code == nullptr)
        flags |= kOrvaneMethodAbstract;
    if (slot >= 0)
        flags |= kOrvaneMethodVirtual;
    OrvaneMethod method {};
    method.name = name;
    method.klass = m_Class;
    method.code = code;
    method.invoker = invoker;
    method.returnType = returnType;
    method.parameterCount = parameterCount;
    method.slot = slot;
    method.flags = flags;
    m_Pending->methods.push_back(method);
    m_Pending->parameters.emplace_back(parameters, parameters + parameterCount);
    m_Pending->methodAttributes.emplace_back();
}

// A generic definition has no code because its instances carry it. Method() would mark it abstract
// for that reason, so the flag is taken off again.
void OrvaneClassBuilder::GenericMethod(const char* name, const OrvaneType* returnType, const OrvaneType* const* parameters,
    int32_t parameterCount, uint32_t flags, int32_t genericParameterCount)
{
    Method(name, nullptr, nullptr, returnType, parameters, parameterCount, flags, kOrvaneNotVirtual);
    OrvaneMethod& definition = m_Pending->methods.back();
    definition.flags &= ~uint32_t(kOrvaneMethodAbstract);
    definition.genericParameterCount = genericParameterCount;
}

// Turns the method added last into an instance for the given type arguments, so it must directly
// follow the Method call it applies to. The method leaves the ordinary list together with its
// parameters, and its attributes are dropped. With no method pending it does nothing.
void OrvaneClassBuilder::InflateLastMethod(std::initializer_list<OrvaneClass*> arguments)
{
    Pending& pending = *m_Pending;
    if (pending.methods.empty())
        return;
    pending.inflatedMethods.push_back(pending.methods.back());
    pending.inflatedParameters.push_back(std::move(pending.parameters.back()));
    pending.inflatedArguments.emplace_back(arguments.begin(), arguments.end());
    pending.methods.pop_back();
    pending.parameters.pop_back();
    pending.methodAttributes.pop_back();
}

void OrvaneClassBuilder::Attribute(OrvaneClass* attributeClass) { m_Pending->attributes.push_back(attributeClass); }

void OrvaneClassBuilder::FieldAttribute(const char* fieldName, OrvaneClass* attributeClass)
{
    // Searches from the end, so the attribute goes to the latest field of that name; a name not
    // yet added is ignored.
    for (size_t i = m_Pending->fields.size(); i-- > 0;)
    {
        if (std::strcmp(m_Pending->fields[i].name, fieldName) == 0)
            return m_Pending->fieldAttributes[i].push_back(attributeClass);
    }
}

void OrvaneClassBuilder::MethodAttribute(const char* methodName, OrvaneClass* attributeClass)
{
    // With overloads of one name, the one added last gets the attribute, so call this right after
    // the method it belongs to.
    for (size_t i = m_Pending->methods.size(); i-- > 0;)
    {
        if (std::strcmp(m_Pending->methods[i].name, methodName) == 0)
            return m_Pending->methodAttributes[i].push_back(attributeClass);
    }
}

// Names just the directly declared interface; the ones it inherits are added when the class is
// linked.
void OrvaneClassBuilder::Implements(OrvaneClass* interfaceClass) { Table().links[m_Class].declaredInterfaces.push_back(interfaceClass); }

// Registers with the outer class's link data as well, because nestedTypes of the outer class is
// filled from there. This must happen before the outer class is linked.
void OrvaneClassBuilder::NestedIn(OrvaneClass* outer)
{
    m_Class->declaringType = outer;
    Table().links[outer].nested.push_back(m_Class);
}

void OrvaneClassBuilder::Flags(uint32_t flags) { m_Class->flags |= flags; }

void OrvaneClassBuilder::Abstract()
{
    m_Class->isAbstract = true;
    m_Class->flags |= kOrvaneClassAbstract;
}

void OrvaneClassBuilder::Interface()
{
    m_Class->isInterface = true;
    m_Class->isAbstract = true;
    m_Class->flags |= kOrvaneClassInterface | kOrvaneClassAbstract;
    // The build sets a parent before it calls describe, so it is taken away again here.
    m_Class->parent = nullptr;
}

void OrvaneClassBuilder::GenericDefinition() { m_Class->isGenericDefinition = true; }

// Replaces the kind given by the node with that of a generic instance, which makes IsReferenceKind
// decide by isValueType.
void OrvaneClassBuilder::InflatedFrom(OrvaneClass* definition, std::initializer_list<OrvaneClass*> arguments)
{
    m_Class->isInflated = true;
    m_Class->genericDefinition = definition;
    m_Pending->genericArguments.assign(arguments.begin(), arguments.end());
    SetTypes(m_Class, kOrvaneTypeGenericInstance);
}

void OrvaneClassBuilder::StaticConstructor(void (*function)()) { m_Class->staticConstructor = function; }

void OrvaneClassBuilder::HoldsHiddenReferences() { Table().links[m_Class].hiddenReferences = true; }

// Moves the gathered members into permanent arrays on the class. Parameters and attributes are
// attached to the pending items first, because copying the items afterwards carries those pointers
// along. The inflated methods come last, since they point into the finished method array.
void OrvaneClassBuilder::Commit()
{
    Pending& pending = *m_Pending;
    for (size_t i = 0; i < pending.fields.size(); ++i)
    {
        pending.fields[i].attributes = CopyArray(pending.fieldAttributes[i]);
        pending.fields[i].attributeCount = static_cast<int32_t>(pending.fieldAttributes[i].size());
    }
    for (size_t i = 0; i < pending.methods.size(); ++i)
    {
        pending.methods[i].parameters = CopyArray(pending.parameters[i]);
        pending.methods[i].attributes = CopyArray(pending.methodAttributes[i]);
        pending.methods[i].attributeCount = static_cast<int32_t>(pending.methodAttributes[i].size());
    }
    m_Class->fields = CopyArray(pending.fields);
    m_Class->fieldCount = static_cast<int32_t>(pending.fields.size());
    m_Class->methods = CopyArray(pending.methods);
    m_Class->methodCount = static_cast<int32_t>(pending.methods.size());
    m_Class->attributes = CopyArray(pending.attributes);
    m_Class->attributeCount = static_cast<int32_t>(pending.attributes.size());
    m_Class->genericArguments = CopyArray(pending.genericArguments);
    m_Class->genericArgumentCount = static_cast<int32_t>(pending.genericArguments.size());
    CommitInflatedMethods();
}

// Each instance points at the definition of its name, parameter count and type-parameter count.
void OrvaneClassBuilder::CommitInflatedMethods()
{
    Pending& pending = *m_Pending;
    for (size_t i = 0; i < pending.inflatedMethods.size(); ++i)
    {
        OrvaneMethod& method = pending.inflatedMethods[i];
        method.parameters = CopyArray(pending.inflatedParameters[i]);
        method.genericArguments = CopyArray(pending.inflatedArguments[i]);
        method.genericParameterCount = static_cast<int32_t>(pending.inflatedArguments[i].size());
        // Takes the first definition that fits; parameter types are not compared. Without a match
        // the instance is kept with a null definition, so OrvaneFindInflatedMethod does not return
        // it.
        for (int32_t m = 0; m < m_Class->methodCount && method.genericDefinition == nullptr; ++m)
        {
            const OrvaneMethod& definition = m_Class->methods[m];
            if (definition.genericParameterCount == method.genericParameterCount && definition.parameterCount == method.parameterCount
                && std::strcmp(definition.name, method.name) == 0)
                method.genericDefinition = &definition;
        }
        if (method.genericDefinition == nullptr)
            OrvaneLog("Managed runtime: generic method %s.%s has no registered definition", m_Class->name, method.name);
    }
    m_Class->inflatedMethods = CopyArray(pending.inflatedMethods);
    m_Class->inflatedMethodCount = static_cast<int32_t>(pending.inflatedMethods.size());
}

// Works in passes, each over all nodes: create the records, describe them, link them, enter the
// names. Descriptions can therefore refer to any registered class regardless of order, and linking
// sees complete descriptions. Further calls return at once.
void OrvaneBuildRegisteredClasses()
{
    ClassTable& table = Table();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    if (table.built)
        return;
    // Registration order is reversed by the list; build in the order the files registered.
    std::vector<OrvaneClassNode*> nodes;
    // Inserting at the front undoes the list's reversal: files registering A, B, C leave the list
    // C, B, A, and this yields A, B, C.
    for (OrvaneClassNode* node = s_FirstNode; node != nullptr; node = node->next)
        nodes.insert(nodes.begin(), node);
    for (OrvaneClassNode* node : nodes)
    {
        node->klass = CreateClassOfNode(node);
        table.links[node->klass].node = node;
        table.classes.push_back(node->klass);
    }
    for (OrvaneClassNode* node : nodes)
    {
        // baseClass is asked only now, when every node has its record, since the parent may belong
        // to a later node.
        node->klass->parent = node->baseClass();
        if (node->info.enumBaseType != nullptr)
            node->klass->enumBaseType = node->info.enumBaseType();
        node->describe(node->klass);
    }
    // Walks a copy, so a class added to the table during linking cannot invalidate the loop. Array
    // classes made by the descriptions are already in the list and are linked here.
    for (OrvaneClass* klass : std::vector<OrvaneClass*>(table.classes))
        Link(klass);
    for (OrvaneClassNode* node : nodes)
        AddToNameTable(node->klass);
    table.built = true;
}

bool OrvaneClassesBuilt() { return Table().built; }

namespace
{
// "Int32[]", "Int32[,]": the element's name and one comma per dimension after the first.
const char* ArrayClassName(const OrvaneClass* elementClass, int32_t rank)
{
    // One comma fewer than the rank: rank 1 gives "Int32[]", rank 3 gives "Int32[,,]". The copy
    // belongs to the class record and is kept for as long as that exists.
    const std::string name = std::string(elementClass->name) + "[" + std::string(static_cast<size_t>(rank - 1), ',') + "]";
    char* copy = new char[name.size() + 1];
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

// Call with the table's lock held, after checking that the class does not exist yet, as this makes
// a new record each time. The vtable is sized after the common array class so that LinkVTable can
// copy all of its slots.
OrvaneClass* CreateArrayClass(OrvaneClass* elementClass, int32_t rank)
{
    ClassTable& table = Table();
    OrvaneClass* arrayBase = OrvaneClassOf<OrvaneArray>();
    OrvaneClass* klass = AllocateClass(arrayBase != nullptr ? arrayBase->vtableSize : OrvaneObject::kVirtualSlotCount);
    klass->name = ArrayClassName(elementClass, rank);
    klass->nameSpace = elementClass->nameSpace;
    klass->image = elementClass->image;
    klass->parent = arrayBase;
    klass->elementClass = elementClass;
    klass->rank = rank;
    klass->valueSize = static_cast<int32_t>(sizeof(void*));
    klass->instanceSize = static_cast<int32_t>(sizeof(OrvaneArray));
    klass->flags = kOrvaneClassPublic | kOrvaneClassSealed;
    klass->initState.store(kOrvaneClassInitDone, std::memory_order_relaxed);
    SetTypes(klass, rank == 1 ? kOrvaneTypeArray : kOrvaneTypeMultiArray);
    table.classes.push_back(klass);
    if (table.built)
        Link(klass);
    return klass;
}

constexpr int32_t kMaximumArrayRank = 32;
}

// Checks twice so that the usual case takes no lock. The acquire load pairs with the release store
// below, so a thread that sees the pointer also sees the finished record; the second check, under
// the lock, keeps two threads from each making a class.
OrvaneClass* OrvaneArrayClassOf(OrvaneClass* elementClass)
{
    if (elementClass == nullptr)
        return nullptr;
    if (OrvaneClass* made = __atomic_load_n(&elementClass->arrayClass, __ATOMIC_ACQUIRE))
        return made;
    ClassTable& table = Table();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    if (elementClass->arrayClass != nullptr)
        return elementClass->arrayClass;
    OrvaneClass* klass = CreateArrayClass(elementClass, 1);
    __atomic_store_n(&elementClass->arrayClass, klass, __ATOMIC_RELEASE);
    return klass;
}

OrvaneClass* OrvaneArrayClassOfRank(OrvaneClass* elementClass, int32_t rank)
{
    if (elementClass == nullptr || rank < 1 || rank > kMaximumArrayRank)
        return nullptr;
    // Rank 1 goes through the element's own arrayClass, so there is a single record for it and not
    // a second one in multiArrays.
    if (rank == 1)
        return OrvaneArrayClassOf(elementClass);
    ClassTable& table = Table();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    // A new entry starts as null and is filled through the reference, which stays valid if more
    // entries are inserted meanwhile.
    OrvaneClass*& made = table.multiArrays[{ elementClass, rank }];
    if (made == nullptr)
        made = CreateArrayClass(elementClass, rank);
    return made;
}

// Looks up "Outer" in the name table and "Outer/Inner/Deep" step by step, since nested classes are
// not in it. Any part that is not found gives null. The name table is filled at the end of the
// build, so earlier lookups find nothing.
OrvaneClass* OrvaneFindClass(OrvaneImage* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || nameSpace == nullptr || name == nullptr)
        return nullptr;
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
    {
        auto found = Table().byName.find(NameKey(image, nameSpace, name));
        return found != Table().byName.end() ? found->second : nullptr;
    }
    OrvaneClass* klass = OrvaneFindClass(image, nameSpace, std::string(name, slash).c_str());
    // For "Outer/Inner/Deep" the first round looks for "Inner" in Outer and leaves slash at the
    // second '/'; the next finds "Deep" in Inner, slash becomes null and the loop ends.
    while (klass != nullptr && slash != nullptr)
    {
        const char* segment = slash + 1;
        slash = std::strchr(segment, '/');
        const std::string wanted = slash != nullptr ? std::string(segment, slash) : std::string(segment);
        OrvaneClass* nested = nullptr;
        for (int32_t i = 0; i < klass->nestedTypeCount && nested == nullptr; ++i)
        {
            if (wanted == klass->nestedTypes[i]->name)
                nested = klass->nestedTypes[i];
        }
        klass = nested;
    }
    return klass;
}

// Holds the table's lock during the visits. The mutex is recursive, so visit may use the table,
// but it must not cause a new array class to be made: that would append to the vector being
// walked. Array classes are visited too.
void OrvaneForEachClass(void (*visit)(OrvaneClass* klass, void* userData), void* userData)
{
    ClassTable& table = Table();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    for (OrvaneClass* klass : table.classes)
        visit(klass, userData);
}

// Searches the class itself, not its parents, and returns the first match in the order of
// registration. A negative parameterCount accepts any count, so with overloads it gives the one
// registered first.
const OrvaneMethod* OrvaneFindMethod(const OrvaneClass* klass, const char* name, int32_t parameterCount)
{
    for (int32_t i = 0; klass != nullptr && i < klass->methodCount; ++i)
    {
        const OrvaneMethod& method = klass->methods[i];
        if (std::strcmp(method.name, name) == 0 && (parameterCount < 0 || method.parameterCount == parameterCount))
            return &method;
    }
    return nullptr;
}

const OrvaneMethod* OrvaneFindInflatedMethod(const OrvaneMethod* definition, OrvaneClass* const* arguments, int32_t count)
{
    // Accepts only an open definition: one with type parameters but no arguments filled in.
    if (definition == nullptr || definition->genericParameterCount == 0 || definition->genericArguments != nullptr)
        return nullptr;
    if (count != definition->genericParameterCount || arguments == nullptr)
        return nullptr;
    const OrvaneClass* klass = definition->klass;
    for (int32_t i = 0; i < klass->inflatedMethodCount; ++i)
    {
        const OrvaneMethod& method = klass->inflatedMethods[i];
        // The argument lists can be compared without a length check, because CommitInflatedMethods
        // ties an instance only to a definition with the same number of type parameters.
        if (method.genericDefinition == definition && std::equal(arguments, arguments + count, method.genericArguments))
            return &method;
    }
    return nullptr;
}

bool OrvaneIsAssignable(const OrvaneClass* target, const OrvaneClass* klass)
{
    if (target == nullptr || klass == nullptr)
        return false;
    if (target == klass)
        return true;
    if (target->isInterface)
        return OrvaneFindInterfaceSlots(klass, target) != nullptr;
    // Arrays of equal rank are compatible if their elements are references and compatible
    // themselves: String[] can be used as Object[], but Int32[] cannot, as its elements are not
    // pointers. If just one side is an array, the parent check below decides.
    if (target->elementClass != nullptr && klass->elementClass != nullptr)
    {
        if (target->rank != klass->rank)
            return false;
        const bool references = !target->elementClass->isValueType && !klass->elementClass->isValueType;
        return references && OrvaneIsAssignable(target->elementClass, klass->elementClass);
    }
    return OrvaneHasParent(klass, target);
}

namespace
{
// Guards the initialization state of all classes. It is separate from the table's mutex and
// released while a constructor runs, because that constructor may need other classes initialized.
// s_InitOwners has an entry only for classes whose constructor is running.
std::mutex s_InitMutex;
std::condition_variable s_InitChanged;
std::unordered_map<const OrvaneClass*, std::thread::id> s_InitOwners;
}

// Runs the static constructor once, whichever thread comes first. Other threads wait until it is
// finished, and the loop then reads the state again to return or raise. The thread that ran it
// goes round the loop too, so it meets a failure in the same way as the others.
void OrvaneRunClassConstructor(OrvaneClass* klass)
{
    std::unique_lock<std::mutex> lock(s_InitMutex);
    for (;;)
    {
        const int32_t state = klass->initState.load(std::memory_order_acquire);
        if (state == kOrvaneClassInitDone)
            return;
        if (state == kOrvaneClassInitFailed)
        {
            // The stored exception is raised for each later use too; the constructor is not tried
            // again. The lock is released first, so handling the exception can initialize other
            // classes.
            OrvaneObject* failure = klass->initException;
            lock.unlock();
            OrvaneRaise(failure);
        }
        if (state == kOrvaneClassInitRunning)
        {
            // The constructor's own thread may use the class while it runs.
            if (s_InitOwners[klass] == std::this_thread::get_id())
                return;
            // The condition variable is shared by all classes, so waking up does not mean this one
            // is done; the state is checked again.
            s_InitChanged.wait(lock);
            continue;
        }
        if (klass->staticConstructor == nullptr)
        {
            klass->initState.store(kOrvaneClassInitDone, std::memory_order_release);
            return;
        }
        klass->initState.store(kOrvaneClassInitRunning, std::memory_order_relaxed);
        // Recorded before the lock is released, so that a nested call from the constructor finds
        // its own thread here and returns instead of waiting for itself.
        s_InitOwners[klass] = std::this_thread::get_id();
        lock.unlock();
        OrvaneObject* failure = nullptr;
        try
        {
            klass->staticConstructor();
        }
        catch (...)
        {
            failure = OrvaneCurrentExceptionAsManaged();
        }
        lock.lock();
        s_InitOwners.erase(klass);
        if (failure != nullptr)
            klass->initException = OrvaneCreateTypeInitializationException(klass, failure);
        // Stored after initException, so a thread that reads the failed state also finds the
        // exception.
        klass->initState.store(failure != nullptr ? kOrvaneClassInitFailed : kOrvaneClassInitDone, std::memory_order_release);
        s_InitChanged.notify_all();
    }
}

// Gives names such as "Game.Outer/Inner", "Game.Pair<Game.A,Game.B>" and "Game.Foo[,]". For a
// nested class the namespace comes from the outermost one. ImplementationOf builds the names of
// explicit interface methods from this, so a change of format would stop those from matching.
std::string OrvaneClassFullName(const OrvaneClass* klass)
{
    if (klass == nullptr)
        return std::string();
    if (klass->elementClass != nullptr)
        return OrvaneClassFullName(klass->elementClass) + "[" + std::string(static_cast<size_t>(klass->rank - 1), ',') + "]";
    std::string name;
    if (klass->declaringType != nullptr)
        name = OrvaneClassFullName(klass->declaringType) + "/";
    else if (klass->nameSpace[0] != '\0')
        name = std::string(klass->nameSpace) + ".";
    name += klass->name;
    if (klass->isInflated)
    {
        name += "<";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
            name += (i > 0 ? "," : "") + OrvaneClassFullName(klass->genericArguments[i]);
#pragma GCC diagnostic pop
        name += ">";
    }
    return name;
}

namespace
{
bool HasAttribute(OrvaneClass* const* attributes, int32_t count, const OrvaneClass* attributeClass)
{
    for (int32_t i = 0; attributeClass != nullptr && i < count; ++i)
    {
        // A class derived from the wanted attribute counts as well.
        if (OrvaneIsAssignable(attributeClass, attributes[i]))
            return true;
    }
    return false;
}

// Keeps the next index in the caller's void*, which must start as null. For 3 items it goes 0, 1,
// 2, and then 3 >= 3 gives null; the iterator stays at 3, so further calls give null again.
// Nothing is allocated, so a walk may be dropped halfway.
template<class T>
T* Next(const T* items, int32_t count, void** iterator)
{
    if (items == nullptr || iterator == nullptr)
        return nullptr;
    const uintptr_t index = reinterpret_cast<uintptr_t>(*iterator);
    if (index >= static_cast<uintptr_t>(count))
        return nullptr;
    *iterator = reinterpret_cast<void*>(index + 1);
    return const_cast<T*>(&items[index]);
}
}

extern "C" {

OrvaneClass* orvane_class_from_name(OrvaneImage* image, const char* nameSpace, const char* name) { return OrvaneFindClass(image, nameSpace, name); }
// From here to orvane_class_enum_basetype the functions accept a null class and answer null, false
// or 0, so calls can be chained without checks in between.
const char* orvane_class_get_name(OrvaneClass* klass) { return klass != nullptr ? klass->name : nullptr; }
const char* orvane_class_get_namespace(OrvaneClass* klass) { return klass != nullptr ? klass->nameSpace : nullptr; }
OrvaneClass* orvane_class_get_parent(OrvaneClass* klass) { return klass != nullptr ? klass->parent : nullptr; }
OrvaneClass* orvane_class_get_declaring_type(OrvaneClass* klass) { return klass != nullptr ? klass->declaringType : nullptr; }
OrvaneImage* orvane_class_get_image(OrvaneClass* klass) { return klass != nullptr ? klass->image : nullptr; }
const char* orvane_class_get_assemblyname(OrvaneClass* klass) { return klass != nullptr ? klass->image->assemblyName.c_str() : nullptr; }
bool orvane_class_is_valuetype(OrvaneClass* klass) { return klass != nullptr && klass->isValueType; }
bool orvane_class_is_enum(OrvaneClass* klass) { return klass != nullptr && klass->isEnum; }
bool orvane_class_is_abstract(OrvaneClass* klass) { return klass != nullptr && klass->isAbstract; }
bool orvane_class_is_interface(OrvaneClass* klass) { return klass != nullptr && klass->isInterface; }
bool orvane_class_is_generic(OrvaneClass* klass) { return klass != nullptr && klass->isGenericDefinition; }
bool orvane_class_is_inflated(OrvaneClass* klass) { return klass != nullptr && klass->isInflated; }

bool orvane_class_is_subclass_of(OrvaneClass* klass, OrvaneClass* parent, bool checkInterfaces)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    // Without checkInterfaces an interface is refused even when both arguments are the same class.
    if (parent->isInterface)
        return checkInterfaces && (klass == parent || OrvaneFindInterfaceSlots(klass, parent) != nullptr);
    return OrvaneHasParent(klass, parent);
}

bool orvane_class_has_parent(OrvaneClass* klass, OrvaneClass* parent) { return klass != nullptr && parent != nullptr && OrvaneHasParent(klass, parent); }
bool orvane_class_has_references(OrvaneClass* klass) { return klass != nullptr && klass->hasReferences; }
int32_t orvane_class_instance_size(OrvaneClass* klass) { return klass != nullptr ? klass->instanceSize : 0; }
uint32_t orvane_class_get_flags(OrvaneClass* klass) { return klass != nullptr ? klass->flags : 0; }
OrvaneType* orvane_class_get_type(OrvaneClass* klass) { return klass != nullptr ? &klass->byValue : nullptr; }
// Takes the element class and gives the space it needs in an array; orvane_array_element_size
// below takes the array class instead.
int32_t orvane_class_array_element_size(OrvaneClass* klass) { return klass != nullptr ? klass->valueSize : 0; }
OrvaneType* orvane_class_enum_basetype(OrvaneClass* klass) { return klass != nullptr ? const_cast<OrvaneType*>(klass->enumBaseType) : nullptr; }

namespace
{
// Field enumerations started, so that callers can show a path makes none.
std::atomic<uint64_t> s_FieldEnumerations { 0 };
}

OrvaneField* orvane_class_get_fields(OrvaneClass* klass, void** iterator)
{
    // A null iterator value marks the first call of a walk, so a walk over many fields counts
    // once.
    if (iterator != nullptr && *iterator == nullptr)
        s_FieldEnumerations.fetch_add(1, std::memory_order_relaxed);
    return klass != nullptr ? Next(klass->fields, klass->fieldCount, iterator) : nullptr;
}

uint64_t orvane_class_field_enumeration_count(void)
{
    return s_FieldEnumerations.load(std::memory_order_relaxed);
}

OrvaneClass* orvane_class_get_nested_types(OrvaneClass* klass, void** iterator)
{
    if (klass == nullptr)
        return nullptr;
    // The list holds pointers to classes, so Next returns the address of an entry, which is
    // resolved here.
    OrvaneClass* const* nested = Next(klass->nestedTypes, klass->nestedTypeCount, iterator);
    return nested != nullptr ? *nested : nullptr;
}

OrvaneMethod* orvane_class_get_methods(OrvaneClass* klass, void** iterator)
{
    return klass != nullptr ? Next(klass->methods, klass->methodCount, iterator) : nullptr;
}

// Starts at the class and goes up through its parents, so a field that hides an inherited one of
// the same name is found first.
OrvaneField* orvane_class_get_field_from_name(OrvaneClass* klass, const char* name)
{
    for (OrvaneClass* current = klass; current != nullptr && name != nullptr; current = current->parent)
    {
        for (int32_t i = 0; i < current->fieldCount; ++i)
        {
            if (std::strcmp(current->fields[i].name, name) == 0)
                return const_cast<OrvaneField*>(&current->fields[i]);
        }
    }
    return nullptr;
}

bool orvane_class_has_attribute(OrvaneClass* klass, OrvaneClass* attributeClass)
{
    return klass != nullptr && HasAttribute(klass->attributes, klass->attributeCount, attributeClass);
}

OrvaneClass* orvane_class_from_system_type(OrvaneObject* systemType)
{
    if (!OrvaneIsInstance(systemType, OrvaneClassOf<System::Type>()))
        return nullptr;
    return static_cast<System::Type*>(systemType)->_impl->klass;
}

OrvaneClass* orvane_class_from_type_descriptor(OrvaneType* type) { return type != nullptr ? type->klass : nullptr; }

OrvaneClass* orvane_array_class_get(OrvaneClass* elementClass, uint32_t rank)
{
    // A rank above INT32_MAX would turn negative in the conversion, so it is refused here; 0 and
    // ranks above the maximum are refused by OrvaneArrayClassOfRank.
    return rank <= static_cast<uint32_t>(INT32_MAX) ? OrvaneArrayClassOfRank(elementClass, static_cast<int32_t>(rank)) : nullptr;
}

int32_t orvane_array_element_size(OrvaneClass* arrayClass)
{
    return arrayClass != nullptr && arrayClass->elementClass != nullptr ? arrayClass->elementClass->valueSize : 0;
}

const char* orvane_field_get_name(OrvaneField* field) { return field != nullptr ? field->name : nullptr; }
uint32_t orvane_field_get_flags(OrvaneField* field) { return field != nullptr ? field->flags : 0; }
OrvaneClass* orvane_field_get_parent(OrvaneField* field) { return field != nullptr ? field->parent : nullptr; }
int32_t orvane_field_get_offset(OrvaneField* field) { return field != nullptr ? field->offset : 0; }
OrvaneType* orvane_field_get_type(OrvaneField* field) { return field != nullptr ? const_cast<OrvaneType*>(field->type) : nullptr; }

bool orvane_field_has_attribute(OrvaneField* field, OrvaneClass* attributeClass)
{
    return field != nullptr && HasAttribute(field->attributes, field->attributeCount, attributeClass);
}

int32_t orvane_type_get_kind(OrvaneType* type) { return type != nullptr ? type->kind : 0; }

OrvaneClass* orvane_type_get_class_or_element_class(OrvaneType* type)
{
    if (type == nullptr)
        return nullptr;
    // Goes down one level only: for an array of arrays the answer is the inner array class.
    return type->klass->elementClass != nullptr ? type->klass->elementClass : type->klass;
}

// The text is allocated with malloc and belongs to the caller, who releases it with orvane_free.
// By-reference types end in "&". Null is returned for a null type or when memory runs out.
char* orvane_type_get_name(OrvaneType* type)
{
    if (type == nullptr)
        return nullptr;
    const std::string name = OrvaneClassFullName(type->klass) + (type->byReference ? "&" : "");
    char* text = static_cast<char*>(std::malloc(name.size() + 1));
    if (text != nullptr)
        std::memcpy(text, name.c_str(), name.size() + 1);
    return text;
}

// Compares contents, so two descriptors at different addresses can be equal. Two nulls are equal,
// a null and a type are not.
bool orvane_type_equals(OrvaneType* a, OrvaneType* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->kind == b->kind && a->klass == b->klass && a->byReference == b->byReference;
}

OrvaneObject* orvane_type_get_object(OrvaneType* type)
{
    if (type == nullptr)
        return nullptr;
    OrvaneObject* object = nullptr;
    OrvaneCatchManaged(&object, [&] { object = System::Type_GetTypeObject(type); });
    // Passes on nothing but a System::Type; any other object left in `object` gives null.
    return OrvaneIsInstance(object, OrvaneClassOf<System::Type>()) ? object : nullptr;
}

void orvane_free(void* memory) { std::free(memory); }

const char* orvane_method_get_name(OrvaneMethod* method) { return method != nullptr ? method->name : nullptr; }
int32_t orvane_method_get_param_count(OrvaneMethod* method) { return method != nullptr ? method->parameterCount : 0; }

OrvaneType* orvane_method_get_param(OrvaneMethod* method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= method->parameterCount)
        return nullptr;
    return const_cast<OrvaneType*>(method->parameters[index]);
}

OrvaneType* orvane_method_get_return_type(OrvaneMethod* method) { return method != nullptr ? const_cast<OrvaneType*>(method->returnType) : nullptr; }
OrvaneClass* orvane_method_get_class(OrvaneMethod* method) { return method != nullptr ? method->klass : nullptr; }
bool orvane_method_is_instance(OrvaneMethod* method) { return method != nullptr && (method->flags & kOrvaneMethodStatic) == 0; }
bool orvane_method_is_generic(OrvaneMethod* method) { return method != nullptr && method->genericParameterCount > 0; }
// Arguments are set on instances alone, so a definition is generic but not inflated, while an
// instance is both.
bool orvane_method_is_inflated(OrvaneMethod* method) { return method != nullptr && method->genericArguments != nullptr; }

bool orvane_method_has_attribute(OrvaneMethod* method, OrvaneClass* attributeClass)
{
    return method != nullptr && HasAttribute(method->attributes, method->attributeCount, attributeClass);
}

// Finds what a call of `method` on this object would run. A method without a slot is its own
// answer; an interface method is looked up in the slots the object's class has for that interface,
// any other in its vtable. Null means that the object's class does not implement the interface or
// descend from the method's class, or that the slot has no method.
OrvaneMethod* orvane_object_get_virtual_method(OrvaneObject* object, OrvaneMethod* method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    if (method->slot < 0)
        return method;
    OrvaneClass* klass = object->klass;
    if (method->klass->isInterface)
    {
        OrvaneVTableSlot* slots = OrvaneFindInterfaceSlots(klass, method->klass);
        return slots != nullptr ? const_cast<OrvaneMethod*>(slots[method->slot].method) : nullptr;
    }
    if (!OrvaneHasParent(klass, method->klass) || method->slot >= klass->vtableSize)
        return nullptr;
    return const_cast<OrvaneMethod*>(klass->VTable()[method->slot].method);
}
}
