#pragma once

#include <cstdint>

class TypeTreeBuild;

// Declarations of managed fields that refer to engine objects or hold nested managed objects,
// for the field command list of a managed class. They fix the type names stored trees use:
// "PPtr<$Class>" for references, the class name (or "Generic Mono") for nested objects.

// Room for a reference type name, terminator included: class names of up to 120 characters fit.
enum : uint32_t { kManagedPPtrTypeNameCapacity = 128 };

// Writes "PPtr<$" + className + ">" into buffer and returns it. A longer class name is cut to
// fit, keeping the closing ">", so every serializer names the same class the same way.
const char* FormatManagedPPtrTypeName(char (&buffer)[kManagedPPtrTypeNameCapacity], const char* className);

// Declares the fields of a nested managed object's class.
typedef void (*ManagedFieldDeclarer)(TypeTreeBuild& build, void* userData);

// A reference to an engine object of managed class className.
void TransferManagedPPtrTypeTree(TypeTreeBuild& build, const char* fieldName, const char* className, int32_t metaFlags);
// A list of such references: a "vector" whose "Array" holds "data" references.
void TransferManagedPPtrVectorTypeTree(TypeTreeBuild& build, const char* fieldName, const char* elementClassName, int32_t metaFlags);
// A nested managed object; className null gives "Generic Mono".
void TransferManagedObjectTypeTree(TypeTreeBuild& build, const char* fieldName, const char* className, int32_t metaFlags, ManagedFieldDeclarer declareFields, void* userData);
// An array node "Array" whose element "data" is a nested object of the element class.
void TransferManagedObjectArrayTypeTree(TypeTreeBuild& build, const char* elementClassName, ManagedFieldDeclarer declareFields, void* userData);
