#pragma once
// Metadata records: classes with their vtables and interface maps, fields, methods and type
// descriptors, and the dispatch and type-test helpers that generated code inlines.
#include <atomic>
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

struct OrvaneImage;
struct OrvaneMethod;

// Element-type codes of type descriptors.
enum OrvaneTypeKind : int32_t
{
    kOrvaneTypeVoid = 0x01,
    kOrvaneTypeBoolean = 0x02,
    kOrvaneTypeChar = 0x03,
    kOrvaneTypeSByte = 0x04,
    kOrvaneTypeByte = 0x05,
    kOrvaneTypeInt16 = 0x06,
    kOrvaneTypeUInt16 = 0x07,
    kOrvaneTypeInt32 = 0x08,
    kOrvaneTypeUInt32 = 0x09,
    kOrvaneTypeInt64 = 0x0a,
    kOrvaneTypeUInt64 = 0x0b,
    kOrvaneTypeSingle = 0x0c,
    kOrvaneTypeDouble = 0x0d,
    kOrvaneTypeString = 0x0e,
    kOrvaneTypeValueType = 0x11,
    kOrvaneTypeClass = 0x12,
    kOrvaneTypeGenericParameter = 0x13,
    kOrvaneTypeMultiArray = 0x14,       // an array of more than one dimension
    kOrvaneTypeGenericInstance = 0x15,
    kOrvaneTypeIntPtr = 0x18,
    kOrvaneTypeObject = 0x1c,
    kOrvaneTypeArray = 0x1d,
};

// Field attribute bits.
enum : uint32_t
{
    kOrvaneFieldPrivate = 0x01,
    kOrvaneFieldPublic = 0x06,
    kOrvaneFieldAccessMask = 0x07,
    kOrvaneFieldStatic = 0x10,
    kOrvaneFieldReadOnly = 0x20,
    kOrvaneFieldNotSerialized = 0x80,
};

// Class attribute bits.
enum : uint32_t
{
    kOrvaneClassPublic = 0x01,
    kOrvaneClassInterface = 0x20,
    kOrvaneClassAbstract = 0x80,
    kOrvaneClassSealed = 0x100,
    kOrvaneClassSerializable = 0x2000,
};

// Method attribute bits.
enum : uint32_t
{
    kOrvaneMethodStatic = 0x10,
    kOrvaneMethodVirtual = 0x40,
    kOrvaneMethodAbstract = 0x400,
};

struct OrvaneType
{
    int32_t kind;           // OrvaneTypeKind
    bool byReference;       // a ref or out parameter
    OrvaneClass* klass;     // the class of the value; the array class for arrays
};

struct OrvaneField
{
    const char* name;
    OrvaneClass* parent;            // declaring class
    const OrvaneType* type;
    int32_t offset;                 // from the start of the object, header counted; 0 for statics
    uint32_t flags;
    void* staticAddress;            // statics only
    OrvaneClass* const* attributes;
    int32_t attributeCount;
};

// Calls a method with argument pointers; value results come back boxed.
using OrvaneInvoker = OrvaneObject* (*)(const OrvaneMethod* method, void* target, void** arguments);

struct OrvaneMethod
{
    const char* name;
    OrvaneClass* klass;                 // declaring class
    void* code;                         // native function; instance methods take the object first
    OrvaneInvoker invoker;              // null for abstract methods
    const OrvaneType* returnType;
    const OrvaneType* const* parameters;
    int32_t parameterCount;
    int32_t slot;                       // vtable slot (interface slot in interfaces), -1 when not virtual
    uint32_t flags;
    OrvaneClass* const* attributes;
    int32_t attributeCount;
    int32_t genericParameterCount;      // generic definitions and their instances; 0 otherwise
    OrvaneClass* const* genericArguments;       // instances only: one per parameter
    const OrvaneMethod* genericDefinition;      // instances only; null when none was registered
};

struct OrvaneVTableSlot
{
    void* code;
    const OrvaneMethod* method;
};

struct OrvaneInterfaceEntry
{
    OrvaneClass* interfaceClass;
    OrvaneVTableSlot* slots;            // one per method of the interface, in its slot order
};

enum OrvaneClassInitState : int32_t
{
    kOrvaneClassInitNotRun,
    kOrvaneClassInitRunning,
    kOrvaneClassInitDone,
    kOrvaneClassInitFailed,
};

// A class record lives as long as the process, in memory the collector scans (it holds the
// class's type object and its failed-initialisation exception). Its vtable follows it.
struct OrvaneClass
{
    // Read by dispatch, allocation and type tests.
    OrvaneClass* parent;                    // null for System.Object and interfaces
    OrvaneClass** supertypes;               // supertypes[depth] is this class
    int32_t depth;
    int32_t vtableSize;
    OrvaneInterfaceEntry* interfaces;       // own and inherited
    int32_t interfaceCount;
    int32_t instanceSize;                   // header included, also for value types (their box)
    int32_t valueSize;                      // one value in a field or array element: 8 for references
    std::atomic<int32_t> initState;         // OrvaneClassInitState
    bool isValueType;
    bool isEnum;
    bool isInterface;
    bool isAbstract;
    bool isGenericDefinition;
    bool isInflated;
    bool hasReferences;
    bool hasFinalizer;

    // Descriptive.
    const char* name;
    const char* nameSpace;
    OrvaneImage* image;
    uint32_t flags;
    OrvaneClass* declaringType;
    OrvaneType byValue;
    OrvaneType byReference;
    OrvaneClass* elementClass;              // arrays
    int32_t rank;                           // arrays: their dimensions
    OrvaneClass* arrayClass;                // the one-dimensional array of this element class, once made
    OrvaneClass* genericDefinition;         // inflated classes
    OrvaneClass* const* genericArguments;
    int32_t genericArgumentCount;
    const OrvaneType* enumBaseType;
    const OrvaneField* fields;
    int32_t fieldCount;
    const OrvaneMethod* methods;
    int32_t methodCount;
    // Instances of its generic methods, apart from `methods` so that look-ups by name find the
    // definitions; virtual ones hold their own vtable slots.
    const OrvaneMethod* inflatedMethods;
    int32_t inflatedMethodCount;
    OrvaneClass* const* nestedTypes;
    int32_t nestedTypeCount;
    OrvaneClass* const* attributes;
    int32_t attributeCount;
    const int32_t* referenceOffsets;        // offsets of every reference inside an instance (value: inside the payload)
    int32_t referenceOffsetCount;
    void (*staticConstructor)();
    OrvaneObject* typeObject;
    OrvaneObject* initException;            // the TypeInitializationException of a failed static constructor

    OrvaneVTableSlot* VTable() { return reinterpret_cast<OrvaneVTableSlot*>(this + 1); }
};

// The slots of an interface in the object's class, null when the class does not implement it.
inline OrvaneVTableSlot* OrvaneFindInterfaceSlots(const OrvaneClass* klass, const OrvaneClass* interfaceClass)
{
    for (int32_t i = 0; i < klass->interfaceCount; ++i)
    {
        if (klass->interfaces[i].interfaceClass == interfaceClass)
            return klass->interfaces[i].slots;
    }
    return nullptr;
}

inline bool OrvaneHasParent(const OrvaneClass* klass, const OrvaneClass* parent)
{
    return klass->depth >= parent->depth && klass->supertypes[parent->depth] == parent;
}

// Whether an object of class `klass` can be used where `target` is expected.
bool OrvaneIsAssignable(const OrvaneClass* target, const OrvaneClass* klass);
// Runs the class's static constructor once; raises TypeInitializationException when it failed.
void OrvaneRunClassConstructor(OrvaneClass* klass);
inline void OrvaneEnsureClassInitialized(OrvaneClass* klass)
{
    if (klass->initState.load(std::memory_order_acquire) != kOrvaneClassInitDone)
        OrvaneRunClassConstructor(klass);
}

[[noreturn]] void OrvaneRaiseNullReference();
[[noreturn]] void OrvaneRaiseInvalidCast(const OrvaneClass* from, const OrvaneClass* to);

// Virtual call through the object's vtable: `self->Method(args)` in generated code.
template<class R, class Self, class... A>
inline R OrvaneCallVirtual(Self* self, int32_t slot, A... arguments)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    using Function = R (*)(Self*, A...);
    return reinterpret_cast<Function>(self->klass->VTable()[slot].code)(self, arguments...);
}

// Interface call: the slot is the method's index in the interface.
template<class R, class Self, class... A>
inline R OrvaneCallInterface(Self* self, const OrvaneClass* interfaceClass, int32_t slot, A... arguments)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    OrvaneVTableSlot* slots = OrvaneFindInterfaceSlots(self->klass, interfaceClass);
    if (slots == nullptr)
        OrvaneRaiseInvalidCast(self->klass, interfaceClass);
    using Function = R (*)(Self*, A...);
    return reinterpret_cast<Function>(slots[slot].code)(self, arguments...);
}

// The `is` test and the checked cast of generated code (a failed cast names both types).
inline bool OrvaneIsInstance(const OrvaneObject* object, const OrvaneClass* klass)
{
    return object != nullptr && OrvaneIsAssignable(klass, object->klass);
}

inline OrvaneObject* OrvaneCastClass(OrvaneObject* object, const OrvaneClass* klass)
{
    if (object != nullptr && !OrvaneIsAssignable(klass, object->klass))
        OrvaneRaiseInvalidCast(object->klass, klass);
    return object;
}

// "Namespace.Name" with nesting ("Outer/Inner"), generic arguments and array brackets.
std::string OrvaneClassFullName(const OrvaneClass* klass);

// Runtime start: builds every registered class (orvane_init calls it once).
void OrvaneBuildRegisteredClasses();
bool OrvaneClassesBuilt();
// A top-level class by image, namespace and name; "Outer/Inner" names a nested class.
OrvaneClass* OrvaneFindClass(OrvaneImage* image, const char* nameSpace, const char* name);
// Every class built so far, registered ones first.
void OrvaneForEachClass(void (*visit)(OrvaneClass* klass, void* userData), void* userData);
const OrvaneMethod* OrvaneFindMethod(const OrvaneClass* klass, const char* name, int32_t parameterCount);
// The registered instance of a generic method definition for these type arguments; null when
// the definition is not generic or that instance was never registered.
const OrvaneMethod* OrvaneFindInflatedMethod(const OrvaneMethod* definition, OrvaneClass* const* arguments, int32_t count);
