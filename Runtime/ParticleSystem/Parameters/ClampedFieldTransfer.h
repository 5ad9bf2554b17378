#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

struct Vector2f;
struct Vector3f;

// The ranges that serialized particle settings are clamped into after every transfer.
enum ClampedFieldRange : int32_t
{
    kClampNonNegative,       // float, at least 0
    kClampUnit,              // float, 0-1
    kClampMinimum,           // float, at least 0.0001
    kClampAngle,             // float, 0-90
    kClampDegrees,           // float, 0-360
    kClampNonNegativeIndex,  // int, at least 0
    kClampFourWay,           // int, 0-3
    kClampEightWay,          // int, 0-7
};

float ClampToRange(float value, ClampedFieldRange range);
int32_t ClampToRange(int32_t value, ClampedFieldRange range);

// One scalar field, then the value held in memory clamped, in every serializer: out-of-range
// stored values are clamped silently, and a writer writes the held value before clamping it.
template<class TransferFunction, class T>
void TransferClampedField(TransferFunction& transfer, T& value, const char* name, ClampedFieldRange range)
{
    transfer.Transfer(value, name);
    value = ClampToRange(value, range);
}

// A named "MinMaxCurve" field: a node around the curve on the type tree and the converting read
// (matched by name alone; an absent field keeps the curve), the curve's own fields directly on
// the streams and the remap visit. The polynomial forms are rebuilt afterwards in every case.
template<class TransferFunction>
void TransferMinMaxCurveField(TransferFunction& transfer, MinMaxCurve& curve, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        transfer.BeginTransfer(name, MinMaxCurve::GetTypeString(), &curve, 0);
        curve.Transfer(transfer);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.BeginTransfer(name, MinMaxCurve::GetTypeString(), nullptr, true) != kConvertingFieldAbsent)
        {
            curve.Transfer(transfer);
            transfer.EndTransfer();
        }
    }
    else
    {
        curve.Transfer(transfer);
    }
    curve.SetOptimized(curve.BuildCurves());
}

// A "Vector3f" node whose node and "x", "y", "z" children carry meta flag 0x200000.
void TransferVector3fField(TypeTreeBuild& transfer, Vector3f& value, const char* name);
// A "bool" field; any stored byte other than 0 reads as true. Absent: unchanged.
void TransferBoolField(ConvertingBinaryRead& transfer, bool& value, const char* name);

// A "bool" field under every serializer, the converting read as TransferBoolField.
template<class TransferFunction>
void TransferBool(TransferFunction& transfer, bool& value, const char* name)
{
    if constexpr (TransferFunction::IsConvertingRead())
        TransferBoolField(transfer, value, name);
    else
        transfer.Transfer(value, name);
}

// A "Vector2f" node carrying meta flag 0x200000, with its "x" and "y".
void TransferVector2fField(TypeTreeBuild& transfer, Vector2f& value, const char* name);
// Both ends of a speed range raised to at least 0 (NaN to 0).
void ClampSpeedRange(Vector2f& range);

// A speed range field: a flow-style "Vector2f" on the type tree; both ends never below 0 after any
// serializer.
template<class TransferFunction>
void TransferSpeedRange(TransferFunction& transfer, Vector2f& range, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
        TransferVector2fField(transfer, range, name);
    else
        transfer.Transfer(range, name);
    ClampSpeedRange(range);
}
