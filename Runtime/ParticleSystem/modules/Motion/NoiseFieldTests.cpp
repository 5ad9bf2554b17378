#include "Runtime/ParticleSystem/modules/Motion/NoiseField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const Float4 kZero = SplatFloat4(0.0f);

NoiseDerivatives4 Derivative(int dimensions, Float4 a, Float4 b, Float4 c, float f)
{
    if (dimensions == 1)
        return NoiseDerivative4<1>(a, b, c, f);
    return dimensions == 2 ? NoiseDerivative4<2>(a, b, c, f) : NoiseDerivative4<3>(a, b, c, f);
}

NoiseDerivatives4 Fractal(int dimensions, Float4 a, Float4 b, Float4 c, float f, int32_t octaves, float scale, float multiplier)
{
    if (dimensions == 1)
        return FractalNoiseDerivative4<1>(a, b, c, f, octaves, scale, multiplier);
    if (dimensions == 2)
        return FractalNoiseDerivative4<2>(a, b, c, f, octaves, scale, multiplier);
    return FractalNoiseDerivative4<3>(a, b, c, f, octaves, scale, multiplier);
}

// Four points off the lattice, so that every corner and blend term takes part.
const Float4 kA = { 0.3f, -1.7f, 12.45f, 101.9f };
const Float4 kB = { 2.2f, 0.61f, -7.3f, 33.3f };
const Float4 kC = { -0.9f, 5.5f, 0.05f, 250.7f };
}

TEST(NoiseField, TheOriginGivesTheFirstCornersGradientTimesTheNormalization)
{
    struct Case { int dimensions; float a, b; };
    // perm[0] = 151 (odd: gradient -1); perm[151] = 17 (gradient 1 of eight: (-1, 0)); the 3D
    // corner hash 36 (gradient 4 of sixteen: (1, 0, 1)).
    const Case cases[] = { { 1, -2.0f, 0.0f }, { 2, -1.4142135f, 0.0f }, { 3, 1.0f, 0.0f } };
    for (const Case& test : cases)
    {
        const NoiseDerivatives4 result = Derivative(test.dimensions, kZero, kZero, kZero, 1.0f);
        EXPECT_FLOAT_EQ(test.a, result.a[0]) << test.dimensions;
        EXPECT_FLOAT_EQ(test.b, result.b[0]) << test.dimensions;
    }
}

TEST(NoiseField, AtALatticePointOnlyTheCornerGradientCountsScaledByTheFrequency)
{
    // x = 1.5 at frequency 2 is lattice point 3; perm[3] = 91 is odd, so the 1D gradient is -1.
    const NoiseDerivatives4 one = NoiseDerivative4<1>(SplatFloat4(1.5f), kZero, kZero, 2.0f);
    EXPECT_FLOAT_EQ(2.0f * 2.0f * -1.0f, one.a[0]);
    // 2D at (3, 0): hash perm[perm[3] + 0], its gradient (index AND 7) times sqrt 2 and f.
    const float gradients2D[8][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 0.70710677f, 0.70710677f },
        { -0.70710677f, 0.70710677f }, { 0.70710677f, -0.70710677f }, { -0.70710677f, -0.70710677f } };
    const int32_t hash = kNoisePermutation[kNoisePermutation[3] + 0];
    const NoiseDerivatives4 two = NoiseDerivative4<2>(SplatFloat4(1.5f), kZero, kZero, 2.0f);
    EXPECT_FLOAT_EQ(2.0f * 1.4142135f * gradients2D[hash & 7][0], two.a[0]);
    EXPECT_FLOAT_EQ(2.0f * 1.4142135f * gradients2D[hash & 7][1], two.b[0]);
}

TEST(NoiseField, CellsAreFoundByAFloatingPointFloorReducedModulo256)
{
    struct Case { float x; int32_t index; float t; };
    const Case cases[] = {
        { -0.25f, 255, 0.75f },  // cell -1: its neighbour 256 reads the table's second copy
        { 0.5f, 0, 0.5f },
        { 255.5f, 255, 0.5f },
        { 256.25f, 0, 0.25f },
        { -256.5f, 255, 0.5f },
        { 1000003.5f, 1000003 % 256, 0.5f },
        // Beyond the 32-bit range: whole numbers, a defined cell and no offset inside it.
        { 3.0e9f, 0, 0.0f },
        { -3.0e9f, 0, 0.0f },
        { 1.0e30f, 0, 0.0f },
        { -1.0e30f, 0, 0.0f },
        { __builtin_huge_valf(), 0, 0.0f },
        { -__builtin_huge_valf(), 0, 0.0f },
        { __builtin_nanf(""), 0, 0.0f },
    };
    for (const Case& test : cases)
    {
        Int4 index;
        Float4 t;
        NoiseLatticeCell4(SplatFloat4(test.x), index, t);
        EXPECT_EQ(test.index, index[0]) << test.x;
        EXPECT_EQ(test.t, t[0]) << test.x;
    }
    EXPECT_EQ(kNoisePermutation[0], kNoisePermutation[256]);
}

TEST(NoiseField, FarAwayPointsGetFiniteBoundedNoise)
{
    const Float4 far = { 3.0e9f, -5.0e12f, 1.0e30f, 2147483648.0f };
    for (int dimensions = 1; dimensions <= 3; ++dimensions)
    {
        const NoiseDerivatives4 result = Derivative(dimensions, far, far, far, 1.0f);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_TRUE(std::isfinite(result.a[lane]) && std::fabs(result.a[lane]) <= 4.0f) << dimensions << " " << far[lane];
            EXPECT_TRUE(std::isfinite(result.b[lane]) && std::fabs(result.b[lane]) <= 4.0f) << dimensions << " " << far[lane];
        }
    }
}

TEST(NoiseField, OctavesWeighByTheMultiplierAndAreDividedByTheTotalWeight)
{
    for (int dimensions = 1; dimensions <= 3; ++dimensions)
    {
        const NoiseDerivatives4 n1 = Derivative(dimensions, kA, kB, kC, 0.7f);
        const NoiseDerivatives4 n2 = Derivative(dimensions, kA, kB, kC, 1.4f);
        const NoiseDerivatives4 n4 = Derivative(dimensions, kA, kB, kC, 2.8f);
        const NoiseDerivatives4 three = Fractal(dimensions, kA, kB, kC, 0.7f, 3, 2.0f, 0.5f);
        const NoiseDerivatives4 single = Fractal(dimensions, kA, kB, kC, 0.7f, 4, 2.0f, 0.0f);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR((n1.a[lane] + 0.5f * n2.a[lane] + 0.25f * n4.a[lane]) / 1.75f, three.a[lane], 1e-5f);
            EXPECT_NEAR((n1.b[lane] + 0.5f * n2.b[lane] + 0.25f * n4.b[lane]) / 1.75f, three.b[lane], 1e-5f);
            EXPECT_EQ(n1.a[lane], single.a[lane]);
            EXPECT_EQ(n1.b[lane], single.b[lane]);
        }
    }
}

TEST(NoiseField, DerivativesMatchTheSlopeOfTheNoiseBetweenNearbyPoints)
{
    // The derivatives are those of one smooth function: integrating da along a, from a point to a
    // nearby one, twice along two paths, must agree with integrating db along b; a curl-free
    // check of (da, db) across a small square.
    for (int dimensions = 2; dimensions <= 3; ++dimensions)
    {
        const float h = 0.001f;
        auto at = [&](float da, float db) { return Derivative(dimensions, kA + da, kB + db, kC, 1.0f); };
        const NoiseDerivatives4 p00 = at(0, 0), p10 = at(h, 0), p01 = at(0, h), p11 = at(h, h);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Mixed partials agree: d(da)/db == d(db)/da.
            const float dadb = (p01.a[lane] - p00.a[lane] + p11.a[lane] - p10.a[lane]) / (2.0f * h);
            const float dbda = (p10.b[lane] - p00.b[lane] + p11.b[lane] - p01.b[lane]) / (2.0f * h);
            EXPECT_NEAR(dadb, dbda, 0.05f) << dimensions << " lane " << lane;
        }
    }
}

TEST(NoiseField, OneDimensionalCurlComponentsEachFollowOneAxis)
{
    NoiseCurlSettings settings = { { 10.0f, 20.0f, 30.0f }, 0.0f, 0.8f, 1, 2.0f, 0.5f };
    Float4 base[3], moved[3];
    NoiseCurl4<1, false>(kA, kB, kC, settings, base);
    // x moves Fz only, y moves Fx only, z moves Fy only.
    const struct { Float4 x, y, z; int changed; } cases[] = {
        { kA + 0.37f, kB, kC, 2 },
        { kA, kB + 0.37f, kC, 0 },
        { kA, kB, kC + 0.37f, 1 },
    };
    for (const auto& test : cases)
    {
        NoiseCurl4<1, false>(test.x, test.y, test.z, settings, moved);
        for (int axis = 0; axis < 3; ++axis)
            for (int lane = 0; lane < 4; ++lane)
            {
                if (axis == test.changed)
                    EXPECT_NE(base[axis][lane], moved[axis][lane]) << test.changed;
                else
                    EXPECT_EQ(base[axis][lane], moved[axis][lane]) << test.changed;
            }
    }
    // The scroll moves the last coordinate used: for one dimension, the first.
    NoiseCurlSettings scrolled = settings;
    scrolled.scroll = 0.37f;
    NoiseCurl4<1, false>(kA, kB, kC, scrolled, moved);
    Float4 shifted[3];
    NoiseCurl4<1, false>(kA + 0.37f, kB + 0.37f, kC + 0.37f, settings, shifted);
    for (int axis = 0; axis < 3; ++axis)
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(shifted[axis][lane], moved[axis][lane], 1e-3f);
}
