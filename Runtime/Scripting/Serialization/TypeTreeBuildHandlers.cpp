/*
 * Declares type-tree nodes for the fields of a managed class: names, type names, byte sizes, flags
 * and versions. BuildTypeTreeBuildHandlers fills the handler table; built-in value types go
 * through TreeRow, which turns a declarer into single and array callbacks, while references,
 * nested classes and class elements have callbacks of their own. Nodes nest through paired Begin
 * and End calls on the one builder carried in the context, so the order of calls is the order of
 * the tree. Changing a name, size, order or Align here changes the layout that the converting read
 * matches against.
 */
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/SerializedData/TypeTrees/ManagedReferenceTypeTree.h"
#include "Runtime/SerializedData/TypeTrees/SerializeTypeName.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

// Kind 6: the serialized fields of a managed object as type-tree nodes that describe exactly the
// bytes kind 3 writes. The converting read finds stored fields by these names and type names.

namespace
{
// kFlowStyleMetaFlag goes on a record's own node through openFlags; the other three go on the
// leaves inside a record through memberMetaFlags.
enum : uint32_t
{
    kColorMemberMetaFlags = 0x1,
    kFlowStyleMetaFlag = 0x200000,
    kBitFieldMemberMetaFlags = 0x400001,
    kPPtrMemberMetaFlags = 0x800001,
};

// The cast holds because TransferScriptingObject<TypeTreeBuild> passes its builder together with
// this kind's key; these callbacks must not be put in another kind's table.
TypeTreeBuild& GetBuilder(const ScriptingTransferContext& context)
{
    return *static_cast<TypeTreeBuild*>(context.transfer);
}

// The field's storage, so the builder can record its offset; null when there is no instance.
const uint8_t* GetFieldAddress(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    return context.data != nullptr ? GetTransferFieldAddress(context, command) : nullptr;
}

void DeclareLeaf(TypeTreeBuild& build, const char* name, const char* typeName, int32_t byteSize, int32_t metaFlags, const uint8_t* address)
{
    build.BeginTransfer(name, typeName, address, metaFlags);
    // The size has to be set between Begin and End, while the leaf is still the builder's current
    // node.
    build.CurrentNode().m_ByteSize = byteSize;
    build.EndTransfer();
}

// A flat record of leaves, or of nested records; members lie at their offsets in the value.
struct StructDecl;
// For a record member, typeName and byteSize are not read, since the nested declaration brings its
// own type name and leaves; those entries hold null and 0. The offset counts from the start of the
// enclosing record.
struct MemberDecl
{
    const char* name;
    const char* typeName;
    int32_t byteSize;
    int32_t offset;
    const StructDecl* nested;               // a record member instead of a leaf
};

// The constant description of one record, walked by DeclareStruct. Member order gives node order,
// and offsets serve just to work out addresses, so the two may differ, as they do for the matrix.
struct StructDecl
{
    const char* typeName;
    int16_t version;
    uint32_t openFlags;                     // set on the record's node right after it opens
    // Given to leaf members only; a nested record is opened with flags 0 and uses its own
    // declaration for its leaves.
    int32_t memberMetaFlags;
    bool alignInside;                       // Align after the last member
    const MemberDecl* members;
    int32_t memberCount;
};

// Opens the record's node, declares the members in table order and recurses for nested records.
// Addresses add up on the way down: for an AABB at address A, m_Extent is at A + 12 and its y at A
// + 12 + 4 = A + 16. A null address stays null at all depths instead of turning into a small bogus
// offset.
void DeclareStruct(TypeTreeBuild& build, const char* name, const StructDecl& decl, int32_t metaFlags, const uint8_t* address)
{
    build.BeginTransfer(name, decl.typeName, address, metaFlags);
    // Version 1 counts as the default and is not set on the node.
    if (decl.version != 1)
        build.SetVersion(decl.version);
    // ORed in, so the flags that came with the field are kept.
    build.CurrentNode().m_MetaFlag |= decl.openFlags;
    for (int32_t index = 0; index < decl.memberCount; ++index)
    {
        const MemberDecl& member = decl.members[index];
        const uint8_t* memberAddress = address != nullptr ? address + member.offset : nullptr;
        if (member.nested != nullptr)
            DeclareStruct(build, member.name, *member.nested, 0, memberAddress);
        else
            DeclareLeaf(build, member.name, member.typeName, member.byteSize, decl.memberMetaFlags, memberAddress);
    }
    // Runs while the record is still open, unlike the Align in TreeRow::Single, which follows the
    // finished value.
    if (decl.alignInside)
        build.Align();
    build.EndTransfer();
}

// The member count is deduced from the array, so adding a row to a table needs no second edit.
// Only a pointer to the array is stored, so the array must outlive the declaration; the tables
// here are namespace constants.
template<size_t Count>
constexpr StructDecl MakeStruct(const char* typeName, int16_t version, uint32_t openFlags, int32_t memberMetaFlags, const MemberDecl (&members)[Count], bool alignInside = false)
{
    return { typeName, version, openFlags, memberMetaFlags, alignInside, members, static_cast<int32_t>(Count) };
}

constexpr MemberDecl kFloatXY[] = { { "x", "float", 4, 0, nullptr }, { "y", "float", 4, 4, nullptr } };
constexpr MemberDecl kFloatXYZ[] = { { "x", "float", 4, 0, nullptr }, { "y", "float", 4, 4, nullptr }, { "z", "float", 4, 8, nullptr } };
constexpr MemberDecl kFloatXYZW[] = { { "x", "float", 4, 0, nullptr }, { "y", "float", 4, 4, nullptr }, { "z", "float", 4, 8, nullptr }, { "w", "float", 4, 12, nullptr } };
constexpr MemberDecl kIntXY[] = { { "x", "int", 4, 0, nullptr }, { "y", "int", 4, 4, nullptr } };
constexpr MemberDecl kIntXYZ[] = { { "x", "int", 4, 0, nullptr }, { "y", "int", 4, 4, nullptr }, { "z", "int", 4, 8, nullptr } };
constexpr MemberDecl kColorRGBA[] = { { "r", "float", 4, 0, nullptr }, { "g", "float", 4, 4, nullptr }, { "b", "float", 4, 8, nullptr }, { "a", "float", 4, 12, nullptr } };
constexpr MemberDecl kPackedColor[] = { { "rgba", "unsigned int", 4, 0, nullptr } };
constexpr MemberDecl kFloatRect[] = { { "x", "float", 4, 0, nullptr }, { "y", "float", 4, 4, nullptr }, { "width", "float", 4, 8, nullptr }, { "height", "float", 4, 12, nullptr } };
constexpr MemberDecl kIntRect[] = { { "x", "int", 4, 0, nullptr }, { "y", "int", 4, 4, nullptr }, { "width", "int", 4, 8, nullptr }, { "height", "int", 4, 12, nullptr } };
constexpr MemberDecl kBitField[] = { { "m_Bits", "unsigned int", 4, 0, nullptr } };
constexpr MemberDecl kPropertyName[] = { { "id", "int", 4, 0, nullptr } };
constexpr MemberDecl kRectOffset[] = { { "m_Left", "int", 4, 0, nullptr }, { "m_Right", "int", 4, 4, nullptr }, { "m_Top", "int", 4, 8, nullptr }, { "m_Bottom", "int", 4, 12, nullptr } };
// The offsets are packed, with the 8-byte m_PathID straight after the 4-byte m_FileID. They don't
// affect any address here, because both records built from this table are declared with a null
// address.
constexpr MemberDecl kPPtrMembers[] = { { "m_FileID", "int", 4, 0, nullptr }, { "m_PathID", "SInt64", 8, 4, nullptr } };

constexpr StructDecl kVector2f = MakeStruct("Vector2f", 1, kFlowStyleMetaFlag, 0, kFloatXY);
constexpr StructDecl kVector3f = MakeStruct("Vector3f", 1, kFlowStyleMetaFlag, 0, kFloatXYZ);
constexpr StructDecl kVector4f = MakeStruct("Vector4f", 1, kFlowStyleMetaFlag, 0, kFloatXYZW);
constexpr StructDecl kInt2 = MakeStruct("int2_storage", 1, kFlowStyleMetaFlag, 0, kIntXY);
constexpr StructDecl kInt3 = MakeStruct("int3_storage", 1, kFlowStyleMetaFlag, 0, kIntXYZ);
constexpr StructDecl kQuaternionf = MakeStruct("Quaternionf", 1, kFlowStyleMetaFlag, 0, kFloatXYZW);
constexpr StructDecl kColorFloat = MakeStruct("ColorRGBA", 1, kFlowStyleMetaFlag, kColorMemberMetaFlags, kColorRGBA);
// Shares the type name "ColorRGBA" with kColorFloat but holds one packed 4-byte value instead of
// four floats. Version 2 against version 1 and the member names are what tell the two apart.
constexpr StructDecl kColorPacked = MakeStruct("ColorRGBA", 2, 0, kColorMemberMetaFlags, kPackedColor);
constexpr StructDecl kRectf = MakeStruct("Rectf", 2, 0, 0, kFloatRect);
constexpr StructDecl kRectInt = MakeStruct("RectInt", 1, 0, 0, kIntRect);
constexpr StructDecl kBitFieldDecl = MakeStruct("BitField", 2, 0, kBitFieldMemberMetaFlags, kBitField);
// Carries the type name "string" although its one member is a 4-byte int. It is the only record
// here that aligns inside itself, so its row needs no Align afterwards.
constexpr StructDecl kPropertyNameDecl = MakeStruct("string", 1, 0, 0, kPropertyName, true);
constexpr StructDecl kRectOffsetDecl = MakeStruct("RectOffset", 1, 0, 0, kRectOffset);
constexpr StructDecl kTexturePPtr = MakeStruct("PPtr<Texture2D>", 1, 0, kPPtrMemberMetaFlags, kPPtrMembers);
constexpr StructDecl kFontPPtr = MakeStruct("PPtr<Font>", 1, 0, kPPtrMemberMetaFlags, kPPtrMembers);

// The second vector starts at 12, after three 4-byte components. The type name and size are left
// null and 0 because the nested record supplies them.
constexpr MemberDecl kAABBMembers[] = { { "m_Center", nullptr, 0, 0, &kVector3f }, { "m_Extent", nullptr, 0, 12, &kVector3f } };
constexpr MemberDecl kBoundsIntMembers[] = { { "m_Position", nullptr, 0, 0, &kInt3 }, { "m_Size", nullptr, 0, 12, &kInt3 } };
constexpr StructDecl kAABB = MakeStruct("AABB", 1, 0, 0, kAABBMembers);
constexpr StructDecl kBoundsInt = MakeStruct("BoundsInt", 1, 0, 0, kBoundsIntMembers);

// eRC is row R, column C; the managed matrix keeps its floats column by column.
constexpr MemberDecl kMatrixMembers[] = {
    { "e00", "float", 4, 0, nullptr }, { "e01", "float", 4, 16, nullptr }, { "e02", "float", 4, 32, nullptr }, { "e03", "float", 4, 48, nullptr },
    { "e10", "float", 4, 4, nullptr }, { "e11", "float", 4, 20, nullptr }, { "e12", "float", 4, 36, nullptr }, { "e13", "float", 4, 52, nullptr },
    { "e20", "float", 4, 8, nullptr }, { "e21", "float", 4, 24, nullptr }, { "e22", "float", 4, 40, nullptr }, { "e23", "float", 4, 56, nullptr },
    { "e30", "float", 4, 12, nullptr }, { "e31", "float", 4, 28, nullptr }, { "e32", "float", 4, 44, nullptr }, { "e33", "float", 4, 60, nullptr },
};
// Nodes come out row by row while the offset is (column * 4 + row) * 4, so e12 is at (2 * 4 + 1) *
// 4 = 36. Sorting the table by offset would change the declared order.
constexpr StructDecl kMatrix4x4f = MakeStruct("Matrix4x4f", 1, 0, 0, kMatrixMembers);

// Declares one value named name; array elements pass "data", flags 0 and no address.
typedef void (*ValueDeclarer)(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t* address);

// Type name and byte size both come from T, so the T chosen in the handler table decides what is
// declared for a managed type.
template<class T>
void DeclarePrimitive(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t* address)
{
    DeclareLeaf(build, name, SerializeTypeName<T>::Get(), static_cast<int32_t>(sizeof(T)), metaFlags, address);
}

// Taking the record as a template argument gives each one a plain function with the ValueDeclarer
// signature, which TreeRow can take as a parameter in turn. Decl must therefore be an object with
// static storage.
template<const StructDecl& Decl>
void DeclareStructValue(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t* address)
{
    DeclareStruct(build, name, Decl, metaFlags, address);
}

// The offsets of engine classes would be those of a temporary; none is recorded.
void DeclareRectOffset(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t*)
{
    DeclareStruct(build, name, kRectOffsetDecl, metaFlags, nullptr);
}

// Transfers an empty temporary, so the nodes are those the builder makes for a string. The address
// is ignored, and the field's text is not looked at.
void DeclareString(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t*)
{
    core::string text;
    build.Transfer(text, name, metaFlags);
}

// As with strings, a default-built curve stands in for the field, so the curve's own transfer
// defines the nodes and no copy of its layout is kept here. DeclareGradient works the same way.
void DeclareCurve(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t*)
{
    AnimationCurve curve;
    build.Transfer(curve, name, metaFlags);
}

void DeclareGradient(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t*)
{
    Gradient gradient;
    build.Transfer(gradient, name, metaFlags);
}

// Spells the style out node by node, with null addresses throughout. The sequence of leaves and
// Align calls is the layout itself, so a member can't be moved or dropped without changing what is
// described.
void DeclareStyle(TypeTreeBuild& build, const char* name, int32_t metaFlags, const uint8_t*)
{
    static const char* const kStateNames[] = { "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
    static const char* const kOffsetNames[] = { "m_Border", "m_Margin", "m_Padding", "m_Overflow" };
    build.BeginTransfer(name, "GUIStyle", nullptr, metaFlags);
    DeclareString(build, "m_Name", 0, nullptr);
    build.Align();
    // Eight states, each holding a texture reference and a four-float color, and then four offsets
    // of four ints each.
    for (const char* stateName : kStateNames)
    {
        build.BeginTransfer(stateName, "GUIStyleState", nullptr, 0);
        DeclareStruct(build, "m_Background", kTexturePPtr, 0, nullptr);
        DeclareStruct(build, "m_TextColor", kColorFloat, 0, nullptr);
        build.EndTransfer();
    }
    for (const char* offsetName : kOffsetNames)
        DeclareRectOffset(build, offsetName, 0, nullptr);
    DeclareStruct(build, "m_Font", kFontPPtr, 0, nullptr);
    DeclareLeaf(build, "m_FontSize", "int", 4, 0, nullptr);
    DeclareLeaf(build, "m_FontStyle", "int", 4, 0, nullptr);
    DeclareLeaf(build, "m_Alignment", "int", 4, 0, nullptr);
    DeclareLeaf(build, "m_WordWrap", "bool", 1, 0, nullptr);
    DeclareLeaf(build, "m_RichText", "bool", 1, 0, nullptr);
    // Two one-byte bools come before a four-byte int, so the padding between them has to be
    // declared.
    build.Align();
    DeclareLeaf(build, "m_TextClipping", "int", 4, 0, nullptr);
    DeclareLeaf(build, "m_ImagePosition", "int", 4, 0, nullptr);
    DeclareStruct(build, "m_ContentOffset", kVector2f, 0, nullptr);
    DeclareLeaf(build, "m_FixedWidth", "float", 4, 0, nullptr);
    DeclareLeaf(build, "m_FixedHeight", "float", 4, 0, nullptr);
    DeclareLeaf(build, "m_StretchWidth", "bool", 1, 0, nullptr);
    DeclareLeaf(build, "m_StretchHeight", "bool", 1, 0, nullptr);
    // The two stretch bools leave the record at an uneven size; aligning before it closes keeps
    // that padding part of the style.
    build.Align();
    build.EndTransfer();
}

// A "vector" field node holding "Array" with "size" and one "data" element.
void DeclareVector(TypeTreeBuild& build, const SerializationCommand& command, ValueDeclarer declareElement, bool smallElements)
{
    build.BeginTransfer(command.fieldName, "vector", nullptr, static_cast<int32_t>(command.metaFlags));
    build.BeginArrayTransfer("Array", "Array", 0);
    // One "data" element describes them all: the tree records the shape of an element, not how
    // many there are. It carries no flags, as the field's flags are already on the vector node.
    declareElement(build, "data", 0, nullptr);
    build.EndArrayTransfer();
    // This Align comes while the vector node is open, for all element types. Small elements get a
    // second one after the node has closed, so a byte array makes two Align calls here and an int
    // array one.
    build.Align();
    build.EndTransfer();
    if (smallElements)
        build.Align();
}

// Makes the callbacks of one row from a declarer. AlignAfter controls the Align after a single
// value, SmallElements the extra one after an array; the second follows the first unless given.
// Since the declarer is a template argument, the callbacks are plain static functions and need no
// state.
template<ValueDeclarer Declare, bool AlignAfter, bool SmallElements = AlignAfter>
struct TreeRow
{
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        TypeTreeBuild& build = GetBuilder(context);
        Declare(build, command.fieldName, static_cast<int32_t>(command.metaFlags), GetFieldAddress(command, context));
        if (AlignAfter)
            build.Align();
    }

    // Arrays, lists and fixed buffers share one form; a buffer's command carries 0x8000000.
    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        DeclareVector(GetBuilder(context), command, Declare, SmallElements);
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, &Array }; }
};

// Types under four bytes are aligned after each field: 1-byte and 2-byte ones get an Align, int,
// float, 64-bit integers and double don't.
template<class T>
using PrimitiveRow = TreeRow<&DeclarePrimitive<T>, (sizeof(T) < 4)>;

// Records get no Align from the row; one that needs it sets alignInside.
template<const StructDecl& Decl>
using StructRow = TreeRow<&DeclareStructValue<Decl>, false>;

const char* GetValueClassName(const SerializationCommand& command)
{
    return command.valueClass != nullptr ? GetScriptingClassName(command.valueClass) : nullptr;
}

// The class name handed on is that of valueClass, or null when the command has none, rather than
// the command's className.
void DeclareReferenceField(const SerializationCommand& command, ScriptingTransferContext& context)
{
    TransferManagedPPtrTypeTree(GetBuilder(context), command.fieldName, GetValueClassName(command), static_cast<int32_t>(command.metaFlags));
}

// No Align after an array of references.
void DeclareReferenceArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    TransferManagedPPtrVectorTypeTree(GetBuilder(context), command.fieldName, GetValueClassName(command), static_cast<int32_t>(command.metaFlags));
}

// What the sub-list of a nested class or class element is declared with.
struct SubListDeclaration
{
    // Both pointers refer to the arguments of the declaring callback, and the struct itself is a
    // local there, so it must not be kept after that callback returns.
    const SerializationCommand* command;
    ScriptingTransferContext* context;
    const SerializationCommand* first;      // class elements: the sub-list taken off the cursor
};

// Runs the sub-list from within the TransferManagedObjectTypeTree call. The sub-list leaves the
// cursor here, through RunNestedClassCommand, whereas DeclareClassElements takes its own up front.
void RunNestedCommands(TypeTreeBuild&, void* userData)
{
    SubListDeclaration& declaration = *static_cast<SubListDeclaration*>(userData);
    RunNestedClassCommand(*declaration.command, *declaration.context);
}

void DeclareNestedClass(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // first stays null because RunNestedCommands gets the sub-list from the cursor and doesn't
    // read it.
    SubListDeclaration declaration { &command, &context, nullptr };
    TransferManagedObjectTypeTree(GetBuilder(context), command.fieldName, command.className, static_cast<int32_t>(command.metaFlags), &RunNestedCommands, &declaration);
}

// One element's fields, declared without an instance.
void RunElementCommands(TypeTreeBuild&, void* userData)
{
    SubListDeclaration& declaration = *static_cast<SubListDeclaration*>(userData);
    const SerializationCommand& command = *declaration.command;
    // With null data, the element's direct fields pass no address to the builder. A struct nested
    // in the element is run by GetNestedContext on a new boxed value. Cursor and transfer start
    // null and are set by RunCursor.
    ScriptingTransferContext element { 0, nullptr, command.valueClass, -1, nullptr, nullptr, nullptr };
    RunSerializationCommandRange(declaration.first, command.nestedCommandCount, declaration.context->transfer, element);
}

// The middle of three steps: DeclareClassElements opens the field's node, this declares the array
// in it, and RunElementCommands declares the fields of an element. The same userData is passed
// through all three.
void DeclareElementArray(TypeTreeBuild& build, void* userData)
{
    SubListDeclaration& declaration = *static_cast<SubListDeclaration*>(userData);
    TransferManagedObjectArrayTypeTree(build, GetValueClassName(*declaration.command), &RunElementCommands, userData);
}

// The field node is named after the element class, not "vector"; nothing aligns.
void DeclareClassElements(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // The sub-list is taken before any node is declared, so the outer run continues after the
    // element's commands and doesn't declare them again as fields of the outer class.
    SubListDeclaration declaration { &command, &context, TakeNestedCommands(command, context) };
    TransferManagedObjectTypeTree(GetBuilder(context), command.fieldName, command.elementClassName, static_cast<int32_t>(command.metaFlags), &DeclareElementArray, &declaration);
}

// No declaring callback reads the array, so the field is left untouched.
void DeclareArrayCommand(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // Unlike RunArrayCommand, this neither fetches the array nor stores the holder back; the null
    // holder is there for the element callback's context. The copied context shares the cursor, so
    // DeclareClassElements can still move the outer run past its sub-list.
    ScriptingArrayHolder holder { nullptr, -1 };
    ScriptingTransferContext elementContext = context;
    elementContext.arrayHolder = &holder;
    command.elementCallback(command, elementContext);
}

// Declaring calls no managed method other than constructors.
void SkipSerializationCallback(const SerializationCommand&, ScriptingTransferContext&)
{
}
}

void BuildTypeTreeBuildHandlers(ScriptingTransferHandlerTable& table)
{
    // Zeroed first, so a type that gets no row below keeps null callbacks. Rows are placed by
    // their type constant, which makes the order of the assignments free.
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount] = {};
    callbacks[kManagedFieldInt32] = PrimitiveRow<int32_t>::Callbacks();
    // Booleans are declared through uint8_t: one byte, then an Align. Char below goes through
    // uint16_t, two bytes, and is aligned too.
    callbacks[kManagedFieldBoolean] = PrimitiveRow<uint8_t>::Callbacks();
    callbacks[kManagedFieldSingle] = PrimitiveRow<float>::Callbacks();
    // No Align follows a single string from this row, and an array of strings gets just the one
    // inside its vector node.
    callbacks[kManagedFieldString] = TreeRow<&DeclareString, false>::Callbacks();
    callbacks[kManagedFieldVector3] = StructRow<kVector3f>::Callbacks();
    callbacks[kManagedFieldVector3Int] = StructRow<kInt3>::Callbacks();
    callbacks[kManagedFieldVector2] = StructRow<kVector2f>::Callbacks();
    callbacks[kManagedFieldVector2Int] = StructRow<kInt2>::Callbacks();
    callbacks[kManagedFieldQuaternion] = StructRow<kQuaternionf>::Callbacks();
    callbacks[kManagedFieldColor] = StructRow<kColorFloat>::Callbacks();
    callbacks[kManagedFieldBounds] = StructRow<kAABB>::Callbacks();
    callbacks[kManagedFieldBoundsInt] = StructRow<kBoundsInt>::Callbacks();
    callbacks[kManagedFieldInt16] = PrimitiveRow<int16_t>::Callbacks();
    callbacks[kManagedFieldInt64] = PrimitiveRow<int64_t>::Callbacks();
    callbacks[kManagedFieldChar] = PrimitiveRow<uint16_t>::Callbacks();
    callbacks[kManagedFieldVector4] = StructRow<kVector4f>::Callbacks();
    callbacks[kManagedFieldRect] = StructRow<kRectf>::Callbacks();
    callbacks[kManagedFieldRectInt] = StructRow<kRectInt>::Callbacks();
    callbacks[kManagedFieldMatrix4x4] = StructRow<kMatrix4x4f>::Callbacks();
    // Uses the packed version 2 record, while kManagedFieldColor uses the four-float version 1
    // under the same type name.
    callbacks[kManagedFieldColor32] = StructRow<kColorPacked>::Callbacks();
    callbacks[kManagedFieldLayerMask] = StructRow<kBitFieldDecl>::Callbacks();
    callbacks[kManagedFieldPropertyName] = StructRow<kPropertyNameDecl>::Callbacks();
    callbacks[kManagedFieldAnimationCurve] = TreeRow<&DeclareCurve, false>::Callbacks();
    callbacks[kManagedFieldGradient] = TreeRow<&DeclareGradient, false>::Callbacks();
    // Has its own declarer instead of a StructRow, because StructRow would pass the field's
    // address on and the members would be recorded at offsets from it.
    callbacks[kManagedFieldRectOffset] = TreeRow<&DeclareRectOffset, false>::Callbacks();
    callbacks[kManagedFieldSByte] = PrimitiveRow<int8_t>::Callbacks();
    callbacks[kManagedFieldUInt32] = PrimitiveRow<uint32_t>::Callbacks();
    callbacks[kManagedFieldUInt64] = PrimitiveRow<uint64_t>::Callbacks();
    callbacks[kManagedFieldDouble] = PrimitiveRow<double>::Callbacks();
    callbacks[kManagedFieldGUIStyle] = TreeRow<&DeclareStyle, false>::Callbacks();
    AddManagedFieldTypeRows(table, callbacks);

    // Serialization-callback commands in a list still get called by RunCursor, so the slot needs a
    // function that does nothing rather than null.
    table.serializationCallbackCommand = &SkipSerializationCallback;
    table.arrayCommand = &DeclareArrayCommand;
    table.nestedClassCommand = &DeclareNestedClass;
    table.classElementCallback = &DeclareClassElements;
    // References have separate callbacks because their arrays don't take the DeclareVector form
    // with its Align calls.
    SetObjectReferenceRow(table, &DeclareReferenceField, &DeclareReferenceArray);
}
