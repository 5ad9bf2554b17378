#pragma once
// How managed classes, written as C++ structs, describe themselves to the runtime, and how C++
// types map to managed classes and type descriptors.
//
//   ORVANE_CLASS(VorelEngine::Foo, "VorelEngine", "Foo", "Assembly-CSharp.dll", VorelEngine::MonoBehaviour)
//   {
//       ORVANE_FIELD(health, kOrvaneFieldPublic);
//       ORVANE_METHOD("Update", &Foo::Update, kOrvaneInstance, kOrvaneNotVirtual);
//   }
//
// ORVANE_CLASS is written once per class, at global scope, in a .cpp file. The runtime builds
// every registered class when it starts; a registration file in a static library must be linked
// in whole (as the class library is) for its classes to exist. Every field that holds a reference must be
// registered, since classes without reference fields are allocated where the collector does not look.
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"

// Managed classes derive from OrvaneObject and so are not standard-layout; offsetof is exact for
// their single-inheritance layouts, which the files that describe them rely on.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct OrvaneNoBase {};
// Stand-in for the type parameters of a generic definition (``List`1``'s T is OrvaneGenericParameter<0>).
template<int Index>
struct OrvaneGenericParameter
{
    static constexpr int32_t kOrvaneKind = kOrvaneTypeGenericParameter;
};

class OrvaneClassBuilder;

// What the C++ type tells about its class before any description runs.
struct OrvaneCppInfo
{
    int32_t size;
    int32_t kind;
    int32_t vtableSize;
    bool isValueType;
    bool isEnum;
    const OrvaneType* (*enumBaseType)();
};

// One registered class; nodes link themselves into a list during static initialisation.
struct OrvaneClassNode
{
    OrvaneClassNode(const OrvaneCppInfo& info, const char* nameSpace, const char* name, const char* imageName,
        OrvaneClass* (*baseClass)(), void (*describe)(OrvaneClass*));

    OrvaneCppInfo info;
    const char* nameSpace;
    const char* name;
    const char* imageName;
    OrvaneClass* (*baseClass)();
    void (*describe)(OrvaneClass*);
    OrvaneClass* klass = nullptr;           // set when the runtime starts
    OrvaneClassNode* next = nullptr;
};

template<class T>
struct OrvaneClassHolder
{
    static OrvaneClassNode node;            // defined by ORVANE_CLASS
};

// A pointer to a managed object type is a reference; any other type is a value.
template<class T>
inline constexpr bool OrvaneIsReference = std::is_pointer_v<T> && std::is_base_of_v<OrvaneObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

template<class T>
inline constexpr bool OrvaneIsArrayView = requires { typename T::ElementType; } && std::is_base_of_v<OrvaneArray, T>;

OrvaneClass* OrvaneArrayClassOf(OrvaneClass* elementClass);
// The array class of `rank` dimensions; rank 1 is OrvaneArrayClassOf. Null outside 1 to 32.
OrvaneClass* OrvaneArrayClassOfRank(OrvaneClass* elementClass, int32_t rank);

template<class T>
inline constexpr bool OrvaneIsMultiArrayView = requires { typename T::MultiElementType; } && std::is_base_of_v<OrvaneArray, T>;

// The managed class of a C++ type: `Foo`, `Foo*`, `int32_t`, `OrvaneArrayOf<float>`, an enum.
template<class T>
inline OrvaneClass* OrvaneClassOf()
{
    using U = std::remove_cv_t<std::conditional_t<OrvaneIsReference<T>, std::remove_pointer_t<T>, T>>;
    if constexpr (std::is_same_v<U, OrvaneNoBase>)
        return nullptr;
    else if constexpr (OrvaneIsArrayView<U>)
        return OrvaneArrayClassOf(OrvaneClassOf<typename U::ElementType>());
    else if constexpr (OrvaneIsMultiArrayView<U>)
        return OrvaneArrayClassOfRank(OrvaneClassOf<typename U::MultiElementType>(), U::kRank);
    else
        return OrvaneClassHolder<U>::node.klass;
}

// The type descriptor of a C++ field, parameter or return type. References (T&) and pointers
// to values are by-reference types; void* is System.IntPtr.
template<class T>
inline const OrvaneType* OrvaneTypeOf()
{
    if constexpr (std::is_lvalue_reference_v<T>)
        return &OrvaneClassOf<std::remove_cvref_t<T>>()->byReference;
    else if constexpr (std::is_pointer_v<T> && !OrvaneIsReference<T> && !std::is_same_v<std::remove_cv_t<T>, void*>)
        return &OrvaneClassOf<std::remove_cv_t<std::remove_pointer_t<T>>>()->byReference;
    else
        return &OrvaneClassOf<std::remove_cv_t<T>>()->byValue;
}

template<class T>
constexpr int32_t OrvaneKindOfCpp()
{
    if constexpr (requires { T::kOrvaneKind; }) return T::kOrvaneKind;
    else if constexpr (std::is_void_v<T>) return kOrvaneTypeVoid;
    else if constexpr (std::is_same_v<T, bool>) return kOrvaneTypeBoolean;
    else if constexpr (std::is_same_v<T, char16_t>) return kOrvaneTypeChar;
    else if constexpr (std::is_same_v<T, int8_t>) return kOrvaneTypeSByte;
    else if constexpr (std::is_same_v<T, uint8_t>) return kOrvaneTypeByte;
    else if constexpr (std::is_same_v<T, int16_t>) return kOrvaneTypeInt16;
    else if constexpr (std::is_same_v<T, uint16_t>) return kOrvaneTypeUInt16;
    else if constexpr (std::is_same_v<T, int32_t>) return kOrvaneTypeInt32;
    else if constexpr (std::is_same_v<T, uint32_t>) return kOrvaneTypeUInt32;
    else if constexpr (std::is_same_v<T, int64_t>) return kOrvaneTypeInt64;
    else if constexpr (std::is_same_v<T, uint64_t>) return kOrvaneTypeUInt64;
    else if constexpr (std::is_same_v<T, float>) return kOrvaneTypeSingle;
    else if constexpr (std::is_same_v<T, double>) return kOrvaneTypeDouble;
    else if constexpr (std::is_same_v<T, void*>) return kOrvaneTypeIntPtr;
    else if constexpr (std::is_same_v<T, OrvaneString>) return kOrvaneTypeString;
    else if constexpr (std::is_same_v<T, OrvaneObject>) return kOrvaneTypeObject;
    else if constexpr (std::is_base_of_v<OrvaneObject, T>) return kOrvaneTypeClass;
    else return kOrvaneTypeValueType;
}

template<class T>
constexpr OrvaneCppInfo OrvaneCppInfoOf()
{
    OrvaneCppInfo info {};
    info.kind = OrvaneKindOfCpp<T>();
    info.isValueType = !std::is_void_v<T> && !std::is_base_of_v<OrvaneObject, T>;
    if constexpr (!std::is_void_v<T>)
        info.size = static_cast<int32_t>(sizeof(T));
    if constexpr (requires { T::kVirtualSlotCount; })
        info.vtableSize = T::kVirtualSlotCount;
    else
        info.vtableSize = OrvaneObject::kVirtualSlotCount;
    if constexpr (std::is_enum_v<T>)
    {
        info.isEnum = true;
        info.enumBaseType = &OrvaneTypeOf<std::underlying_type_t<T>>;
    }
    return info;
}

// Collects a class's description while the runtime starts; see OrvaneClass.cpp.
class OrvaneClassBuilder
{
public:
    explicit OrvaneClassBuilder(OrvaneClass* klass);
    ~OrvaneClassBuilder();
    OrvaneClassBuilder(const OrvaneClassBuilder&) = delete;
    OrvaneClassBuilder& operator=(const OrvaneClassBuilder&) = delete;

    // Offsets as C++ sees them; value-type fields get the header counted here.
    void Field(const char* name, size_t offset, const OrvaneType* type, uint32_t flags);
    void StaticField(const char* name, void* address, const OrvaneType* type, uint32_t flags);
    void Method(const char* name, void* code, OrvaneInvoker invoker, const OrvaneType* returnType,
        const OrvaneType* const* parameters, int32_t parameterCount, uint32_t flags, int32_t slot);
    // A generic method definition: parameter types may be OrvaneGenericParameter<N>; no body.
    void GenericMethod(const char* name, const OrvaneType* returnType, const OrvaneType* const* parameters, int32_t parameterCount,
        uint32_t flags, int32_t genericParameterCount);
    // Makes the method described last an instance of its generic definition for these arguments.
    void InflateLastMethod(std::initializer_list<OrvaneClass*> arguments);
    void Attribute(OrvaneClass* attributeClass);
    void FieldAttribute(const char* fieldName, OrvaneClass* attributeClass);
    void MethodAttribute(const char* methodName, OrvaneClass* attributeClass);
    void Implements(OrvaneClass* interfaceClass);
    void NestedIn(OrvaneClass* outer);
    void Flags(uint32_t flags);
    void Abstract();
    void Interface();
    void GenericDefinition();
    void InflatedFrom(OrvaneClass* definition, std::initializer_list<OrvaneClass*> arguments);
    void StaticConstructor(void (*function)());
    // For classes whose unregistered fields point into collected memory (a coroutine frame).
    void HoldsHiddenReferences();

    void Commit();

protected:
    void CommitInflatedMethods();

    struct Pending;
    OrvaneClass* m_Class;
    Pending* m_Pending;
};

template<class T>
class OrvaneClassBuilderOf : public OrvaneClassBuilder
{
public:
    using Self = T;
    using OrvaneClassBuilder::OrvaneClassBuilder;
};

template<class T>
void OrvaneDescribeClass(OrvaneClassBuilderOf<T>& builder);

// Arguments arrive as pointers (see orvane_runtime_invoke): an object reference is the object and
// a by-reference parameter the address; every by-value argument, an IntPtr too, is read from there.
template<class P>
inline P OrvaneArgument(void* argument)
{
    if constexpr (std::is_pointer_v<P> && !std::is_same_v<std::remove_cv_t<P>, void*>)
        return static_cast<P>(argument);
    else
    {
        if (argument == nullptr)
            OrvaneRaiseMissingArgument();
        return *static_cast<std::remove_reference_t<P>*>(argument);
    }
}

template<class R>
inline OrvaneObject* OrvaneBoxResult(R value)
{
    if constexpr (OrvaneIsReference<R>)
        return value;
    else
        return OrvaneBox(OrvaneClassOf<R>(), &value);
}

template<class R, class F>
inline OrvaneObject* OrvaneCallAndBox(F&& call)
{
    if constexpr (std::is_void_v<R>)
    {
        call();
        return nullptr;
    }
    else
        return OrvaneBoxResult<R>(call());
}

// What ORVANE_METHOD learns from a function: its native entry and typed invokers.
template<auto F>
struct OrvaneFunction;

template<class R, class... P, R (*F)(P...)>
struct OrvaneFunction<F>
{
    using Return = R;
    static void* Code() { return reinterpret_cast<void*>(F); }

    template<size_t... I>
    static OrvaneObject* InvokeStatic(void** arguments, std::index_sequence<I...>)
    {
        return OrvaneCallAndBox<R>([&] { return F(OrvaneArgument<P>(arguments[I])...); });
    }
    static OrvaneObject* Static(const OrvaneMethod*, void*, void** arguments)
    {
        return InvokeStatic(arguments, std::index_sequence_for<P...>());
    }

    template<class Self, class... Rest, size_t... I>
    static OrvaneObject* InvokeInstance(void* target, void** arguments, std::index_sequence<I...>)
    {
        return OrvaneCallAndBox<R>([&] { return F(static_cast<Self>(target), OrvaneArgument<Rest>(arguments[I])...); });
    }
    template<class Self, class... Rest>
    static OrvaneObject* InstanceOf(void* target, void** arguments)
    {
        return InvokeInstance<Self, Rest...>(target, arguments, std::index_sequence_for<Rest...>());
    }
    // Only functions whose first parameter is a pointer can take the object.
    template<class First = void, class...>
    static constexpr bool TakesObject() { return std::is_pointer_v<First>; }

    static OrvaneObject* Instance(const OrvaneMethod*, void* target, void** arguments)
    {
        if constexpr (!TakesObject<P...>())
            return nullptr;
        else
            return InstanceOf<P...>(target, arguments);
    }

    static void Describe(OrvaneClassBuilder& builder, const char* name, bool isStatic, int32_t slot)
    {
        const OrvaneType* types[sizeof...(P) + 1] = { OrvaneTypeOf<P>()..., nullptr };
        const int32_t skip = isStatic || sizeof...(P) == 0 ? 0 : 1;
        builder.Method(name, Code(), isStatic ? &Static : &Instance, OrvaneTypeOf<R>(), types + skip,
            static_cast<int32_t>(sizeof...(P)) - skip, isStatic ? uint32_t(kOrvaneMethodStatic) : 0u, slot);
    }
};

template<class R, class C, class... P, R (C::*F)(P...)>
struct OrvaneFunction<F>
{
    static R Call(C* self, P... arguments) { return (self->*F)(arguments...); }
    static void Describe(OrvaneClassBuilder& builder, const char* name, bool, int32_t slot)
    {
        OrvaneFunction<&Call>::Describe(builder, name, false, slot);
    }
};

template<class R, class C, class... P, R (C::*F)(P...) const>
struct OrvaneFunction<F>
{
    static R Call(C* self, P... arguments) { return (self->*F)(arguments...); }
    static void Describe(OrvaneClassBuilder& builder, const char* name, bool, int32_t slot)
    {
        OrvaneFunction<&Call>::Describe(builder, name, false, slot);
    }
};

enum OrvaneMethodKind
{
    kOrvaneStatic,
    kOrvaneInstance,
};
constexpr int32_t kOrvaneNotVirtual = -1;

template<auto F>
inline void OrvaneAddMethod(OrvaneClassBuilder& builder, const char* name, OrvaneMethodKind kind, int32_t slot)
{
    OrvaneFunction<F>::Describe(builder, name, kind == kOrvaneStatic, slot);
}

// A method without a body here (interfaces, abstract slots); Signature excludes the object.
template<class Signature>
struct OrvaneAbstractSignature;

template<class R, class... P>
struct OrvaneAbstractSignature<R(P...)>
{
    static void Describe(OrvaneClassBuilder& builder, const char* name, int32_t slot)
    {
        const OrvaneType* types[sizeof...(P) + 1] = { OrvaneTypeOf<P>()..., nullptr };
        builder.Method(name, nullptr, nullptr, OrvaneTypeOf<R>(), types, static_cast<int32_t>(sizeof...(P)), kOrvaneMethodAbstract, slot);
    }
};

// A generic method definition; Signature excludes the object.
template<class Signature>
struct OrvaneGenericSignature;

template<class R, class... P>
struct OrvaneGenericSignature<R(P...)>
{
    static void Describe(OrvaneClassBuilder& builder, const char* name, OrvaneMethodKind kind, int32_t genericParameterCount)
    {
        const OrvaneType* types[sizeof...(P) + 1] = { OrvaneTypeOf<P>()..., nullptr };
        builder.GenericMethod(name, OrvaneTypeOf<R>(), types, static_cast<int32_t>(sizeof...(P)),
            kind == kOrvaneStatic ? uint32_t(kOrvaneMethodStatic) : 0u, genericParameterCount);
    }
};

// One instance of a generic method: its own function, and for a generic virtual method its own slot.
template<auto F, class... Arguments>
inline void OrvaneAddInflatedMethod(OrvaneClassBuilder& builder, const char* name, OrvaneMethodKind kind, int32_t slot)
{
    OrvaneAddMethod<F>(builder, name, kind, slot);
    builder.InflateLastMethod({ OrvaneClassOf<Arguments>()... });
}

template<class Definition, class... Arguments>
inline void OrvaneInflatedFrom(OrvaneClassBuilder& builder)
{
    builder.InflatedFrom(OrvaneClassOf<Definition>(), { OrvaneClassOf<Arguments>()... });
}

#define ORVANE_CLASS(Type, NameSpace, Name, Image, Base)                                                          \
    template<> void OrvaneDescribeClass<Type>(OrvaneClassBuilderOf<Type>& builder);                              \
    template<> OrvaneClassNode OrvaneClassHolder<Type>::node(OrvaneCppInfoOf<Type>(), NameSpace, Name, Image,     \
        &OrvaneClassOf<Base>, [](OrvaneClass* klass) {                                                           \
            OrvaneClassBuilderOf<Type> typedBuilder(klass);                                                      \
            OrvaneDescribeClass<Type>(typedBuilder);                                                             \
            typedBuilder.Commit();                                                                               \
        });                                                                                                      \
    template<> void OrvaneDescribeClass<Type>([[maybe_unused]] OrvaneClassBuilderOf<Type>& builder)

// Inside an ORVANE_CLASS body.
#define ORVANE_SELF std::remove_reference_t<decltype(builder)>::Self
#define ORVANE_FIELD(Member, Flags) \
    builder.Field(#Member, offsetof(ORVANE_SELF, Member), OrvaneTypeOf<decltype(ORVANE_SELF::Member)>(), Flags)
#define ORVANE_STATIC_FIELD(Member, Flags) \
    builder.StaticField(#Member, const_cast<void*>(static_cast<const void*>(&ORVANE_SELF::Member)), \
        OrvaneTypeOf<decltype(ORVANE_SELF::Member)>(), (Flags) | kOrvaneFieldStatic)
// The same for describing helpers that are templates themselves, naming the class explicitly.
#define ORVANE_FIELD_OF(Type, Member, Flags) \
    builder.Field(#Member, offsetof(Type, Member), OrvaneTypeOf<decltype(std::declval<Type&>().Member)>(), Flags)
#define ORVANE_METHOD(Name, Function, Kind, Slot) OrvaneAddMethod<Function>(builder, Name, Kind, Slot)
#define ORVANE_ABSTRACT_METHOD(Name, Signature, Slot) OrvaneAbstractSignature<Signature>::Describe(builder, Name, Slot)
#define ORVANE_GENERIC_METHOD(Name, Signature, Kind, TypeParameterCount) \
    OrvaneGenericSignature<Signature>::Describe(builder, Name, Kind, TypeParameterCount)
#define ORVANE_INFLATED_METHOD(Name, Function, Kind, Slot, ...) OrvaneAddInflatedMethod<Function, __VA_ARGS__>(builder, Name, Kind, Slot)
#define ORVANE_ATTRIBUTE(AttributeType) builder.Attribute(OrvaneClassOf<AttributeType>())
#define ORVANE_FIELD_ATTRIBUTE(Member, AttributeType) builder.FieldAttribute(#Member, OrvaneClassOf<AttributeType>())
#define ORVANE_METHOD_ATTRIBUTE(Name, AttributeType) builder.MethodAttribute(Name, OrvaneClassOf<AttributeType>())
#define ORVANE_INTERFACE(InterfaceType) builder.Implements(OrvaneClassOf<InterfaceType>())
#define ORVANE_NESTED_IN(Outer) builder.NestedIn(OrvaneClassOf<Outer>())
#define ORVANE_CLASS_FLAGS(Bits) builder.Flags(Bits)
#define ORVANE_STATIC_CONSTRUCTOR(Function) builder.StaticConstructor(Function)
#define ORVANE_INFLATED_FROM(...) OrvaneInflatedFrom<__VA_ARGS__>(builder)

// Managed-code helpers over the mapping.
template<class T>
inline T* OrvaneNew()
{
    return static_cast<T*>(OrvaneNewObject(OrvaneClassOf<T>()));
}

template<class E>
inline OrvaneArrayOf<E>* OrvaneNewArrayOf(int64_t length)
{
    return static_cast<OrvaneArrayOf<E>*>(OrvaneNewArray(OrvaneClassOf<E>(), length));
}

// `new E[a, b, ...]` of generated code.
template<class E, class... L>
inline OrvaneMultiArrayOf<E, sizeof...(L)>* OrvaneNewMultiArrayOf(L... lengths)
{
    const int64_t list[] = { static_cast<int64_t>(lengths)... };
    return static_cast<OrvaneMultiArrayOf<E, sizeof...(L)>*>(OrvaneNewMultiArray(OrvaneClassOf<E>(), list, sizeof...(L)));
}

template<class T>
inline OrvaneObject* OrvaneBoxValue(const T& value)
{
    return OrvaneBox(OrvaneClassOf<T>(), &value);
}

// Unboxing with the type test of generated code; an enum unboxes as its underlying type too.
template<class T>
inline T OrvaneUnboxValue(OrvaneObject* object)
{
    if (object == nullptr)
        OrvaneRaiseNullReference();
    OrvaneClass* expected = OrvaneClassOf<T>();
    OrvaneClass* actual = object->klass;
    const bool sameUnderlying = actual->isEnum && actual->enumBaseType->klass == expected;
    if (actual != expected && !sameUnderlying)
        OrvaneRaiseInvalidCast(actual, expected);
    T value;
    __builtin_memcpy(&value, reinterpret_cast<unsigned char*>(object) + sizeof(OrvaneObject), sizeof(T));
    return value;
}

template<class T>
inline T* OrvaneCast(OrvaneObject* object)
{
    return static_cast<T*>(OrvaneCastClass(object, OrvaneClassOf<T>()));
}

template<class T>
inline T* OrvaneAs(OrvaneObject* object)
{
    return OrvaneIsInstance(object, OrvaneClassOf<T>()) ? static_cast<T*>(object) : nullptr;
}
