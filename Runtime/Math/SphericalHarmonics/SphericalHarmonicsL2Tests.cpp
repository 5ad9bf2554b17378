/*
 * Checks the spherical-harmonic code against hand-computed coefficients and shader vectors. Most
 * cases start from a cleared or a numbered set, apply one operation and compare each coefficient
 * or vector. The numbered set gives every slot a distinct value, so a swapped index or channel
 * shows up. The property-sheet cases build a real sheet through a subclass that writes the base
 * class's arrays directly.
 */
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Absolute tolerance, suited to the values here, which are either of order one or small whole
// numbers. Exact comparisons are used where the arithmetic has no rounding.
const float kTolerance = 1e-6f;

SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

// Coefficient i of channel k holds 100 k + i + 1.
SphericalHarmonicsL2 Numbered()
{
    // No SetZero is needed because the loops write all 27 floats.
    SphericalHarmonicsL2 sh;
    for (int channel = 0; channel < 3; ++channel)
        for (int index = 0; index < 9; ++index)
            sh.GetCoefficient(channel, index) = float(100 * channel + index + 1);
    return sh;
}

void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
    EXPECT_NEAR(actual.w, expected.w, kTolerance);
}

// A sheet whose vector range is filled directly, as the material code would leave it.
class VectorSheet : public ShaderPropertySheet
{
public:
    // Floats come first, so the vector range does not start at 0.
    VectorSheet()
    {
        AddProperty(kShaderPropertyFloat, 5, Vector4f(0, 0, 0, 0));
    }

    // Keeps the three arrays consistent: names and descriptors are parallel and grouped by kind,
    // while the range starts mark where each group begins.
    void AddProperty(ShaderPropertyKind kind, int32_t name, const Vector4f& value)
    {
        // The start of the next kind is the end of this one, so the new entry goes last within its
        // own kind.
        const int32_t at = m_KindRangeStarts[kind + 1];
        m_Names.insert(m_Names.begin() + at, name);
        // The descriptor records where the value will start, so it has to be taken before m_Values
        // grows. The constructor's float sits at offset 0 and the first property added after it at
        // 16.
        m_Descriptors.insert(m_Descriptors.begin() + at, uint32_t(m_Values.size()));
        // Every later kind moves up by one, including the final entry that marks the end of the
        // last range.
        for (int next = kind + 1; next <= kShaderPropertyKindCount; ++next)
            ++m_KindRangeStarts[next];
        const size_t offset = m_Values.size();
        m_Values.resize_initialized(offset + sizeof(value));
        std::memcpy(m_Values.data() + offset, &value, sizeof(value));
    }

    void AddBuiltinVector(int32_t builtinIndex, const Vector4f& value)
    {
        AddProperty(kShaderPropertyVector, int32_t(kShaderPropertyBuiltinBit) | builtinIndex, value);
    }
};
}

// Coefficient 0 is 1/(4 pi) times 16 pi/17, hence 4/17. With x = y = 0 only the constant, z and
// 3z^2-1 terms survive, and the last has z^2 - 1/3 = 2/3.
TEST(SphericalHarmonicsL2, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(sh.GetCoefficient(channel, 0), 4.0f / 17.0f, kTolerance);
        for (int index : {1, 3, 4, 5, 7, 8})
            EXPECT_NEAR(sh.GetCoefficient(channel, index), 0.0f, kTolerance) << index;
        EXPECT_NEAR(sh.GetCoefficient(channel, 2), 0.32573497f * 0.48860252f * 2.956793f, kTolerance);
        EXPECT_NEAR(sh.GetCoefficient(channel, 6), 0.07884789f * 0.9461747f * (2.0f / 3.0f) * 2.956793f, kTolerance);
    }
}

// The direction (0.6, 0, 0.8) already has unit length, as AddDirectionalLight expects. The zero
// blue channel checks that nothing leaks in from the other colours.
TEST(SphericalHarmonicsL2, DirectionalLightScalesEachChannelByItsColour)
{
    SphericalHarmonicsL2 white = Zero();
    white.AddDirectionalLight(Vector3f(0.6f, 0.0f, 0.8f), ColorRGBAf(1, 1, 1, 1));
    SphericalHarmonicsL2 tinted = Zero();
    tinted.AddDirectionalLight(Vector3f(0.6f, 0.0f, 0.8f), ColorRGBAf(0.5f, 2.0f, 0.0f, 1));
    const float scales[3] = {0.5f, 2.0f, 0.0f};
    for (int channel = 0; channel < 3; ++channel)
        for (int index = 0; index < 9; ++index)
            EXPECT_NEAR(tinted.GetCoefficient(channel, index), white.GetCoefficient(channel, index) * scales[channel], kTolerance);
    // The x and xz terms: normalisation times basis times the scaled colour.
    EXPECT_NEAR(white.GetCoefficient(0, 3), -0.32573497f * -0.48860252f * 0.6f * 2.956793f, kTolerance);
    EXPECT_NEAR(white.GetCoefficient(0, 7), -0.27313709f * -1.0925485f * 0.6f * 0.8f * 2.956793f, kTolerance);
    // x^2 - y^2 is 0.36 because y is 0.
    EXPECT_NEAR(white.GetCoefficient(0, 8), 0.13656855f * 0.54627424f * 0.36f * 2.956793f, kTolerance);
}

TEST(SphericalHarmonicsL2, AmbientChangesOnlyTheConstantTerms)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbient(ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f));
    for (int index = 0; index < SphericalHarmonicsL2::kFloatCount; ++index)
    {
        // Indexes 0 and 9 are the constant terms of red and green. Blue's, at 18, stays 0 because
        // the colour's blue is 0.
        const float expected = index == 0 ? 0.5f : index == 9 ? 0.25f : 0.0f;
        EXPECT_EQ(sh.sh[index], expected) << index;
    }
}

TEST(SphericalHarmonicsL2, AddAndAddWeightedAreCoefficientWise)
{
    const SphericalHarmonicsL2 numbered = Numbered();
    SphericalHarmonicsL2 sum = Numbered();
    sum.Add(numbered);
    SphericalHarmonicsL2 weighted = Numbered();
    // Adding -0.5 times the same values leaves exactly half, as these small whole numbers and
    // their halves are exact in float.
    weighted.AddWeighted(numbered, -0.5f);
    for (int index = 0; index < SphericalHarmonicsL2::kFloatCount; ++index)
    {
        EXPECT_EQ(sum.sh[index], 2.0f * numbered.sh[index]);
        EXPECT_EQ(weighted.sh[index], 0.5f * numbered.sh[index]);
    }
}

// For red the numbered set gives (4, 2, 3, 1 - 7 = -6) and (5, 6, 3 * 7 = 21, 8). The zero set
// shows that the last vector's w is 1 whatever the coefficients hold.
TEST(SphericalHarmonicsL2, ShaderConstantsRearrangeTheCoefficients)
{
    Vector4f constants[7];
    Zero().GetShaderConstants(constants);
    for (int index = 0; index < 6; ++index)
        ExpectVector(constants[index], Vector4f(0, 0, 0, 0));
    ExpectVector(constants[6], Vector4f(0, 0, 0, 1));

    Numbered().GetShaderConstants(constants);
    for (int channel = 0; channel < 3; ++channel)
    {
        const float base = float(100 * channel);
        ExpectVector(constants[channel], Vector4f(base + 4, base + 2, base + 3, (base + 1) - (base + 7)));
        ExpectVector(constants[channel + 3], Vector4f(base + 5, base + 6, 3 * (base + 7), base + 8));
    }
    ExpectVector(constants[6], Vector4f(9, 109, 209, 1));
}

TEST(SphericalHarmonicsL2, ConstantsFromSheetDefaultWithoutSheet)
{
    Vector4f constants[7];
    // Filling with 9 first proves that the call overwrites every component even when there is no
    // sheet.
    for (Vector4f& constant : constants)
        constant = Vector4f(9, 9, 9, 9);
    GetSHConstantsFromPropertySheet(constants, nullptr);
    for (int index = 0; index < 6; ++index)
        ExpectVector(constants[index], Vector4f(0, 0, 0, 0));
    ExpectVector(constants[6], Vector4f(0, 0, 0, 1));
}

TEST(SphericalHarmonicsL2, ConstantsFromSheetTakeOnlyBuiltinSHVectors)
{
    VectorSheet sheet;
    sheet.AddBuiltinVector(66, Vector4f(-1, -1, -1, -1));  // the built-in just before SHAr
    sheet.AddBuiltinVector(68, Vector4f(1, 2, 3, 4));      // SHAg
    sheet.AddBuiltinVector(73, Vector4f(5, 6, 7, 8));      // SHC
    sheet.AddBuiltinVector(74, Vector4f(-2, -2, -2, -2));  // the built-in just after SHC
    sheet.AddProperty(kShaderPropertyVector, 67, Vector4f(-3, -3, -3, -3));  // interned, not built-in
    // Same built-in index as SHAr but in the matrix range, which the lookup never walks. Together
    // with the interned 67 above, it must leave vector 0 at zero.
    sheet.AddProperty(kShaderPropertyMatrix, int32_t(kShaderPropertyBuiltinBit) | 67, Vector4f(-4, -4, -4, -4));

    Vector4f constants[7];
    GetSHConstantsFromPropertySheet(constants, &sheet);
    ExpectVector(constants[0], Vector4f(0, 0, 0, 0));
    ExpectVector(constants[1], Vector4f(1, 2, 3, 4));
    for (int index = 2; index < 6; ++index)
        ExpectVector(constants[index], Vector4f(0, 0, 0, 0));
    // The sheet's w of 8 replaces the default 1, as the whole vector is copied.
    ExpectVector(constants[6], Vector4f(5, 6, 7, 8));
}
