#pragma once

// The engine's only way into the managed runtime: thin forwarders over the runtime's C interface,
// plus the engine's own look-up rules (methods by name and search mode, classes by assembly file
// and nested name), string conversion, array element addressing and thread attachment.
// None of the forwarders checks its arguments unless its comment says so.

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Managed object layouts the engine relies on (64-bit, little-endian).
enum : uint32_t
{
    kScriptingObjectHeaderSize = 16,   // class pointer, monitor word
    kScriptingArrayLengthOffset = 24,  // 64-bit length
    kScriptingArrayElementsOffset = 32,
};

// Search mode bits of the method look-up; a method must pass every bit that is set.
enum ScriptingMethodSearchMode : int32_t
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodDontSearchParents = 8,
};

// Classes
const char* GetScriptingClassName(ScriptingClassPtr klass);
const char* GetScriptingClassNamespace(ScriptingClassPtr klass);  // empty for the global namespace
ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassDeclaringClass(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassFromImage(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingImagePtr GetScriptingClassImage(ScriptingClassPtr klass);
const char* GetScriptingClassAssemblyName(ScriptingClassPtr klass);
ScriptingImagePtr GetScriptingCorlibImage();
bool IsScriptingClassValueType(ScriptingClassPtr klass);
bool IsScriptingClassAbstract(ScriptingClassPtr klass);
bool IsScriptingClassInterface(ScriptingClassPtr klass);
bool IsScriptingClassGenericDefinition(ScriptingClassPtr klass);
bool IsScriptingClassGenericInstance(ScriptingClassPtr klass);
// Interfaces count.
bool IsScriptingClassSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
// Parent chain only.
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ScriptingClassHasReferences(ScriptingClassPtr klass);
int32_t GetScriptingClassInstanceSize(ScriptingClassPtr klass);  // header included
uint32_t GetScriptingClassFlags(ScriptingClassPtr klass);
ScriptingTypePtr GetScriptingClassType(ScriptingClassPtr klass);
// The System.Type object of a class; null for null.
ScriptingObjectPtr GetScriptingSystemTypeOfClass(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType);
int32_t GetScriptingClassArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingArrayClass(ScriptingClassPtr elementClass, uint32_t rank);
int32_t GetScriptingArrayClassElementSize(ScriptingClassPtr arrayClass);
ScriptingTypePtr GetScriptingEnumUnderlyingType(ScriptingClassPtr klass);  // null when not an enum
// Append to the vector, in the runtime's order.
void GetScriptingClassFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& fields);
void GetScriptingNestedClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& classes);
void GetScriptingClassMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods);
ScriptingFieldPtr FindScriptingField(ScriptingClassPtr klass, const char* name);  // parents too
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);

// Fields; the offset counts the object header.
const char* GetScriptingFieldName(ScriptingFieldPtr field);
uint32_t GetScriptingFieldFlags(ScriptingFieldPtr field);
ScriptingClassPtr GetScriptingFieldDeclaringClass(ScriptingFieldPtr field);
int32_t GetScriptingFieldOffset(ScriptingFieldPtr field);
ScriptingTypePtr GetScriptingFieldType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// New objects for the field's attributes of attributeClass (or derived), with their data; null for a null field.
ScriptingArrayPtr GetScriptingFieldAttributes(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);

// Types
int32_t GetScriptingTypeKind(ScriptingTypePtr type);
ScriptingClassPtr GetScriptingTypeClass(ScriptingTypePtr type);  // element class for arrays and pointers
ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type);
// Newly allocated; free it with FreeScriptingMemory.
char* GetScriptingTypeName(ScriptingTypePtr type);
void FreeScriptingMemory(void* memory);

// Methods
const char* GetScriptingMethodName(ScriptingMethodPtr method);
int32_t GetScriptingMethodParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr GetScriptingMethodParameterType(ScriptingMethodPtr method, int32_t index);  // null past the last
ScriptingTypePtr GetScriptingMethodReturnType(ScriptingMethodPtr method);
ScriptingClassPtr GetScriptingMethodDeclaringClass(ScriptingMethodPtr method);
bool IsScriptingMethodInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingMethodPtr GetScriptingVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// Objects
ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object);
// No constructor runs; null when the allocation threw.
ScriptingObjectPtr CreateScriptingObject(ScriptingClassPtr klass);
// Runs the parameterless constructor; its exception goes to *exception (which may be null).
ScriptingObjectPtr CreateScriptingObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
void* UnboxScriptingValue(ScriptingObjectPtr object);
[[noreturn]] void RaiseScriptingException(ScriptingExceptionPtr exception);

// Strings (length and characters: ScriptingStrings.h)
ScriptingStringPtr CreateScriptingString(const char* utf8);
ScriptingStringPtr CreateScriptingStringWithLength(const char* utf8, uint32_t byteCount);
// UTF-16 to UTF-8 under the "String" label; null gives an empty string.
core::string ScriptingStringToUTF8(ScriptingStringPtr string);
core::string ScriptingStringToUTF8(ScriptingStringPtr string, MemLabelId label);
// The same for strings held in reference slots.
int32_t ScriptingStringLengthOfSlot(const ScriptingStringPtr* slot);
const char16_t* ScriptingStringCharsOfSlot(const ScriptingStringPtr* slot);

// Arrays; element addressing does no bounds check.
ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
int32_t GetScriptingArrayLength(ScriptingArrayPtr array);  // 0 for null
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize);
ScriptingObjectPtr* GetScriptingArrayElementPointerAddress(ScriptingArrayPtr array, int32_t index);
void SetScriptingArrayElementPointer(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value);

// Domain, threads, collector
ScriptingDomainPtr GetScriptingDomain();
ScriptingThreadPtr AttachScriptingThread(ScriptingDomainPtr domain);
bool IsScriptingThreadAttached();
void ForceGarbageCollection();

// Class look-up by (assembly file, namespace, class name); "Outer/Inner" names a nested class.
ScriptingClassPtr FindScriptingClass(const char* assembly, const char* nameSpace, const char* name);  // quiet
ScriptingClassPtr GetScriptingClass(const char* assembly, const char* nameSpace, const char* name);   // logs a miss
ScriptingMethodPtr FindScriptingMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
ScriptingMethodPtr GetScriptingMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
// The same as FindScriptingMethod; the invocation record's name for it.
ScriptingMethodPtr FindScriptingMethodInAssembly(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
ScriptingClassPtr GetCorlibScriptingClass(const char* nameSpace, const char* name);
ScriptingMethodPtr GetCorlibScriptingMethod(const char* nameSpace, const char* className, const char* methodName);

// Method look-up. A parameter count of -1 accepts any count.
ScriptingMethodPtr FindScriptingMethodInClassWithSignature(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
    int32_t searchMode, const ScriptingTypePtr* parameterTypes);
ScriptingMethodPtr FindScriptingMethodInClass(ScriptingClassPtr klass, const char* name, int32_t parameterCount);
ScriptingMethodPtr FindScriptingMethodByName(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr FindScriptingMethodInClassOrParents(ScriptingClassPtr klass, const char* name, int32_t searchMode);
// Searches the class and each parent alone, stopping (unsearched) at stopClass.
ScriptingMethodPtr FindScriptingMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr SkipScriptingGenericDefinitions(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Class-library type tests
bool IsScriptingGenericList(ScriptingClassPtr klass);
bool IsScriptingDictionary(ScriptingClassPtr klass);
ScriptingFieldPtr GetScriptingListItemsField(ScriptingClassPtr klass);
core::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field);

// Attaches the calling thread to the domain unless it is the main thread or attached already.
// Nothing is undone at the end of the scope.
class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain);
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;
};

// A thread-local slot the persistent manager's awake loop saves, clears and restores.
void* GetScriptingThreadLocalSlot();
void SetScriptingThreadLocalSlot(void* value);
