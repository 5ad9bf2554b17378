#pragma once

#include <cstddef>

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

class ParticleArrays;
struct Rand4;

// Lane helpers of the shape kernels: uniform draws and the fast roots they take.
Float4 DrawUniform4(Rand4& random);
// sqrt by the refined reciprocal root; 0 stays 0.
Float4 ShapeSqrt4(Float4 x);
// The cube root of positive lanes as 2^(log2(x) / 3) by short polynomials.
Float4 ShapeCbrt4(Float4 x);

// Four particles' local start positions and directions in the shape's space, and their texture
// coordinates.
struct ShapeLanes
{
    Float4 position[3];
    Float4 direction[3];
    Float4 u, v;
};

// What the finishing step needs for every group of one emission call.
struct ShapeFinishContext
{
    ParticleArrays& particles;
    Rand4& random;
    ShapeMatrix shape;
    Vector3f emitter[3];  // columns of the emitter's rotation and scale
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    float randomPositionAmount;
    bool alignToDirection;
    bool writeRotationAxis;
};

// Normalises the local directions, blends in random and outward directions, offsets by a random
// position, then adds the transformed position to `position` and sets `velocity` to the unit
// transformed direction of particles [group, group + 4); turns them to face their direction and
// gives them a rotation axis when asked. Draws two values per randomisation that is on.
void FinishShapeEmission(const ShapeFinishContext& context, size_t group, ShapeLanes& lanes, float randomDirectionAmount);
