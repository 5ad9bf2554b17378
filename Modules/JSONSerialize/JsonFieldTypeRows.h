#pragma once

// Which native value or JSON form stands for each managed field row, shared by the reading and
// writing kinds: ValueRow<T> transfers T in place in the managed memory, RecordRow<Record, Form>
// the engine record behind a wrapper through its form. Strings and layer masks are each kind's own.
// Each kind names its row templates differently: GCC gives an instantiation over templates from an
// unnamed namespace a weak, name-based symbol, so two kinds' rows of one name would be folded into
// one table by the linker wherever the call is not inlined.
#include "Modules/JSONSerialize/JsonEngineForms.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"

template<template<class> class ValueRow, template<class, class> class RecordRow>
void SetJsonFieldTypeRows(ManagedFieldTypeCallbacks (&callbacks)[kManagedFieldTypeCount])
{
    callbacks[kManagedFieldInt32] = ValueRow<int32_t>::Callbacks();
    callbacks[kManagedFieldBoolean] = ValueRow<uint8_t>::Callbacks();
    callbacks[kManagedFieldSingle] = ValueRow<float>::Callbacks();
    callbacks[kManagedFieldVector3] = ValueRow<Vector3f>::Callbacks();
    callbacks[kManagedFieldVector3Int] = ValueRow<JsonInt3Form>::Callbacks();
    callbacks[kManagedFieldVector2] = ValueRow<Vector2f>::Callbacks();
    callbacks[kManagedFieldVector2Int] = ValueRow<JsonInt2Form>::Callbacks();
    callbacks[kManagedFieldQuaternion] = ValueRow<Quaternionf>::Callbacks();
    callbacks[kManagedFieldColor] = ValueRow<ColorRGBAf>::Callbacks();
    callbacks[kManagedFieldBounds] = ValueRow<AABB>::Callbacks();
    callbacks[kManagedFieldBoundsInt] = ValueRow<JsonBoundsIntForm>::Callbacks();
    callbacks[kManagedFieldInt16] = ValueRow<int16_t>::Callbacks();
    callbacks[kManagedFieldInt64] = ValueRow<int64_t>::Callbacks();
    callbacks[kManagedFieldChar] = ValueRow<uint16_t>::Callbacks();
    callbacks[kManagedFieldVector4] = ValueRow<Vector4f>::Callbacks();
    callbacks[kManagedFieldRect] = ValueRow<Rectf>::Callbacks();
    callbacks[kManagedFieldRectInt] = ValueRow<RectT<int> >::Callbacks();
    callbacks[kManagedFieldMatrix4x4] = ValueRow<Matrix4x4f>::Callbacks();
    callbacks[kManagedFieldColor32] = ValueRow<PackedColorRGBA>::Callbacks();
    callbacks[kManagedFieldPropertyName] = ValueRow<JsonPropertyNameForm>::Callbacks();
    callbacks[kManagedFieldAnimationCurve] = RecordRow<AnimationCurve, AnimationCurve>::Callbacks();
    callbacks[kManagedFieldGradient] = RecordRow<Gradient, Gradient>::Callbacks();
    callbacks[kManagedFieldRectOffset] = RecordRow<RectOffset, JsonRectOffsetForm>::Callbacks();
    callbacks[kManagedFieldSByte] = ValueRow<int8_t>::Callbacks();
    callbacks[kManagedFieldUInt32] = ValueRow<uint32_t>::Callbacks();
    callbacks[kManagedFieldUInt64] = ValueRow<uint64_t>::Callbacks();
    callbacks[kManagedFieldDouble] = ValueRow<double>::Callbacks();
    callbacks[kManagedFieldGUIStyle] = RecordRow<GUIStyle, JsonGUIStyleForm>::Callbacks();
}
