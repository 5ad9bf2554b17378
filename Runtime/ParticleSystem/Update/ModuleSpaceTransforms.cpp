/*
 * Picks, from the space of the system and the space of a module, which matrix carries the module's
 * vectors into simulation space, and copies it out as columns. When both spaces agree the result
 * is the identity, apart from the emitter scale that BuildSimulationSpaceTransform applies to
 * world-space modules. The two pair builders share BuildPair and differ only in whether the
 * translation column is included. ComputeRangeRemap is independent of the matrices.
 */
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
constexpr float kEmptyRangeWidth = 1e-9f;

// The fourth component is forced to 0 even for the translation column, so the matrix's bottom row
// is never carried over.
Vector4f Column(const Matrix4x4f& matrix, int column)
{
    return Vector4f(matrix.Get(0, column), matrix.Get(1, column), matrix.Get(2, column), 0.0f);
}

void SetIdentity(Vector4f* columns, int count)
{
    for (int column = 0; column < count; ++column)
        columns[column] = Vector4f(column == 0 ? 1.0f : 0.0f, column == 1 ? 1.0f : 0.0f, column == 2 ? 1.0f : 0.0f, 0.0f);
}

void CopyColumns(Vector4f* columns, const Matrix4x4f& matrix, int count)
{
    for (int column = 0; column < count; ++column)
        columns[column] = Column(matrix, column);
}

bool BuildPair(Vector4f* toSimulation, Vector4f* fromSimulation, int count, bool systemInWorld, bool moduleInWorld,
    const Matrix4x4f& emitterMatrix, const Matrix4x4f& worldToSimulation)
{
    if (systemInWorld == moduleInWorld)
    {
        SetIdentity(toSimulation, count);
        SetIdentity(fromSimulation, count);
        return false;
    }
    CopyColumns(toSimulation, systemInWorld ? emitterMatrix : worldToSimulation, count);
    CopyColumns(fromSimulation, systemInWorld ? worldToSimulation : emitterMatrix, count);
    return true;
}
}

void BuildSimulationSpaceTransform(Vector4f columns[3], bool systemInWorld, bool moduleInWorld, const Matrix4x4f& emitterMatrix,
    const Matrix4x4f& worldToSimulation, const Vector3f& emitterScale)
{
    const float scale[3] = {emitterScale.x, emitterScale.y, emitterScale.z};
    if (!moduleInWorld)
    {
        if (systemInWorld)
            CopyColumns(columns, emitterMatrix, 3);
        else
            SetIdentity(columns, 3);
        return;
    }
    if (systemInWorld)
        SetIdentity(columns, 3);
    else
        CopyColumns(columns, worldToSimulation, 3);
    // Scaling whole columns scales the module vector's own components before the matrix is
    // applied: column 0 times 2 doubles the effect of the vector's x.
    for (int column = 0; column < 3; ++column)
    {
        columns[column].x *= scale[column];
        columns[column].y *= scale[column];
        columns[column].z *= scale[column];
    }
}

bool BuildSpaceTransformPair(Vector4f toSimulation[3], Vector4f fromSimulation[3], bool systemInWorld, bool moduleInWorld,
    const Matrix4x4f& emitterMatrix, const Matrix4x4f& worldToSimulation)
{
    return BuildPair(toSimulation, fromSimulation, 3, systemInWorld, moduleInWorld, emitterMatrix, worldToSimulation);
}

bool BuildPointTransformPair(Vector4f toSimulation[4], Vector4f fromSimulation[4], bool systemInWorld, bool moduleInWorld,
    const Matrix4x4f& emitterMatrix, const Matrix4x4f& worldToSimulation)
{
    return BuildPair(toSimulation, fromSimulation, 4, systemInWorld, moduleInWorld, emitterMatrix, worldToSimulation);
}

RangeRemap ComputeRangeRemap(float low, float high)
{
    // The absolute value lets a reversed range through: low 6 and high 2 give scale -0.25 and
    // offset 1.5, so 6 maps to 0 and 2 to 1. The threshold keeps a near-zero width out of the
    // division.
    const float width = high - low;
    const float scale = std::fabs(width) > kEmptyRangeWidth ? 1.0f / width : low;
    return RangeRemap {scale, -low * scale};
}
