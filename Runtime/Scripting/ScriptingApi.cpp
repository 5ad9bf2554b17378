/*
 * Forms the layer between the engine's opaque scripting pointers and the managed runtime: calls
 * cast their arguments to the Orvane types, forward them and cast the result back. Three jobs take
 * more than forwarding: turning managed UTF-16 strings into UTF-8, finding classes by name
 * including nested ones, and finding methods by name, parameters and mode up the class chain. The
 * Find functions answer null quietly on a miss, while GetScriptingClass, GetScriptingMethod and
 * the corlib look-ups by name also log an error. Class look-ups feed the method look-ups, and a
 * null class passes through as a null method.
 */
#include "Runtime/Scripting/ScriptingApi.h"

#include <cstring>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Native and Wrap only reinterpret the pointer: nothing is allocated, checked or owned, and null
// stays null. Having one overload for each type keeps a class from being passed where a method is
// expected.
OrvaneClass* Native(ScriptingClassPtr klass) { return reinterpret_cast<OrvaneClass*>(klass); }
OrvaneMethod* Native(ScriptingMethodPtr method) { return reinterpret_cast<OrvaneMethod*>(method); }
OrvaneField* Native(ScriptingFieldPtr field) { return reinterpret_cast<OrvaneField*>(field); }
OrvaneType* Native(ScriptingTypePtr type) { return reinterpret_cast<OrvaneType*>(type); }
OrvaneImage* Native(ScriptingImagePtr image) { return reinterpret_cast<OrvaneImage*>(image); }
OrvaneObject* Native(ScriptingObjectPtr object) { return reinterpret_cast<OrvaneObject*>(object); }

ScriptingClassPtr Wrap(OrvaneClass* klass) { return reinterpret_cast<ScriptingClassPtr>(klass); }
ScriptingMethodPtr Wrap(OrvaneMethod* method) { return reinterpret_cast<ScriptingMethodPtr>(method); }
ScriptingFieldPtr Wrap(OrvaneField* field) { return reinterpret_cast<ScriptingFieldPtr>(field); }
ScriptingTypePtr Wrap(OrvaneType* type) { return reinterpret_cast<ScriptingTypePtr>(type); }
ScriptingImagePtr Wrap(OrvaneImage* image) { return reinterpret_cast<ScriptingImagePtr>(image); }
ScriptingObjectPtr Wrap(OrvaneObject* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }
ScriptingStringPtr Wrap(OrvaneString* string) { return reinterpret_cast<ScriptingStringPtr>(string); }

// Each thread has its own value, which is null until that thread sets it.
thread_local void* t_ThreadLocalSlot = nullptr;

// UTF-16 writes a character above U+FFFF as a high unit from D800 to DBFF followed by a low unit
// from DC00 to DFFF. The ranges do not overlap, so a single unit tells which half it is.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes one code point as 1 to 4 bytes and answers the position after them, so the caller can
// chain calls. The first byte shows the length in its top bits, and each following byte carries 6
// bits. No terminator is written, and out must have room for the whole sequence.
char* EncodeUTF8(uint32_t character, char* out)
{
    if (character < 0x80)
    {
        *out++ = char(character);
        return out;
    }
    // Two bytes hold 11 bits: U+00E9 becomes C3 A9.
    if (character < 0x800)
    {
        *out++ = char(0xC0 | (character >> 6));
        *out++ = char(0x80 | (character & 0x3F));
        return out;
    }
    // Three bytes hold 16 bits: U+20AC becomes E2 82 AC. An unpaired surrogate also lands here, so
    // D800 gives ED A0 80.
    if (character < 0x10000)
    {
        *out++ = char(0xE0 | (character >> 12));
        *out++ = char(0x80 | ((character >> 6) & 0x3F));
        *out++ = char(0x80 | (character & 0x3F));
        return out;
    }
    *out++ = char(0xF0 | (character >> 18));
    *out++ = char(0x80 | ((character >> 12) & 0x3F));
    *out++ = char(0x80 | ((character >> 6) & 0x3F));
    *out++ = char(0x80 | (character & 0x3F));
    return out;
}

// Lenient UTF-16 to UTF-8: a pair becomes one 4-byte sequence, an unpaired surrogate its own
// 3-byte sequence. out needs 4 bytes per unit at most (3 per unit, 4 per pair). Answers the size.
size_t ConvertUTF16ToUTF8(const char16_t* chars, int32_t length, char* out)
{
    char* start = out;
    // The index advances inside the body, by one for a single unit and by two for a pair.
    for (int32_t index = 0; index < length;)
    {
        uint32_t unit = chars[index++];
        // The index already points past the high unit, so the bounds test covers the low one, and
        // a high unit at the very end is kept alone. In hex, D83D DE00 gives 10000 + (3D << 10) +
        // 200 = 1F600, written as F0 9F 98 80.
        if (IsHighSurrogate(unit) && index < length && IsLowSurrogate(chars[index]))
            unit = 0x10000 + ((unit - 0xD800) << 10) + (chars[index++] - 0xDC00);
        out = EncodeUTF8(unit, out);
    }
    return static_cast<size_t>(out - start);
}

// Each flag narrows the result, and a mode with none of these three lets the method through.
// Instance-only and static-only together reject everything.
bool MethodPassesMode(OrvaneMethod* method, int32_t searchMode)
{
    const bool isInstance = orvane_method_is_instance(method);
    if ((searchMode & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((searchMode & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    return (searchMode & kScriptingMethodNoParameters) == 0 || orvane_method_get_param_count(method) == 0;
}

// A count of -1 accepts any parameter list and ignores the types. Otherwise the count must match,
// and the types are compared in order only when a list is given, which must then hold
// parameterCount entries.
bool ParametersMatch(OrvaneMethod* method, int32_t parameterCount, const ScriptingTypePtr* parameterTypes)
{
    if (parameterCount == -1)
        return true;
    if (orvane_method_get_param_count(method) != parameterCount)
        return false;
    if (parameterTypes == nullptr)
        return true;
    for (int32_t index = 0; index < parameterCount; ++index)
    {
        if (!orvane_type_equals(orvane_method_get_param(method, index), Native(parameterTypes[index])))
            return false;
    }
    return true;
}

bool IsGenericMethodDefinition(OrvaneMethod* method)
{
    return orvane_method_is_generic(method) && !orvane_method_is_inflated(method);
}

// Searches one class and leaves the walk to the parents to the caller. The first method that
// passes all tests wins, so among overloads that all fit, the runtime's listing order decides.
OrvaneMethod* FindMethodInOwnMethods(OrvaneClass* klass, const char* name, int32_t parameterCount, int32_t searchMode,
    const ScriptingTypePtr* parameterTypes)
{
    // The runtime keeps its place in this variable, so it must start as null and go back unchanged
    // on each call.
    void* iterator = nullptr;
    while (OrvaneMethod* method = orvane_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(orvane_method_get_name(method), name) != 0)
            continue;
        // A generic method whose type arguments are still open cannot be invoked as it stands, so
        // it is passed over even when its name and parameters fit.
        if (!ParametersMatch(method, parameterCount, parameterTypes) || IsGenericMethodDefinition(method))
            continue;
        if (MethodPassesMode(method, searchMode))
            return method;
    }
    return nullptr;
}

// The name points into a longer path and need not end after length characters, so the lengths are
// compared first and then exactly that many bytes. Inner therefore does not match a nested class
// called InnerItem.
OrvaneClass* FindNestedClass(OrvaneClass* outer, const char* name, size_t length)
{
    void* iterator = nullptr;
    while (OrvaneClass* nested = orvane_class_get_nested_types(outer, &iterator))
    {
        const char* nestedName = orvane_class_get_name(nested);
        if (std::strlen(nestedName) == length && std::memcmp(nestedName, name, length) == 0)
            return nested;
    }
    return nullptr;
}

// Resolves a path such as Outer/Middle/Inner: the part before the first slash is looked up in the
// assembly, and each further part among the nested classes of the one before. The name must
// contain a slash, which FindScriptingClass checks before calling.
ScriptingClassPtr FindNestedScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    const char* slash = std::strchr(name, '/');
    // The assembly look-up takes a terminated string, so the outer name is copied out of the path.
    const core::string outerName(name, static_cast<size_t>(slash - name), kMemTempAlloc);
    OrvaneClass* klass = Native(FindScriptingClassInAssembly(assembly, nameSpace, outerName.c_str()));
    while (klass != nullptr && slash != nullptr)
    {
        const char* segment = slash + 1;
        slash = std::strchr(segment, '/');
        const size_t length = slash != nullptr ? static_cast<size_t>(slash - segment) : std::strlen(segment);
        // An empty part, as in Outer/ or Outer//Inner, makes the whole look-up fail.
        klass = length == 0 ? nullptr : FindNestedClass(klass, segment, length);
    }
    return Wrap(klass);
}
}

// Classes

const char* GetScriptingClassName(ScriptingClassPtr klass) { return orvane_class_get_name(Native(klass)); }
const char* GetScriptingClassNamespace(ScriptingClassPtr klass) { return orvane_class_get_namespace(Native(klass)); }
ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass) { return Wrap(orvane_class_get_parent(Native(klass))); }
ScriptingClassPtr GetScriptingClassDeclaringClass(ScriptingClassPtr klass) { return Wrap(orvane_class_get_declaring_type(Native(klass))); }

ScriptingClassPtr GetScriptingClassFromImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return Wrap(orvane_class_from_name(Native(image), nameSpace, name));
}

ScriptingImagePtr GetScriptingClassImage(ScriptingClassPtr klass) { return Wrap(orvane_class_get_image(Native(klass))); }
const char* GetScriptingClassAssemblyName(ScriptingClassPtr klass) { return orvane_class_get_assemblyname(Native(klass)); }
ScriptingImagePtr GetScriptingCorlibImage() { return Wrap(orvane_get_corlib()); }
bool IsScriptingClassValueType(ScriptingClassPtr klass) { return orvane_class_is_valuetype(Native(klass)); }
bool IsScriptingClassAbstract(ScriptingClassPtr klass) { return orvane_class_is_abstract(Native(klass)); }
bool IsScriptingClassInterface(ScriptingClassPtr klass) { return orvane_class_is_interface(Native(klass)); }
bool IsScriptingClassGenericDefinition(ScriptingClassPtr klass) { return orvane_class_is_generic(Native(klass)); }
bool IsScriptingClassGenericInstance(ScriptingClassPtr klass) { return orvane_class_is_inflated(Native(klass)); }

bool IsScriptingClassSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return orvane_class_is_subclass_of(Native(klass), Native(base), true);
}

bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr base) { return orvane_class_has_parent(Native(klass), Native(base)); }
bool ScriptingClassHasReferences(ScriptingClassPtr klass) { return orvane_class_has_references(Native(klass)); }
int32_t GetScriptingClassInstanceSize(ScriptingClassPtr klass) { return orvane_class_instance_size(Native(klass)); }
uint32_t GetScriptingClassFlags(ScriptingClassPtr klass) { return orvane_class_get_flags(Native(klass)); }
ScriptingTypePtr GetScriptingClassType(ScriptingClassPtr klass) { return Wrap(orvane_class_get_type(Native(klass))); }

ScriptingObjectPtr GetScriptingSystemTypeOfClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    OrvaneType* type = orvane_class_get_type(Native(klass));
    return type == nullptr ? nullptr : Wrap(orvane_type_get_object(type));
}

// Null stays null, so a missing type object shows up as a missing class, which
// CreateScriptableObjectWithType tests for.
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return systemType == nullptr ? nullptr : Wrap(orvane_class_from_system_type(Native(systemType)));
}

int32_t GetScriptingClassArrayElementSize(ScriptingClassPtr klass) { return orvane_class_array_element_size(Native(klass)); }

ScriptingClassPtr GetScriptingArrayClass(ScriptingClassPtr elementClass, uint32_t rank)
{
    return Wrap(orvane_array_class_get(Native(elementClass), rank));
}

int32_t GetScriptingArrayClassElementSize(ScriptingClassPtr arrayClass) { return orvane_array_element_size(Native(arrayClass)); }
ScriptingTypePtr GetScriptingEnumUnderlyingType(ScriptingClassPtr klass) { return Wrap(orvane_class_enum_basetype(Native(klass))); }

// Appends without clearing the array, so a caller can gather the fields of several classes in one
// list. The versions for nested classes and methods below do the same.
void GetScriptingClassFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& fields)
{
    void* iterator = nullptr;
    while (OrvaneField* field = orvane_class_get_fields(Native(klass), &iterator))
        fields.push_back(Wrap(field));
}

void GetScriptingNestedClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& classes)
{
    void* iterator = nullptr;
    while (OrvaneClass* nested = orvane_class_get_nested_types(Native(klass), &iterator))
        classes.push_back(Wrap(nested));
}

void GetScriptingClassMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods)
{
    void* iterator = nullptr;
    while (OrvaneMethod* method = orvane_class_get_methods(Native(klass), &iterator))
        methods.push_back(Wrap(method));
}

ScriptingFieldPtr FindScriptingField(ScriptingClassPtr klass, const char* name) { return Wrap(orvane_class_get_field_from_name(Native(klass), name)); }

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return orvane_class_has_attribute(Native(klass), Native(attributeClass));
}

// Fields

const char* GetScriptingFieldName(ScriptingFieldPtr field) { return orvane_field_get_name(Native(field)); }
uint32_t GetScriptingFieldFlags(ScriptingFieldPtr field) { return orvane_field_get_flags(Native(field)); }
ScriptingClassPtr GetScriptingFieldDeclaringClass(ScriptingFieldPtr field) { return Wrap(orvane_field_get_parent(Native(field))); }
int32_t GetScriptingFieldOffset(ScriptingFieldPtr field) { return orvane_field_get_offset(Native(field)); }
ScriptingTypePtr GetScriptingFieldType(ScriptingFieldPtr field) { return Wrap(orvane_field_get_type(Native(field))); }

bool ScriptingFieldHasAttribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return orvane_field_has_attribute(Native(field), Native(attributeClass));
}

ScriptingArrayPtr GetScriptingFieldAttributes(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return reinterpret_cast<ScriptingArrayPtr>(orvane_field_get_attributes(Native(field), Native(attributeClass)));
}

// Types

int32_t GetScriptingTypeKind(ScriptingTypePtr type) { return orvane_type_get_kind(Native(type)); }
ScriptingClassPtr GetScriptingTypeClass(ScriptingTypePtr type) { return Wrap(orvane_type_get_class_or_element_class(Native(type))); }
ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type) { return Wrap(orvane_class_from_type_descriptor(Native(type))); }
// The text belongs to the caller, who hands it to FreeScriptingMemory after use, as
// FormatUnsupportedEnumTypeMessage does.
char* GetScriptingTypeName(ScriptingTypePtr type) { return orvane_type_get_name(Native(type)); }
void FreeScriptingMemory(void* memory) { orvane_free(memory); }

// Methods

const char* GetScriptingMethodName(ScriptingMethodPtr method) { return orvane_method_get_name(Native(method)); }
int32_t GetScriptingMethodParameterCount(ScriptingMethodPtr method) { return orvane_method_get_param_count(Native(method)); }

ScriptingTypePtr GetScriptingMethodParameterType(ScriptingMethodPtr method, int32_t index)
{
    return Wrap(orvane_method_get_param(Native(method), index));
}

ScriptingTypePtr GetScriptingMethodReturnType(ScriptingMethodPtr method) { return Wrap(orvane_method_get_return_type(Native(method))); }
ScriptingClassPtr GetScriptingMethodDeclaringClass(ScriptingMethodPtr method) { return Wrap(orvane_method_get_class(Native(method))); }
bool IsScriptingMethodInstance(ScriptingMethodPtr method) { return orvane_method_is_instance(Native(method)); }

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return orvane_method_has_attribute(Native(method), Native(attributeClass));
}

ScriptingMethodPtr GetScriptingVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return Wrap(orvane_object_get_virtual_method(Native(object), Native(method)));
}

// Objects

ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object) { return Wrap(orvane_object_get_class(Native(object))); }
// Allocates without running a constructor, which lets the wrapper code bind the native object
// first and construct afterwards.
ScriptingObjectPtr CreateScriptingObject(ScriptingClassPtr klass) { return Wrap(orvane_object_new(Native(klass))); }

// The object is returned even when its constructor threw, so the exception is what tells the
// caller of that failure. If the allocation fails, the function returns before writing the
// exception, so the caller should set it to null beforehand.
ScriptingObjectPtr CreateScriptingObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    OrvaneObject* object = orvane_object_new(Native(klass));
    if (object == nullptr)
        return nullptr;
    OrvaneObject* thrown = nullptr;
    orvane_runtime_object_init(object, &thrown);
    if (exception != nullptr)
        *exception = Wrap(thrown);
    return Wrap(object);
}

void* UnboxScriptingValue(ScriptingObjectPtr object) { return orvane_object_unbox(Native(object)); }
void RaiseScriptingException(ScriptingExceptionPtr exception) { orvane_raise_exception(Native(exception)); }

// Strings

ScriptingStringPtr CreateScriptingString(const char* utf8) { return Wrap(orvane_string_new_wrapper(utf8)); }

ScriptingStringPtr CreateScriptingStringWithLength(const char* utf8, uint32_t byteCount)
{
    return Wrap(orvane_string_new_from_utf8_len(utf8, byteCount));
}

core::string ScriptingStringToUTF8(ScriptingStringPtr string)
{
    return ScriptingStringToUTF8(string, kMemString);
}

// Converts into scratch memory sized for the worst case, then copies the exact size into a string
// with the requested label. An empty managed string and a failed scratch allocation both give an
// empty result.
core::string ScriptingStringToUTF8(ScriptingStringPtr string, MemLabelId label)
{
    const int32_t length = GetScriptingStringLength(string);
    if (length <= 0)
        return core::string(label);
    // The cast comes before the multiplication, because a length of 536870912 units or more times
    // 4 no longer fits a signed 32-bit integer.
    VOREL_SCRATCH(buffer, char, static_cast<uint64_t>(length) * 4);
    if (buffer == nullptr)
        return core::string(label);
    const size_t size = ConvertUTF16ToUTF8(GetScriptingStringChars(string), length, buffer);
    return core::string(buffer, size, label);
}

// Takes the address of a string reference. A null slot counts as length 0, and the character
// version below answers null for it.
int32_t ScriptingStringLengthOfSlot(const ScriptingStringPtr* slot) { return slot == nullptr ? 0 : GetScriptingStringLength(*slot); }

const char16_t* ScriptingStringCharsOfSlot(const ScriptingStringPtr* slot)
{
    return slot == nullptr ? nullptr : GetScriptingStringChars(*slot);
}

// Arrays

ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, int32_t, int32_t length)
{
    return reinterpret_cast<ScriptingArrayPtr>(orvane_array_new(Native(elementClass), length));
}

// A null array counts as empty, so a loop over its length simply does not run.
int32_t GetScriptingArrayLength(ScriptingArrayPtr array)
{
    return array == nullptr ? 0 : static_cast<int32_t>(orvane_array_length(reinterpret_cast<OrvaneArray*>(array)));
}

// Elements lie one after another behind a fixed header: with elementSize 8, index 3 is 24 bytes
// past kScriptingArrayElementsOffset. The caller must pass an array that is not null, an index
// from 0 to length minus 1 and the array's real element size.
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    // On a 64-bit platform, widening the index first keeps the product from overflowing: 300000000
    // times 8 is 2400000000, more than a 32-bit int holds.
    return reinterpret_cast<char*>(array) + kScriptingArrayElementsOffset + static_cast<intptr_t>(index) * elementSize;
}

// Fits only arrays of references, where each element is itself an object pointer; value types lie
// in the array with their own size and content.
ScriptingObjectPtr* GetScriptingArrayElementPointerAddress(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementAddress(array, index, sizeof(ScriptingObjectPtr)));
}

void SetScriptingArrayElementPointer(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value)
{
    *GetScriptingArrayElementPointerAddress(array, index) = value;
}

// Domain, threads, collector

ScriptingDomainPtr GetScriptingDomain() { return reinterpret_cast<ScriptingDomainPtr>(orvane_domain_get()); }

ScriptingThreadPtr AttachScriptingThread(ScriptingDomainPtr domain)
{
    return reinterpret_cast<ScriptingThreadPtr>(orvane_thread_attach(reinterpret_cast<OrvaneDomain*>(domain)));
}

bool IsScriptingThreadAttached() { return orvane_thread_current() != nullptr; }
void ForceGarbageCollection() { orvane_gc_collect(); }

// Attaches the current thread to the domain if it needs it. The main thread is taken as attached
// already, and a thread the runtime knows is left as it is, so nested scopes attach once.
ScopedThreadAttach::ScopedThreadAttach(ScriptingDomainPtr domain)
{
    if (IsMainThread() || IsScriptingThreadAttached())
        return;
    AttachScriptingThread(domain);
}

void* GetScriptingThreadLocalSlot() { return t_ThreadLocalSlot; }
void SetScriptingThreadLocalSlot(void* value) { t_ThreadLocalSlot = value; }

// Class look-up by name

ScriptingClassPtr FindScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (std::strchr(name, '/') == nullptr)
        return FindScriptingClassInAssembly(assembly, nameSpace, name);
    return FindNestedScriptingClass(assembly, nameSpace, name);
}

// The same search as FindScriptingClass, for classes that are expected to exist. A miss is logged
// but still answered as null, so the caller must test the result.
ScriptingClassPtr GetScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, name);
    if (klass == nullptr)
        LogFormatted(kLogModeError, 0, 0, "Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

// A class that is not found becomes a null that FindScriptingMethodByName passes on, so the result
// does not tell a missing class from a missing method.
ScriptingMethodPtr FindScriptingMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    return FindScriptingMethodByName(FindScriptingClass(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr FindScriptingMethodInAssembly(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    return FindScriptingMethod(assembly, nameSpace, className, methodName);
}

ScriptingMethodPtr GetScriptingMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method = FindScriptingMethod(assembly, nameSpace, className, methodName);
    if (method == nullptr)
        LogFormatted(kLogModeError, 0, 0, "Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
    return method;
}

ScriptingClassPtr GetCorlibScriptingClass(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = GetScriptingClassFromImage(GetScriptingCorlibImage(), nameSpace, name);
    if (klass == nullptr)
        LogFormatted(kLogModeError, 0, 0, "Unable to find corlib type %s.%s", nameSpace, name);
    return klass;
}

ScriptingMethodPtr GetCorlibScriptingMethod(const char* nameSpace, const char* className, const char* methodName)
{
    // The quiet class look-up is used instead of GetCorlibScriptingClass, so a missing class
    // yields one error and not two.
    ScriptingClassPtr klass = GetScriptingClassFromImage(GetScriptingCorlibImage(), nameSpace, className);
    ScriptingMethodPtr method = FindScriptingMethodByName(klass, methodName);
    if (method == nullptr)
        LogFormatted(kLogModeError, 0, 0, "Unable to find method %s in corlib %s.%s", methodName, nameSpace, className);
    return method;
}

// Method look-up

ScriptingMethodPtr FindScriptingMethodInClassWithSignature(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
    int32_t searchMode, const ScriptingTypePtr* parameterTypes)
{
    if (name == nullptr)
        return nullptr;
    // The search begins at klass itself, so a method declared there is found before one of the
    // same name in a parent. A null klass skips the loop and gives null.
    for (OrvaneClass* current = Native(klass); current != nullptr; current = orvane_class_get_parent(current))
    {
        if (OrvaneMethod* method = FindMethodInOwnMethods(current, name, parameterCount, searchMode, parameterTypes))
            return Wrap(method);
        if ((searchMode & kScriptingMethodDontSearchParents) != 0)
            return nullptr;
        // The types are compared in the starting class alone; from the first parent on, name,
        // count and mode decide.
        parameterTypes = nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr FindScriptingMethodInClass(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    return FindScriptingMethodInClassWithSignature(klass, name, parameterCount, kScriptingMethodAny, nullptr);
}

// The count of -1 accepts any parameter list, so the first method of that name wins, parents
// included.
ScriptingMethodPtr FindScriptingMethodByName(ScriptingClassPtr klass, const char* name)
{
    return klass == nullptr ? nullptr : FindScriptingMethodInClass(klass, name, -1);
}

ScriptingMethodPtr FindScriptingMethodInClassOrParents(ScriptingClassPtr klass, const char* name, int32_t searchMode)
{
    // The search itself walks up to the parents unless the mode forbids it.
    return klass == nullptr ? nullptr : FindScriptingMethodInClassWithSignature(klass, name, -1, searchMode, nullptr);
}

// Searches from klass up to, but not including, stopClass, so what stopClass and its parents
// declare is not found. Each step is held to one class; without kScriptingMethodDontSearchParents
// the first step would already walk past stopClass. The answer is null when klass is stopClass,
// and the walk runs to the root when stopClass is not among the parents.
ScriptingMethodPtr FindScriptingMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass; current = GetScriptingClassParent(current))
    {
        if (ScriptingMethodPtr method = FindScriptingMethodInClassWithSignature(current, name, -1, kScriptingMethodDontSearchParents, nullptr))
            return method;
    }
    return nullptr;
}

// Climbs past open generic definitions to the first class that is not one. The walk also ends at
// stopClass, which is then the answer, or with null when the parents run out.
ScriptingClassPtr SkipScriptingGenericDefinitions(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    while (klass != nullptr && klass != stopClass && IsScriptingClassGenericDefinition(klass))
        klass = GetScriptingClassParent(klass);
    return klass;
}

// Class-library type tests

namespace
{
// Name and image must both fit, so a class of the same name in a user's assembly is not taken for
// the class library's. The number at the end of the generic names is their count of type
// parameters. The namespace is not compared.
bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && std::strcmp(GetScriptingClassName(klass), name) == 0 && GetScriptingClassImage(klass) == GetScriptingCorlibImage();
}
}

bool IsScriptingGenericList(ScriptingClassPtr klass) { return IsCorlibClassNamed(klass, "List`1"); }
bool IsScriptingDictionary(ScriptingClassPtr klass) { return IsCorlibClassNamed(klass, "Dictionary`2"); }

// Finds the items field by its position and not by its name: it is the field that begins right
// after the object header. Any class but the class library's list gives null.
ScriptingFieldPtr GetScriptingListItemsField(ScriptingClassPtr klass)
{
    if (!IsScriptingGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    while (OrvaneField* field = orvane_class_get_fields(Native(klass), &iterator))
    {
        if (orvane_field_get_offset(field) == static_cast<int32_t>(kScriptingObjectHeaderSize))
            return Wrap(field);
    }
    return nullptr;
}

// The type name is memory from the runtime, so it is freed only after FormatString has built the
// message. A null name is shown as empty text.
core::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field)
{
    char* typeName = GetScriptingTypeName(GetScriptingFieldType(field));
    core::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
        GetScriptingFieldName(field), GetScriptingClassName(GetScriptingFieldDeclaringClass(field)));
    FreeScriptingMemory(typeName);
    return message;
}
