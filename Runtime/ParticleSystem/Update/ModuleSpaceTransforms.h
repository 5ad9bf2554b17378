#pragma once

#include "Runtime/Math/Vector4f.h"

struct Matrix4x4f;
struct Vector3f;

// Transforms that carry a module's vectors into the system's simulation space, as columns whose
// fourth component is 0: three for directions, four (the last the translation) for points.

// Module vectors into simulation space; vectors of a module in world space are scaled by the
// emitter scale, also when the system is in world space.
void BuildSimulationSpaceTransform(Vector4f columns[3], bool systemInWorld, bool moduleInWorld, const Matrix4x4f& emitterMatrix,
    const Matrix4x4f& worldToSimulation, const Vector3f& emitterScale);

// There and back when the spaces differ (true); both identity when they agree (false).
bool BuildSpaceTransformPair(Vector4f toSimulation[3], Vector4f fromSimulation[3], bool systemInWorld, bool moduleInWorld,
    const Matrix4x4f& emitterMatrix, const Matrix4x4f& worldToSimulation);
bool BuildPointTransformPair(Vector4f toSimulation[4], Vector4f fromSimulation[4], bool systemInWorld, bool moduleInWorld,
    const Matrix4x4f& emitterMatrix, const Matrix4x4f& worldToSimulation);

// Scale and offset that map a speed range onto 0-1: input = speed * scale + offset. An empty
// range uses its lower bound as the scale.
struct RangeRemap
{
    float scale;
    float offset;
};
RangeRemap ComputeRangeRemap(float low, float high);
