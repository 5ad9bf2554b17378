/*
 * Checks the columns built for the combinations of system and module space, and the scale and
 * offset of the range remap. Two matrices with different diagonals stand for the emitter and
 * world-to-simulation transforms, so the expected columns reveal which one was picked. Comparisons
 * are exact, which works because the inputs and results are exactly representable as floats.
 */
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
// Reads only the first count rows of expected, so a four-row table also serves for three-column
// results. The fourth component must be 0 in each column, the translation included.
void ExpectColumns(const Vector4f* columns, int count, const float (*expected)[3])
{
    for (int column = 0; column < count; ++column)
    {
        EXPECT_EQ(expected[column][0], columns[column].x) << "column " << column;
        EXPECT_EQ(expected[column][1], columns[column].y) << "column " << column;
        EXPECT_EQ(expected[column][2], columns[column].z) << "column " << column;
        EXPECT_EQ(0.0f, columns[column].w) << "column " << column;
    }
}

// The last row is the translation of a point transform, which is zero for the identity.
const float kIdentity[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

// Scale (2, 3, 4) and a translation (5, 6, 7), and its inverse.
struct Matrices
{
    Matrix4x4f emitter;
    Matrix4x4f worldToSimulation;

    // The tests never multiply the two matrices together; they only need values that tell them
    // apart. SetIdentity comes first because the entries not assigned afterwards must be 0 or 1.
    Matrices()
    {
        emitter.SetIdentity();
        emitter.Get(0, 0) = 2.0f;
        emitter.Get(1, 1) = 3.0f;
        emitter.Get(2, 2) = 4.0f;
        emitter.Get(0, 3) = 5.0f;
        emitter.Get(1, 3) = 6.0f;
        emitter.Get(2, 3) = 7.0f;
        worldToSimulation.SetIdentity();
        worldToSimulation.Get(0, 0) = 0.5f;
        worldToSimulation.Get(1, 1) = 0.25f;
        worldToSimulation.Get(2, 2) = 0.125f;
        worldToSimulation.Get(0, 3) = -2.5f;
    }
};
}

TEST(ModuleSpaceTransforms, SimulationSpaceTransformByBothSpaces)
{
    const Matrices m;
    const Vector3f scale(2.0f, 1.0f, 1.0f);
    Vector4f columns[3];
    BuildSimulationSpaceTransform(columns, false, false, m.emitter, m.worldToSimulation, scale);
    ExpectColumns(columns, 3, kIdentity);

    // Both spaces are world, so only the emitter scale is left: x is doubled.
    BuildSimulationSpaceTransform(columns, true, true, m.emitter, m.worldToSimulation, scale);
    const float doubledX[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ExpectColumns(columns, 3, doubledX);

    // A local module ignores the emitter scale: x stays 2 rather than becoming 4.
    BuildSimulationSpaceTransform(columns, true, false, m.emitter, m.worldToSimulation, scale);
    const float emitter[3][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
    ExpectColumns(columns, 3, emitter);

    // Column 0 is 0.5 from the matrix times the scale 2, giving 1; the other columns are scaled by
    // 1.
    BuildSimulationSpaceTransform(columns, false, true, m.emitter, m.worldToSimulation, scale);
    const float inverseScaled[3][3] = {{1, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}};
    ExpectColumns(columns, 3, inverseScaled);
}

TEST(ModuleSpaceTransforms, PairsAreIdentityWhenTheSpacesAgree)
{
    const Matrices m;
    Vector4f to[4];
    Vector4f from[4];
    for (bool world : {false, true})
    {
        EXPECT_FALSE(BuildSpaceTransformPair(to, from, world, world, m.emitter, m.worldToSimulation));
        ExpectColumns(to, 3, kIdentity);
        ExpectColumns(from, 3, kIdentity);
        EXPECT_FALSE(BuildPointTransformPair(to, from, world, world, m.emitter, m.worldToSimulation));
        ExpectColumns(to, 4, kIdentity);
        ExpectColumns(from, 4, kIdentity);
    }
}

TEST(ModuleSpaceTransforms, PairsSwapWithTheSystemSpace)
{
    const Matrices m;
    Vector4f to[4];
    Vector4f from[4];
    const float emitter[4][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {5, 6, 7}};
    const float inverse[4][3] = {{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}, {-2.5f, 0, 0}};
    // With the system in world space the emitter matrix leads to simulation space. The second call
    // reverses both flags, so the same matrices trade places, and its three-column form leaves the
    // translation out.
    EXPECT_TRUE(BuildPointTransformPair(to, from, true, false, m.emitter, m.worldToSimulation));
    ExpectColumns(to, 4, emitter);
    ExpectColumns(from, 4, inverse);
    EXPECT_TRUE(BuildSpaceTransformPair(to, from, false, true, m.emitter, m.worldToSimulation));
    ExpectColumns(to, 3, inverse);
    ExpectColumns(from, 3, emitter);
}

TEST(ModuleSpaceTransforms, RangeRemapMapsTheRangeOntoTheUnitInterval)
{
    // The width is 4, so the scale is 1 / 4 and the offset -2 * 0.25; the midpoint 4 lands on 0.5.
    const RangeRemap remap = ComputeRangeRemap(2.0f, 6.0f);
    EXPECT_EQ(0.25f, remap.scale);
    EXPECT_EQ(-0.5f, remap.offset);
    EXPECT_EQ(0.5f, 4.0f * remap.scale + remap.offset);
    const RangeRemap empty = ComputeRangeRemap(3.0f, 3.0f);
    EXPECT_EQ(3.0f, empty.scale);
    EXPECT_EQ(-9.0f, empty.offset);
}
