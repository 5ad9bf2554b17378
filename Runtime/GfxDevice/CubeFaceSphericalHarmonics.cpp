/*
 * Projects the texels of a cube face onto nine spherical harmonics basis functions for each of
 * three colour channels and adds the result to a running total. Each texel is weighted by the
 * solid angle it covers, and the sums are divided by the total weight, so the width of the face
 * does not change its share. The sums are kept locally until the end, so a refused face leaves the
 * total as it was.
 */
#include "Runtime/GfxDevice/CubeFaceSphericalHarmonics.h"

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
// Per-coefficient factors that finish the projection once every texel is summed.
const float kBandFactors[SphericalHarmonicsL2::kCoefficientCount] = { 0.2820948f, -0.325735f, 0.325735f, -0.325735f, 0.2731371f, -0.2731371f,
    0.0788479f, -0.2731371f, 0.1365685f };
}

void ProjectCubeFaceToSphericalHarmonics(SphericalHarmonicsL2& total, const ImageReference& face, int, const Vector3f& columnAxis,
    const Vector3f& rowAxis, const Vector3f& centre, bool convertFromSRGB)
{
    const TextureFormat format = face.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
        return;
    const int n = face.GetWidth();
    if (n != face.GetHeight())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cube face for spherical harmonics must be square (%d x %d)", face.GetWidth(), face.GetHeight());
        return;
    }
    if (n <= 0 || face.GetImageData() == nullptr)
        return;

    float coefficients[SphericalHarmonicsL2::kFloatCount] = {};
    float weightSum = 0.0f;
    // Puts the samples at texel centres: a width of 2 gives step 1 and first -0.5, so -0.5 and
    // 0.5; a width of 1 gives just 0.
    const float step = 2.0f / float(n);
    const float first = 1.0f / float(n) - 1.0f;
    for (int i = 0; i < n; ++i)
    {
        const uint8_t* row = face.GetRowPtr(i);
        const float u = first + step * float(i);
        for (int j = 0; j < n; ++j)
        {
            const float v = first + step * float(j);
            const float lengthSquared = 1.0f + u * u + v * v;
            // The solid angle of a texel falls with the cube of its distance: 4 at the middle of
            // the face, about 0.77 towards a corner. Constant factors such as the texel's area
            // cancel in the division by weightSum.
            const float weight = 4.0f / (lengthSquared * std::sqrt(lengthSquared));
            float x = centre.x + u * rowAxis.x + v * columnAxis.x;
            float y = centre.y + u * rowAxis.y + v * columnAxis.y;
            float z = centre.z + u * rowAxis.z + v * columnAxis.z;
            const float length = std::sqrt(x * x + y * y + z * z);
            // If the axes cancel out to a zero vector, the direction stays zero instead of
            // becoming NaN through the division.
            if (length > 0.0f)
            {
                x /= length;
                y /= length;
                z /= length;
            }

            float colour[3];
            if (format == kTexFormatARGB32)
            {
                // Alpha is stored first, so the colour is in bytes 1 to 3.
                const uint8_t* texel = row + 4 * j;
                for (int k = 0; k < 3; ++k)
                    colour[k] = float(texel[k + 1]) * (1.0f / 255.0f);
            }
            else
            {
                // Copied out because the row is a byte pointer and need not be aligned for floats.
                float texel[4];
                std::memcpy(texel, row + 16 * j, sizeof(texel));
                for (int k = 0; k < 3; ++k)
                    colour[k] = texel[k + 1];
            }
            if (convertFromSRGB)
            {
                for (float& c : colour)
                    c = GammaToLinearSpace(c);
            }

            // The minus signs match those in kBandFactors, so they cancel in the stored result.
            // Changing a sign in one table alone would flip that coefficient.
            const float basis[SphericalHarmonicsL2::kCoefficientCount] = { 0.2820948f, -0.4886025f * y, 0.4886025f * z, -0.4886025f * x,
                1.0925485f * x * y, -1.0925485f * y * z, 0.9461747f * (z * z - 1.0f / 3.0f), -1.0925485f * x * z, 0.5462742f * (x * x - y * y) };
            for (int k = 0; k < 3; ++k)
            {
                for (int c = 0; c < SphericalHarmonicsL2::kCoefficientCount; ++c)
                    coefficients[k * SphericalHarmonicsL2::kCoefficientCount + c] += weight * colour[k] * basis[c];
            }
            weightSum += weight;
        }
    }

    // 12.566371 is 4 pi, the whole sphere, of which one face gets a sixth. The weight sum is above
    // zero because n is at least 1 here. A uniform face of colour 1 adds 0.2820948 x 0.2820948 x 4
    // pi / 6, about 0.1667, to coefficient 0.
    const float scale = 12.566371f / weightSum / 6.0f;
    for (int k = 0; k < 3; ++k)
    {
        for (int c = 0; c < SphericalHarmonicsL2::kCoefficientCount; ++c)
            total.sh[k * SphericalHarmonicsL2::kCoefficientCount + c] += coefficients[k * SphericalHarmonicsL2::kCoefficientCount + c] * kBandFactors[c] * scale;
    }
}
