/*
 * Checks the projection on faces of a single colour, where the result can be worked out by hand:
 * coefficient 0 of a channel gains the colour times kFaceScale, about one sixth. Face builds the
 * pixels and the image over them, and Project sends them through as the face looking along +x. The
 * projection adds to what it is given, so the tests start from Zero().
 */
#include "Runtime/GfxDevice/CubeFaceSphericalHarmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// What a uniform face adds to coefficient 0 per unit of colour: one sixth of the sphere.
const float kFaceScale = 0.2820948f * 0.2820948f * 12.566371f / 6.0f;

// An n x n face of one colour, alpha first.
struct Face
{
    // Alpha is left at the zero the vector starts with, since the projection does not read it.
    Face(int width, int height, TextureFormat format, const float colour[3])
        : texelBytes(format == kTexFormatARGBFloat ? 16 : 4)
        , bytes(size_t(width) * height * texelBytes)
        , image(width, height, width * texelBytes, format, bytes.data())
    {
        for (int t = 0; t < width * height; ++t)
        {
            uint8_t* texel = bytes.data() + size_t(t) * texelBytes;
            for (int k = 0; k < 3; ++k)
            {
                if (format == kTexFormatARGBFloat)
                    std::memcpy(texel + 4 * (k + 1), &colour[k], sizeof(float));
                else
                    texel[k + 1] = static_cast<uint8_t>(std::lround(colour[k] * 255.0f));
            }
        }
    }

    // The order of these members matters: they are initialised as declared, bytes is sized from
    // texelBytes, and image is built on the address of bytes.
    int texelBytes;
    std::vector<uint8_t> bytes;
    ImageReference image;
};

SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

void Project(SphericalHarmonicsL2& sh, const Face& face, bool srgb = false)
{
    // Rows of the image run towards -y and columns towards -z.
    ProjectCubeFaceToSphericalHarmonics(sh, face.image, 0, Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0), srgb);
}

bool IsZero(const SphericalHarmonicsL2& sh)
{
    // Compared exactly, because a refused face must leave the coefficients untouched and not
    // merely small.
    for (float value : sh.sh)
    {
        if (value != 0.0f)
            return false;
    }
    return true;
}

TEST(CubeFaceSphericalHarmonics, OnlyARGB32AndARGBFloatFacesAreProjected)
{
    const float colour[3] = { 1.0f, 1.0f, 1.0f };
    for (TextureFormat format : { kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatBGRA32, kTexFormatRGBAFloat })
    {
        // The pixels are ordinary ARGB32 ones and only the format label changes. The 16 bytes
        // would be too few for RGBAFloat, but the format is refused before any texel is read.
        Face face(2, 2, kTexFormatARGB32, colour);
        face.image = ImageReference(2, 2, 8, format, face.bytes.data());
        SphericalHarmonicsL2 sh = Zero();
        Project(sh, face);
        EXPECT_TRUE(IsZero(sh)) << format;
    }
}

TEST(CubeFaceSphericalHarmonics, ANonSquareFaceAddsNothingAndLogsAnError)
{
    const float colour[3] = { 1.0f, 0.5f, 0.25f };
    // Two rows of four: reading it as square would run past the rows.
    Face face(4, 2, kTexFormatARGBFloat, colour);
    // The recorder has to exist before the call in order to catch its error.
    LogRecorder log;
    SphericalHarmonicsL2 sh = Zero();
    Project(sh, face);
    EXPECT_TRUE(IsZero(sh));
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
}

TEST(CubeFaceSphericalHarmonics, AUniformFaceAddsASixthOfItsColourWhateverItsWidth)
{
    // These values fall on whole bytes (51, 153 and 255), so ARGB32 loses nothing and both formats
    // can share one tolerance.
    const float colour[3] = { 0.2f, 0.6f, 1.0f };
    for (TextureFormat format : { kTexFormatARGB32, kTexFormatARGBFloat })
    {
        for (int width : { 1, 2, 8 })
        {
            Face face(width, width, format, colour);
            SphericalHarmonicsL2 sh = Zero();
            sh.GetCoefficient(1, 0) = 1.0f;  // what is there stays
            Project(sh, face);
            // Channel 1 started at 1, so it should end at 1 + 0.6 / 6 = 1.1, while the others end
            // near 0.0333 and 0.1667.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(sh.GetCoefficient(k, 0), colour[k] * kFaceScale + (k == 1 ? 1.0f : 0.0f), 1e-5f) << format << " " << width << " " << k;
        }
    }
}

TEST(CubeFaceSphericalHarmonics, SixUniformFacesGiveTheColourAndNoHigherBands)
{
    const float colour[3] = { 0.25f, 0.5f, 2.0f };
    const Face face(8, 8, kTexFormatARGBFloat, colour);
    const Vector3f axes[3] = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
    SphericalHarmonicsL2 sh = Zero();
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : { 1.0f, -1.0f })
        {
            const Vector3f centre(axes[axis].x * sign, axes[axis].y * sign, axes[axis].z * sign);
            // The two remaining axes span the face; for axis 2 they are 0 and 1. Their order and
            // direction do not matter when the colour is uniform.
            ProjectCubeFaceToSphericalHarmonics(sh, face.image, 0, axes[(axis + 1) % 3], axes[(axis + 2) % 3], centre, false);
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        // Over six faces the factor 0.2820948 squared times 4 pi is about 1, so coefficient 0 is
        // the colour itself.
        EXPECT_NEAR(sh.GetCoefficient(k, 0), colour[k] * 0.2820948f * 0.2820948f * 12.566371f, 1e-4f) << k;
        // Opposite faces cancel the linear terms, and the three axes together cancel the quadratic
        // ones.
        for (int c = 1; c < SphericalHarmonicsL2::kCoefficientCount; ++c)
            EXPECT_NEAR(sh.GetCoefficient(k, c), 0.0f, 1e-5f) << k << " " << c;
    }
}

TEST(CubeFaceSphericalHarmonics, SRGBConversionCoversLowValuesAndValuesAboveOne)
{
    // 10 / 255 is about 0.039 and lies on the straight part of the sRGB curve, 128 / 255 on the
    // power part. Above 1 a plain power of 2.2 is expected, so 2 becomes about 4.59.
    const struct
    {
        TextureFormat format;
        float value;
        float expected;
    } cases[] = {
        { kTexFormatARGB32, 10.0f / 255.0f, (10.0f / 255.0f) / 12.92f },
        { kTexFormatARGB32, 128.0f / 255.0f, std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f) },
        { kTexFormatARGB32, 1.0f, 1.0f },
        { kTexFormatARGBFloat, 2.0f, std::pow(2.0f, 2.2f) },
    };
    for (const auto& c : cases)
    {
        const float colour[3] = { c.value, c.value, c.value };
        Face face(2, 2, c.format, colour);
        SphericalHarmonicsL2 sh = Zero();
        Project(sh, face, true);
        // Dividing by the face's share gives back the converted colour. The tolerance grows with
        // results above 1 to allow for float rounding.
        EXPECT_NEAR(sh.GetCoefficient(0, 0) / kFaceScale, c.expected, 1e-5f * std::max(1.0f, c.expected)) << c.format << " " << c.value;
    }
}
}
