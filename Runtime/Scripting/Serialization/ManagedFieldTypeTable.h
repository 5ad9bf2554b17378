#pragma once

#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"

// The managed field types every kind transfers directly, one callback set each. Boolean and Byte
// share one set, Char and UInt16 another; their rows differ only by meta flags.
enum ManagedFieldType
{
    kManagedFieldInt32,
    kManagedFieldBoolean,       // also System.Byte
    kManagedFieldSingle,
    kManagedFieldString,
    kManagedFieldVector3,
    kManagedFieldVector3Int,
    kManagedFieldVector2,
    kManagedFieldVector2Int,
    kManagedFieldQuaternion,
    kManagedFieldColor,
    kManagedFieldBounds,
    kManagedFieldBoundsInt,
    kManagedFieldInt16,
    kManagedFieldInt64,
    kManagedFieldChar,          // also System.UInt16
    kManagedFieldVector4,
    kManagedFieldRect,
    kManagedFieldRectInt,
    kManagedFieldMatrix4x4,
    kManagedFieldColor32,
    kManagedFieldLayerMask,
    kManagedFieldPropertyName,
    kManagedFieldAnimationCurve,
    kManagedFieldGradient,
    kManagedFieldRectOffset,
    kManagedFieldSByte,
    kManagedFieldUInt32,
    kManagedFieldUInt64,
    kManagedFieldDouble,
    kManagedFieldGUIStyle,      // only with the immediate-mode GUI module
    kManagedFieldTypeCount
};

struct ManagedFieldTypeCallbacks
{
    ScriptingTransferCallback singleField;
    ScriptingTransferCallback array;
    ScriptingTransferCallback fixedBuffer;      // ignored for types that cannot be buffer elements
};

enum : uint32_t
{
    kManagedFieldRowCountWithoutIMGUI = 31,
    kManagedFieldRowCountWithIMGUI = 32,
    kManagedFieldBooleanMetaFlags = 0x100,
    kManagedFieldCharMetaFlags = 0x2000000,
};

// Clears the table's rows and appends them in registration order with their classes, flags and
// shared callbacks: 31 rows, and the GUIStyle row when the immediate-mode GUI module is present.
void AddManagedFieldTypeRows(ScriptingTransferHandlerTable& table, const ManagedFieldTypeCallbacks (&callbacks)[kManagedFieldTypeCount]);
