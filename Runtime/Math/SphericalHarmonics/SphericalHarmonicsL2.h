#pragma once

struct ColorRGBAf;
struct Vector3f;
struct Vector4f;
class ShaderPropertySheet;

// Third-order (bands 0-2) spherical-harmonic lighting: nine coefficients per colour channel,
// channel-major (red 0-8, green 0-8, blue 0-8). Within a channel: 0 band 0; 1, 2, 3 band 1
// (y, z, x); 4-8 band 2 (xy, yz, 3z^2-1, xz, x^2-y^2). The stored coefficients already carry
// their normalisation, so the shader constants are plain rearrangements of them.
struct SphericalHarmonicsL2
{
    enum
    {
        kCoefficientCount = 9,
        kChannelCount = 3,
        kFloatCount = kCoefficientCount * kChannelCount,
        kShaderConstantCount = 7,
    };

    float sh[kFloatCount];

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficientCount + index]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);

    // Adds r, g and b unscaled to coefficient 0 of each channel.
    void AddAmbient(const ColorRGBAf& color);
    // Adds a light arriving along the unit vector direction.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);

    // The seven shader vectors: SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC.
    void GetShaderConstants(Vector4f out[kShaderConstantCount]) const;

    // Stored as 27 floats "sh[ 0]" to "sh[26]".
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kFloatCount] = { "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]", "sh[21]",
            "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]" };
        for (int index = 0; index < kFloatCount; ++index)
            transfer.Transfer(sh[index], kNames[index]);
    }
};

// Adds one cube face of a single colour, weighted by the texels' solid angles over a face of
// faceSize x faceSize texels, as one sixth of the sphere. Faces: 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z,
// 5 -Z. No colour conversion.
void AddSolidColorCubeFace(SphericalHarmonicsL2& sh, int face, int faceSize, const ColorRGBAf& color);

// The seven shader vectors as a sheet sets them: all zero except SHC's w (1), then each of the
// built-in SH vector properties the sheet holds replaces its vector. The sheet may be null.
void GetSHConstantsFromPropertySheet(Vector4f out[SphericalHarmonicsL2::kShaderConstantCount], const ShaderPropertySheet* sheet);
