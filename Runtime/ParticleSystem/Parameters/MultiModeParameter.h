#pragma once

#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"

struct Rand4;

// How emitted particles walk over a shape parameter ("mode").
enum ShapeParameterMode : int32_t
{
    kShapeParameterModeRandom = 0,
    kShapeParameterModeLoop = 1,
    kShapeParameterModePingPong = 2,
    kShapeParameterModeBurstSpread = 3,
};

// Which range "value" is clamped into.
enum MultiModeParameterForm : int32_t
{
    kMultiModeParameterRadius,  // at least 0.0001
    kMultiModeParameterArc,     // 0-360 degrees
};

// The shape module's "radius" and "arc": a size, the walk over it, the walk's step as a fraction
// of the size (0 continuous) and its speed. Every transfer clamps the fields into their ranges.
struct MultiModeParameter
{
    float value = 1.0f;
    int32_t mode = kShapeParameterModeRandom;  // ShapeParameterMode, 0-3
    float spread = 0.0f;                       // 0-1
    MinMaxCurve speed;

    static const char* GetTypeString() { return "MultiModeParameter"; }
    // "value", "mode", "spread", "speed" with their clamps; the owner opens the node.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer, MultiModeParameterForm form);
};

// The field with its "MultiModeParameter" node on the type tree and the converting read (matched
// by name alone), the bare fields on the streams and the remap visit.
template<class TransferFunction>
void TransferMultiModeParameterField(TransferFunction& transfer, MultiModeParameter& parameter, const char* name, MultiModeParameterForm form);

// The random-mode draw: one step of the generator gives r in [0, 1] per lane; with a positive step
// (lane 0 decides) the result is a whole number of steps from 0 to ceil(range / step) steps, the
// top one only at r = 1; otherwise range * r.
Float4 RandomSpreadValue4(Rand4& random, Float4 range, Float4 step);
