/*
 * Declares type-tree nodes for references, vectors of references, nested objects and object
 * arrays, all described by class name. Each function brackets its node with begin and end calls on
 * the builder, and what is declared in between belongs to that node, so the calls must nest
 * exactly. No object is read: the data pointers given are null.
 */
#include "Runtime/SerializedData/TypeTrees/ManagedReferenceTypeTree.h"

#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

#include <cstdio>

namespace
{
const int32_t kPPtrMemberMetaFlags = 0x800001;

void DeclareMember(TypeTreeBuild& build, const char* name, const char* typeName, int32_t byteSize)
{
    build.BeginTransfer(name, typeName, nullptr, kPPtrMemberMetaFlags);
    // Has to come before EndTransfer, while the new leaf is still the current node.
    build.CurrentNode().m_ByteSize = byteSize;
    build.EndTransfer();
}

void DeclareReference(TypeTreeBuild& build, const char* fieldName, const char* className, int32_t metaFlags)
{
    char typeName[kManagedPPtrTypeNameCapacity];
    build.BeginTransfer(fieldName, FormatManagedPPtrTypeName(typeName, className), nullptr, metaFlags);
    DeclareMember(build, "m_FileID", "int", 4);
    DeclareMember(build, "m_PathID", "SInt64", 8);
    build.EndTransfer();
}
}

const char* FormatManagedPPtrTypeName(char (&buffer)[kManagedPPtrTypeNameCapacity], const char* className)
{
    // The sizeof counts 7 characters and the NUL, so a capacity of 64 would leave 56 for the name.
    // A longer name is cut, but the closing bracket stays.
    const int maxNameLength = static_cast<int>(kManagedPPtrTypeNameCapacity) - static_cast<int>(sizeof("PPtr<$>"));
    snprintf(buffer, sizeof(buffer), "PPtr<$%.*s>", maxNameLength, className != nullptr ? className : "");
    return buffer;
}

void TransferManagedPPtrTypeTree(TypeTreeBuild& build, const char* fieldName, const char* className, int32_t metaFlags)
{
    DeclareReference(build, fieldName, className, metaFlags);
}

void TransferManagedPPtrVectorTypeTree(TypeTreeBuild& build, const char* fieldName, const char* elementClassName, int32_t metaFlags)
{
    build.BeginTransfer(fieldName, "vector", nullptr, metaFlags);
    build.BeginArrayTransfer("Array", "Array", 0);
    // The caller's meta flags go on the outer vector node; the element gets none.
    DeclareReference(build, "data", elementClassName, 0);
    build.EndArrayTransfer();
    build.EndTransfer();
}

void TransferManagedObjectTypeTree(TypeTreeBuild& build, const char* fieldName, const char* className, int32_t metaFlags, ManagedFieldDeclarer declareFields, void* userData)
{
    build.BeginTransfer(fieldName, className != nullptr ? className : "Generic Mono", nullptr, metaFlags);
    // With no callback the node is left without fields.
    if (declareFields != nullptr)
        declareFields(build, userData);
    build.EndTransfer();
}

void TransferManagedObjectArrayTypeTree(TypeTreeBuild& build, const char* elementClassName, ManagedFieldDeclarer declareFields, void* userData)
{
    // Opens no field node around the array, unlike the vector function above.
    build.BeginArrayTransfer("Array", "Array", 0);
    // One element is declared whatever the array's length, since it describes the layout shared by
    // them.
    TransferManagedObjectTypeTree(build, "data", elementClassName, 0, declareFields, userData);
    build.EndArrayTransfer();
}
