#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,   // baked only
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

enum LightmapBakeType : int32_t
{
    kLightBakeMixed = 1,
    kLightBakeBaked = 2,
    kLightBakeRealtime = 4,
};

// "lightmapBakeMode" of the baking output.
struct LightmapBakeMode
{
    int32_t lightmapBakeType = kLightBakeRealtime;
    int32_t mixedLightingMode = 2;

    static const char* GetTypeString() { return "LightmapBakeMode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lightmapBakeType, "lightmapBakeType");
        transfer.Transfer(mixedLightingMode, "mixedLightingMode");
    }
};

// What baking produced for a light: "isBaked" false makes it real time whatever the bake type.
struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    LightmapBakeMode lightmapBakeMode;
    uint8_t isBaked = 0;

    static const char* GetTypeString() { return "LightBakingOutput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ShadowSettings
{
    int32_t type = 0;             // 0 no shadows
    int32_t resolution = -1;
    int32_t customResolution = -1;
    float strength = 1.0f;
    float bias = 0.05f;
    float normalBias = 0.4f;
    float nearPlane = 0.2f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(resolution, "m_Resolution");
        transfer.Transfer(customResolution, "m_CustomResolution");
        transfer.Transfer(strength, "m_Strength");
        transfer.Transfer(bias, "m_Bias");
        transfer.Transfer(normalBias, "m_NormalBias");
        transfer.Transfer(nearPlane, "m_NearPlane");
    }
};

// The sixteen floats the render loops hand to shaders for one light.
struct LightShaderConstants
{
    Vector4f position;     // spot and point: (position, 1); directional: (forward, 0)
    Vector4f direction;    // spot: (forward, 0); others (1, 0, 0, 0)
    Vector4f color;        // final colour, gamma-encoded in gamma colour space
    float range;           // the area range for an area light
    float attenuation;     // 25 / range^2 for spot and point, else 0
    float spotAngle;       // spot: degrees; others -1
    int32_t type;
};
static_assert(sizeof(LightShaderConstants) == 64);

// The GI manager's falloff table that light records share; the last release frees the values.
struct VorelInputLightFalloffTable
{
    int32_t refCount = 1;
    float* values = nullptr;   // 16 floats under the GI label

    void Retain();
    void Release();
};

// The render-side record of one light: its settings and what is derived from them. Jobs take a
// reference and read it without locks; the owner copies it before writing while anyone else
// holds one (Light::UnshareLightData), so a referenced record never changes.
class SharedLightData : public ThreadSharedObject<SharedLightData>
{
public:
    explicit SharedLightData(MemLabelId label);
    SharedLightData(MemLabelId label, const SharedLightData& source);
    ~SharedLightData() override;

    // The serialized values back to their defaults.
    virtual void Reset();
    // Clamps every value into its range. ownerID names the light in the cookie error.
    void CheckConsistency();
    void UpdateTransform(const Transform& transform);
    void FillCookieBinding();
    void UpdateFinalColor(bool linearIntensity);
    // Final colour, spot terms, shader constants and area range.
    void Precalc();
    // (bake type, mixed lighting mode) as real-time code must treat it.
    void GetEffectiveBakeType(int32_t& bakeType, int32_t& mixedMode) const;
    // 2 fully baked, 1 mixed with mode 1, 0 otherwise.
    int32_t GetLightBakeKind() const;
    // Re-fetches the GI falloff table (none while real-time GI is absent).
    void RefreshFalloffTable();
    // intensity x luminance of the colour: how bright culling and the sun search think it is.
    float GetImportance() const { return intensity * (0.3f * color.r + 0.59f * color.g + 0.11f * color.b); }
    bool HasShadows() const { return shadows.type != 0; }

    InstanceID ownerID = 0;
    ColorRGBAf color {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t type = kLightPoint;
    float intensity = 1.0f;
    float range = 10.0f;
    Vector2f areaSize {1.0f, 1.0f};
    float spotAngle = 30.0f;
    float cookieSize = 10.0f;
    float spotCotangent = 3.7320509f;
    float spotSecant = 1.0352762f;
    int32_t renderMode = kLightRenderModeAuto;
    LightBakingOutput bakingOutput;
    int32_t lightmapping = 4;
    int32_t shadowCasterMode = 0;
    uint8_t hasCookie = 0;
    uint8_t drawHalo = 0;
    PPtr<Texture> cookie;
    TextureBindInfo cookieBinding;
    float colorTemperature = 6570.0f;
    uint8_t useColorTemperature = 0;
    ShadowSettings shadows;
    uint8_t* extraBlock = nullptr;           // 128 bytes when present; copied and freed with the record
    LightShaderConstants shaderConstants {};
    ColorRGBAf finalColor {1.0f, 1.0f, 1.0f, 1.0f};
    float areaRange = 7.0533f;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLight;
    float bounceIntensity = 1.0f;
    uint8_t giBlock[56] = {};
    VorelInputLightFalloffTable* falloffTable = nullptr;   // counted reference, or null
    // The command buffers attached to the light's shadow events (LightEvent); a copy of the
    // record holds copies of them.
    RenderEventsContext renderEvents { RenderEventsContext::kLightEventCount };

private:
    void WriteShaderConstants();
};

// Column 0-3 of the matrix as a vector: an axis, or the translation for 3.
inline Vector3f GetMatrixColumn(const Matrix4x4f& matrix, int column)
{
    return Vector3f(matrix.Get(0, column), matrix.Get(1, column), matrix.Get(2, column));
}

// Precalc's area range: the reach of an area light of that intensity and size. Intensities
// below 0.005 give 0 rather than the root of a negative number.
float CalculateAreaLightRange(float intensity, const Vector2f& areaSize);

template<class TransferFunction>
void LightBakingOutput::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            probeOcclusionLightIndex = -1;
            occlusionMaskChannel = -1;
            lightmapBakeMode.lightmapBakeType = kLightBakeRealtime;
            isBaked = 0;
            int32_t bakeMask = 0;
            transfer.Transfer(bakeMask, "lightmapBakeMask");
            if (bakeMask & 1)
            {
                const bool subtractive = (bakeMask & (1 << 17)) != 0;
                lightmapBakeMode.lightmapBakeType = subtractive ? kLightBakeMixed : kLightBakeRealtime;
                if (subtractive)
                    lightmapBakeMode.mixedLightingMode = 0;
                isBaked = 1;
            }
            else if (bakeMask & 2)
            {
                lightmapBakeMode.lightmapBakeType = kLightBakeBaked;
                isBaked = 1;
            }
            else if (bakeMask & 12)
            {
                lightmapBakeMode.lightmapBakeType = kLightBakeMixed;
                lightmapBakeMode.mixedLightingMode = (bakeMask & 4) ? 1 : 2;
                isBaked = 1;
            }
            return;
        }
    }
    transfer.Transfer(probeOcclusionLightIndex, "probeOcclusionLightIndex");
    transfer.Transfer(occlusionMaskChannel, "occlusionMaskChannel");
    transfer.Transfer(lightmapBakeMode, "lightmapBakeMode");
    transfer.Transfer(isBaked, "isBaked");
}
