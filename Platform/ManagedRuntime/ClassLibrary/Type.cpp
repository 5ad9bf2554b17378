/*
 * Answers reflection queries on managed type objects by reading the class metadata behind their
 * descriptors, and registers those queries for managed code. Results that are types come from
 * Type_GetTypeObject, which hands out one object per descriptor, so comparing pointers compares
 * types. Name lookup and MakeGenericType create no classes: they walk the registered ones with a
 * callback and a small search record that keeps the first match. A by-reference descriptor points
 * at the same class as its by-value form, which is why many queries test byReference besides the
 * class.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FieldInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/PropertyInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneDomain.h"

namespace
{
// Guards both the map below and the typeObject slot of the classes. It is not recursive, so
// Type_GetTypeObject must not call itself while holding it.
std::mutex s_TypeObjectsMutex;
// Type objects of by-reference descriptors, kept by strong handles (by-value ones live in their class).
std::unordered_map<const OrvaneType*, uint32_t> s_ByReferenceTypeObjects;

OrvaneString* Type_ToString(System::Type* self) { return self->get_FullName(); }

// Common entry of most queries: a null receiver becomes a managed null reference error before
// _impl is read. The class alone does not tell a by-reference type from its by-value form, so
// callers that care also test _impl->byReference.
const OrvaneClass* ClassOf(System::Type* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self->_impl->klass;
}

// Input and result of one walk with MatchName. It travels through the untyped userData pointer, so
// the walk must be given exactly this type.
struct NameSearch
{
    // In reflection form, with "+" between nested types, because MatchName converts the class
    // names before comparing.
    std::string name;
    std::string assembly;       // empty: any
    OrvaneClass* found;
};

// Class names use "/" between nested types; reflection names use "+".
void MatchName(OrvaneClass* klass, void* userData)
{
    NameSearch& search = *static_cast<NameSearch*>(userData);
    // The callback has no way to end the walk, so after a hit the remaining calls return at once
    // and the first match stands. Inflated generic instances are passed over, which leaves the
    // generic definition to be found by its name.
    if (search.found != nullptr || klass->isInflated)
        return;
    // Works on a copy: "Outer/Inner" in the metadata becomes "Outer+Inner" here, and the class
    // itself keeps its name.
    std::string name = OrvaneClassFullName(klass);
    for (char& c : name)
    {
        if (c == '/')
            c = '+';
    }
    if (name == search.name && (search.assembly.empty() || klass->image->assemblyName == search.assembly))
        search.found = klass;
}

// Shared by the two walks of MakeGenericType, which must clear `found` between them.
struct InstanceSearch
{
    const OrvaneClass* definition;
    // Must hold no null elements, since MatchInstance dereferences them unchecked; MakeGenericType
    // makes sure of that first.
    OrvaneArrayOf<System::Type*>* arguments;
    OrvaneClass* found;
};

// Any instance of the definition, to learn its arity.
void MatchInstanceCount(OrvaneClass* klass, void* userData)
{
    InstanceSearch& search = *static_cast<InstanceSearch*>(userData);
    if (search.found == nullptr && klass->isInflated && klass->genericDefinition == search.definition)
        search.found = klass;
}

// Finds the instance whose arguments are the requested classes in the same order. The loop runs to
// the class's own argument count while indexing the caller's array, so the array must be at least
// that long; MakeGenericType compares the lengths before this walk.
void MatchInstance(OrvaneClass* klass, void* userData)
{
    InstanceSearch& search = *static_cast<InstanceSearch*>(userData);
    if (search.found != nullptr || !klass->isInflated || klass->genericDefinition != search.definition)
        return;
    for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
    {
        const OrvaneType* argument = search.arguments->Elements()[i]->_impl;
        // A by-reference argument has the same class as its by-value form, so without the first
        // test a reference to a type would match an instance made for the type itself.
        if (argument->byReference || klass->genericArguments[i] != argument->klass)
            return;
    }
    search.found = klass;
}

// Where the assembly part of an assembly-qualified name starts: the first comma outside the
// brackets of generic arguments. npos when there is none, and for unbalanced brackets.
size_t AssemblyPartStart(const std::u16string_view name, bool& balanced)
{
    // Number of brackets open at the current character. In "A[[B, C]], D" the first comma is met
    // at depth 2 and skipped, and the second at depth 0 starts the assembly part.
    int32_t depth = 0;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // A closing bracket with none open takes the depth to -1 and ends the scan, so the check
        // after the loop reports the name as unbalanced.
        if (name[i] == u'[')
            ++depth;
        else if (name[i] == u']' && --depth < 0)
            break;
        else if (name[i] == u',' && depth == 0)
        {
            balanced = true;
            return i;
        }
    }
    // "A[" ends at depth 1 and "A]" at -1; both give false.
    balanced = depth == 0;
    return std::u16string_view::npos;
}

// Strips spaces but no other white space. For "  a b " the first kept index is 2 and the last 4,
// so three characters remain; text of nothing but spaces gives an empty string.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
}

namespace System
{
// The "&" suffix is what tells the name of a by-reference type from that of its class.
OrvaneString* Type::get_FullName()
{
    return OrvaneNewString((OrvaneClassFullName(_impl->klass) + (_impl->byReference ? "&" : "")).c_str());
}

OrvaneString* Type::get_Name() { return OrvaneNewString(_impl->klass->name); }
OrvaneString* Type::get_Namespace() { return OrvaneNewString(ClassOf(this)->nameSpace); }

// A by-reference type has no base, whatever its class derives from; a class without a parent also
// gives null.
Type* Type::get_BaseType()
{
    const OrvaneClass* klass = ClassOf(this);
    return klass->parent != nullptr && !_impl->byReference ? Type_GetTypeObject(&klass->parent->byValue) : nullptr;
}

// A reference to a value type is not itself a value type, hence the second test here and in the
// enum and array queries.
bool Type::get_IsValueType() { return ClassOf(this)->isValueType && !_impl->byReference; }
bool Type::get_IsEnum() { return ClassOf(this)->isEnum && !_impl->byReference; }
bool Type::get_IsAbstract() { return ClassOf(this)->isAbstract; }
bool Type::get_IsInterface() { return ClassOf(this)->isInterface; }
bool Type::get_IsClass() { return !ClassOf(this)->isValueType && !_impl->klass->isInterface; }
bool Type::get_IsSealed() { return (ClassOf(this)->flags & kOrvaneClassSealed) != 0; }
bool Type::get_IsArray() { return ClassOf(this)->elementClass != nullptr && !_impl->byReference; }

// The range test relies on the kinds from Boolean to Double being numbered without a gap or a
// foreign kind between them. IntPtr lies outside that range and is tested by itself.
bool Type::get_IsPrimitive()
{
    const int32_t kind = ClassOf(this)->byValue.kind;
    return !_impl->byReference && ((kind >= kOrvaneTypeBoolean && kind <= kOrvaneTypeDouble) || kind == kOrvaneTypeIntPtr);
}

// True for a definition as well as for its instances; get_IsGenericTypeDefinition tells them
// apart.
bool Type::get_IsGenericType() { return ClassOf(this)->isInflated || _impl->klass->isGenericDefinition; }
bool Type::get_IsGenericTypeDefinition() { return ClassOf(this)->isGenericDefinition; }

Type* Type::GetElementType()
{
    const OrvaneClass* klass = ClassOf(this);
    // The reference is peeled off first: a reference to an array gives the array type, and asking
    // that one gives the array's element. A type that is neither gives null.
    if (_impl->byReference)
        return Type_GetTypeObject(&klass->byValue);
    return klass->elementClass != nullptr ? Type_GetTypeObject(&klass->elementClass->byValue) : nullptr;
}

// Elements are by-value type objects in the order of the class's arguments. An argument count of
// zero gives an empty array, not null.
OrvaneArrayOf<Type*>* Type::GetGenericArguments()
{
    const OrvaneClass* klass = ClassOf(this);
    OrvaneArrayOf<Type*>* arguments = OrvaneNewArrayOf<Type*>(klass->genericArgumentCount);
    for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
        arguments->Elements()[i] = Type_GetTypeObject(&klass->genericArguments[i]->byValue);
    return arguments;
}

Type* Type::GetGenericTypeDefinition()
{
    const OrvaneClass* klass = ClassOf(this);
    // A definition is its own definition, so this comes before the check that would refuse it for
    // not being an instance.
    if (klass->isGenericDefinition)
        return this;
    if (!klass->isInflated || klass->genericDefinition == nullptr)
        RaiseNew<InvalidOperationException>("This operation is only valid on generic types.");
    return Type_GetTypeObject(&klass->genericDefinition->byValue);
}

// Looks the instance up in two walks over the registered classes: one to learn the arity, one to
// match the arguments. The checks before them run in an order the second walk depends on.
Type* Type::MakeGenericType(OrvaneArrayOf<Type*>* typeArguments)
{
    const OrvaneClass* klass = ClassOf(this);
    if (!klass->isGenericDefinition)
        RaiseNew<InvalidOperationException>("This operation is only valid on generic type definitions.");
    if (typeArguments == nullptr)
        OrvaneRaiseArgumentNull("typeArguments");
    // Null elements are refused here because MatchInstance reads the descriptor of each argument
    // it compares.
    for (int32_t i = 0; i < typeArguments->Length(); ++i)
    {
        if (typeArguments->Elements()[i] == nullptr)
            OrvaneRaiseArgumentNull("typeArguments");
    }
    InstanceSearch search { klass, typeArguments, nullptr };
    // A definition's own parameter count is that of any instance; check against the first found.
    OrvaneForEachClass(&MatchInstanceCount, &search);
    // Without this check a one-element array given to a two-parameter definition would be read
    // past its end in MatchInstance. If no instance exists the arity stays unknown, and the call
    // ends in the NotSupportedException below.
    if (search.found != nullptr && search.found->genericArgumentCount != typeArguments->Length())
        RaiseArgumentWithParameter("The number of generic arguments provided doesn't equal the arity of the generic type definition.", "instantiation");
    // MatchInstance ignores classes once `found` is set, so leaving the first walk's result in
    // place would return an instance with arbitrary arguments.
    search.found = nullptr;
    OrvaneForEachClass(&MatchInstance, &search);
    if (search.found == nullptr)
        RaiseNew<NotSupportedException>("No instance of this generic type was registered for these type arguments.");
    return Type_GetTypeObject(&search.found->byValue);
}

bool Type::IsAssignableFrom(Type* other)
{
    if (other == nullptr)
        return false;
    // A by-reference type accepts just the identical descriptor; the class hierarchy is not
    // consulted for it.
    if (_impl->byReference || other->_impl->byReference)
        return _impl == other->_impl;
    return OrvaneIsAssignable(ClassOf(this), other->_impl->klass);
}

// Strict, unlike IsAssignableFrom: a type is not a subclass of itself, and an interface as `other`
// gives false even when the class implements it.
bool Type::IsSubclassOf(Type* other)
{
    if (other == nullptr)
        OrvaneRaiseArgumentNull("c");
    const OrvaneClass* klass = ClassOf(this);
    return klass != other->_impl->klass && !other->_impl->klass->isInterface && OrvaneHasParent(klass, other->_impl->klass);
}

bool Type::IsInstanceOfType(OrvaneObject* object) { return OrvaneIsInstance(object, ClassOf(this)); }

// The null filter asks for attributes of whatever type. The cast drops a const that ClassOf adds,
// because the attribute lookup takes a non-const class.
OrvaneArrayOf<OrvaneObject*>* Type::GetCustomAttributes(bool inherit)
{
    return Reflection::CustomAttributes_OfClass(const_cast<OrvaneClass*>(ClassOf(this)), nullptr, inherit);
}

OrvaneArrayOf<OrvaneObject*>* Type::GetCustomAttributesOfType(Type* attributeType, bool inherit)
{
    return Reflection::CustomAttributes_OfClass(const_cast<OrvaneClass*>(ClassOf(this)), Reflection::CustomAttributes_FilterOf(attributeType), inherit);
}

// Collects the matching attributes into an array merely to test its length, so it costs as much as
// GetCustomAttributesOfType.
bool Type::IsDefined(Type* attributeType, bool inherit) { return GetCustomAttributesOfType(attributeType, inherit)->length > 0; }

Type* Type::GetTypeByName(OrvaneString* name)
{
    if (name == nullptr)
        OrvaneRaiseArgumentNull("typeName");
    const std::string text = OrvaneStringToUTF8(name);
    // The name ends at the first comma. "Game.Player, Game, Version=1" is split into "Game.Player"
    // and "Game, Version=1"; with no comma the whole text is the name and the empty assembly
    // matches in any image.
    const size_t comma = text.find(',');
    NameSearch search { Trimmed(text.substr(0, comma)), comma == std::string::npos ? std::string() : Trimmed(text.substr(comma + 1)), nullptr };
    // Whatever follows the assembly's simple name is cut off, so "Game, Version=1" becomes "Game"
    // and the version plays no part in the match.
    const size_t nextComma = search.assembly.find(',');
    if (nextComma != std::string::npos)
        search.assembly = Trimmed(search.assembly.substr(0, nextComma));
    OrvaneForEachClass(&MatchName, &search);
    return search.found != nullptr ? Type_GetTypeObject(&search.found->byValue) : nullptr;
}

// AssemblyPartStart decides whether something is to be added: commas inside generic arguments do
// not count, so "A[[B, C]]" with "Main" becomes "A[[B, C]], Main".
OrvaneString* Type::AppendAssemblyName(OrvaneString* typeName, OrvaneString* assemblyName)
{
    if (typeName == nullptr || typeName->length == 0 || assemblyName == nullptr)
        return typeName;
    bool balanced = false;
    const std::u16string_view name(typeName->Chars(), static_cast<size_t>(typeName->length));
    // The call must come first in this condition, since it is what sets `balanced`.
    if (AssemblyPartStart(name, balanced) != std::u16string_view::npos || !balanced)
        return typeName;
    std::u16string qualified(name);
    qualified += u", ";
    qualified.append(assemblyName->Chars(), static_cast<size_t>(assemblyName->length));
    return OrvaneNewString(qualified.data(), static_cast<int32_t>(qualified.size()));
}

// Looks up under the lock, allocates without it, then locks again and looks a second time before
// publishing. Two threads may both build an object for one descriptor, but both return the one
// stored first, which the pointer comparison of types depends on.
Type* Type_GetTypeObject(const OrvaneType* type)
{
    {
        std::lock_guard<std::mutex> lock(s_TypeObjectsMutex);
        if (!type->byReference && type->klass->typeObject != nullptr)
            return static_cast<Type*>(type->klass->typeObject);
        // Also reached by a by-value descriptor whose class has no object yet. It finds nothing
        // then, as by-value descriptors are never put in this map.
        auto found = s_ByReferenceTypeObjects.find(type);
        if (found != s_ByReferenceTypeObjects.end())
            return static_cast<Type*>(orvane_gchandle_get_target(found->second));
    }
    // Allocated outside the lock, so whatever the allocation sets off does not run while the mutex
    // is held.
    Type* made = OrvaneNew<Type>();
    made->_impl = type;
    std::lock_guard<std::mutex> lock(s_TypeObjectsMutex);
    if (!type->byReference)
    {
        // Another thread may have won; its object stays the one.
        if (type->klass->typeObject == nullptr)
            type->klass->typeObject = made;
        return static_cast<Type*>(type->klass->typeObject);
    }
    // If another thread has inserted the descriptor meanwhile, emplace leaves its entry alone and
    // the object made here is dropped. Otherwise the zero is a placeholder, replaced by a real
    // handle before the lock is released.
    auto inserted = s_ByReferenceTypeObjects.emplace(type, 0u);
    if (inserted.second)
        inserted.first->second = orvane_gchandle_new(made, false);
    return static_cast<Type*>(orvane_gchandle_get_target(inserted.first->second));
}
}

// Binds managed names to the functions above. Overloads repeat a name with a different function,
// as GetCustomAttributes does.
ORVANE_CLASS(System::Type, "System", "Type", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_METHOD("get_FullName", &System::Type::get_FullName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Name", &System::Type::get_Name, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the ToString slot of OrvaneObject, so a virtual ToString call on a type object arrives
    // at get_FullName.
    ORVANE_METHOD("ToString", &Type_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    using System::Type;
    using namespace System::Reflection;
    ORVANE_METHOD("get_Namespace", &Type::get_Namespace, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_BaseType", &Type::get_BaseType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsValueType", &Type::get_IsValueType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsEnum", &Type::get_IsEnum, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsAbstract", &Type::get_IsAbstract, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsInterface", &Type::get_IsInterface, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsClass", &Type::get_IsClass, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsSealed", &Type::get_IsSealed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsArray", &Type::get_IsArray, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsByRef", &Type::get_IsByRef, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsPrimitive", &Type::get_IsPrimitive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsGenericType", &Type::get_IsGenericType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsGenericTypeDefinition", &Type::get_IsGenericTypeDefinition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetElementType", &Type::GetElementType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetGenericArguments", &Type::GetGenericArguments, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetGenericTypeDefinition", &Type::GetGenericTypeDefinition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeGenericType", &Type::MakeGenericType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsAssignableFrom", &Type::IsAssignableFrom, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsSubclassOf", &Type::IsSubclassOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsInstanceOfType", &Type::IsInstanceOfType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCustomAttributes", &Type::GetCustomAttributes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCustomAttributes", &Type::GetCustomAttributesOfType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsDefined", &Type::IsDefined, kOrvaneInstance, kOrvaneNotVirtual);
    // The managed name differs from the C++ one: the static GetType of managed code is
    // GetTypeByName here.
    ORVANE_METHOD("GetType", &Type::GetTypeByName, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &Type::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &Type::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    // The member lookups from here on are free functions, not members of Type, yet are registered
    // as instance methods in the way Type_ToString is.
    ORVANE_METHOD("GetField", &Type_GetField, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetField", &Type_GetFieldFlags, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFields", &Type_GetFields, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFields", &Type_GetFieldsFlags, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethod", &Type_GetMethod, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethod", &Type_GetMethodFlags, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethod", &Type_GetMethodTypes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethod", &Type_GetMethodFlagsTypes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethods", &Type_GetMethods, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethods", &Type_GetMethodsFlags, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetConstructor", &Type_GetConstructor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetProperty", &Type_GetProperty, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetProperty", &Type_GetPropertyFlags, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetProperties", &Type_GetProperties, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetProperties", &Type_GetPropertiesFlags, kOrvaneInstance, kOrvaneNotVirtual);
}
