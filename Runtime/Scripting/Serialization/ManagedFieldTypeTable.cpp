/*
 * Builds the rows that tie managed classes to the callbacks transferring their fields. A constant
 * list describes each row by callback set, class source and flags, without holding any class
 * pointer. AddManagedFieldTypeRows walks that list, resolves each class at that moment and picks
 * the callbacks by type. The rows therefore reflect the classes and the GUI module present during
 * the call, and must be added again when those change.
 */
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"

#include "Modules/IMGUI/IIMGUI.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"

namespace
{
// Tells GetRowClass where to look, and so which of the RowDesc fields slot and common is
// meaningful.
enum ClassSource
{
    kCommonClass,
    kCoreClass,
    kIMGUIClass,
};

struct RowDesc
{
    ManagedFieldType type;
    ClassSource source;
    uint32_t slot;                              // core table slot, or the CommonScriptingClasses member
    // A member pointer can sit in a constant table before the classes are known; it is applied to
    // the live class set when rows are added.
    ScriptingClassPtr CommonScriptingClasses::*common;
    // When false, the set's fixedBuffer callback is left out of the row even if the caller
    // supplied one.
    bool fixedBuffer;
    uint32_t metaFlags;
    uint32_t holdsObjectReferences;
};

// Marks the type as a possible fixed buffer element. String is a common class too but cannot be
// one, so its row is written out by hand.
constexpr RowDesc Common(ManagedFieldType type, ScriptingClassPtr CommonScriptingClasses::*member, uint32_t metaFlags = 0)
{
    return { type, kCommonClass, 0, member, true, metaFlags, 0 };
}

// Leaves the member pointer null, which is fine because GetRowClass reads the slot for this
// source.
constexpr RowDesc Core(ManagedFieldType type, uint32_t slot)
{
    return { type, kCoreClass, slot, nullptr, false, 0, 0 };
}

// Registration order; identical for every kind.
const RowDesc kRows[] = {
    Common(kManagedFieldInt32, &CommonScriptingClasses::int32),
    Common(kManagedFieldBoolean, &CommonScriptingClasses::boolean, kManagedFieldBooleanMetaFlags),
    Common(kManagedFieldSingle, &CommonScriptingClasses::floatClass),
    { kManagedFieldString, kCommonClass, 0, &CommonScriptingClasses::string, false, 0, 0 },
    Core(kManagedFieldVector3, kCoreVector3),
    Core(kManagedFieldVector3Int, kCoreVector3Int),
    Core(kManagedFieldVector2, kCoreVector2),
    Core(kManagedFieldVector2Int, kCoreVector2Int),
    Core(kManagedFieldQuaternion, kCoreQuaternion),
    Core(kManagedFieldColor, kCoreColor),
    Core(kManagedFieldBounds, kCoreBounds),
    Core(kManagedFieldBoundsInt, kCoreBoundsInt),
    Common(kManagedFieldBoolean, &CommonScriptingClasses::byteClass),
    Common(kManagedFieldInt16, &CommonScriptingClasses::int16),
    Common(kManagedFieldInt64, &CommonScriptingClasses::int64),
    Common(kManagedFieldChar, &CommonScriptingClasses::charClass, kManagedFieldCharMetaFlags),
    Core(kManagedFieldVector4, kCoreVector4),
    Core(kManagedFieldRect, kCoreRect),
    Core(kManagedFieldRectInt, kCoreRectInt),
    Core(kManagedFieldMatrix4x4, kCoreMatrix4x4),
    Core(kManagedFieldColor32, kCoreColor32),
    Core(kManagedFieldLayerMask, kCoreLayerMask),
    Core(kManagedFieldPropertyName, kCorePropertyName),
    Core(kManagedFieldAnimationCurve, kCoreAnimationCurve),
    Core(kManagedFieldGradient, kCoreGradient),
    Core(kManagedFieldRectOffset, kCoreRectOffset),
    Common(kManagedFieldSByte, &CommonScriptingClasses::sByte),
    Common(kManagedFieldChar, &CommonScriptingClasses::uInt16),
    Common(kManagedFieldUInt32, &CommonScriptingClasses::uInt32),
    Common(kManagedFieldUInt64, &CommonScriptingClasses::uInt64),
    Common(kManagedFieldDouble, &CommonScriptingClasses::doubleClass),
    { kManagedFieldGUIStyle, kIMGUIClass, 0, nullptr, false, 0, 1 },
};

// The 30 callback sets give 32 rows, because Boolean and Char are each used twice. A row added or
// removed without adjusting the constant stops the build here.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kManagedFieldRowCountWithIMGUI);

ScriptingClassPtr GetRowClass(const RowDesc& row)
{
    switch (row.source)
    {
        case kCommonClass: return GetCommonScriptingClasses().*row.common;
        case kCoreClass: return GetCoreScriptingClasses().Class(row.slot);
        // The null case does not reach a row, since AddManagedFieldTypeRows skips the style entry
        // when there is no module.
        case kIMGUIClass: return GetIIMGUI() != nullptr ? GetIIMGUI()->GetGUIStyleClass() : nullptr;
    }
    return nullptr;
}
}

void AddManagedFieldTypeRows(ScriptingTransferHandlerTable& table, const ManagedFieldTypeCallbacks (&callbacks)[kManagedFieldTypeCount])
{
    // Clearing first makes repeated calls replace the rows instead of doubling them.
    table.rows.clear();
    table.rows.reserve(kManagedFieldRowCountWithIMGUI);
    for (const RowDesc& desc : kRows)
    {
        // Without the module there is no style class to match fields against, and the table ends
        // up with 31 rows.
        if (desc.source == kIMGUIClass && GetIIMGUI() == nullptr)
            continue;
        // Indexed by type, not by row position: the byte row comes thirteenth but uses set 1, the
        // one Boolean uses.
        const ManagedFieldTypeCallbacks& set = callbacks[desc.type];
        ManagedFieldTypeRow row {};
        // The pointer is stored in the row, so a later change of the module's style class does not
        // reach it.
        row.klass = GetRowClass(desc);
        row.singleField = set.singleField;
        row.array = set.array;
        row.fixedBuffer = desc.fixedBuffer ? set.fixedBuffer : nullptr;
        row.metaFlags = desc.metaFlags;
        row.holdsObjectReferences = desc.holdsObjectReferences;
        table.rows.push_back(row);
    }
}
