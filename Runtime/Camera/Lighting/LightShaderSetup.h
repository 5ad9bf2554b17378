#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class SharedLightData;
class ShaderPropertySheet;
struct AABB;
struct CulledLightRecord;
struct CulledLights;
struct Matrix4x4f;
struct ShaderKeywordSet;
struct TextureBindInfo;

// Falloff of a light at d = squared distance / squared range: 1 / (1 + 25 d), faded linearly to
// 0 between d = 0.64 and d = 1, and 0 beyond.
float LightFalloffAttenuation(float d);
// The real-time GI's 16-entry falloff table: 0, 0, the falloff at thirteen fixed distances, 0.
void FillLightFalloffTable(float table[16]);
// 1 / (1 + squared distance x 25 / squared range) for four lights at once.
void LightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4]);
// What "m_RenderMode" adds to a light's per-object importance: 0, +1000, -1000, 0.
float GetLightRenderModeBias(int32_t renderMode);

// Clears the five light-type keywords and sets the light's own.
void SetLightTypeKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);
// The light's world-to-light projection; false (destination untouched) where a light has none.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& destination);
// "_LightColor0" and "_LightTexture0": the cookie, else the default spot cookie or attenuation.
void SetLightColorAndCookie(const SharedLightData& light, ShaderPropertySheet& sheet, const TextureBindInfo& cookie, const TextureBindInfo& defaultSpotCookie,
    const TextureBindInfo& defaultAttenuation, float fade);
// Everything one forward-additive pass of the light needs.
void SetupForwardAddLight(const CulledLightRecord& light, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet, const TextureBindInfo& defaultSpotCookie,
    const TextureBindInfo& defaultAttenuation, float fade);

// One entry of a node's light list: the culled record's index and its weight for this object.
struct NodeLightEntry
{
    int32_t lightIndex;
    float weight;
};

enum NodeLightFlags : uint32_t
{
    kNodeLightmapped = 1u << 0,
    kNodeVertexLit = 1u << 1,
    kNodeProbeModeShift = 2,            // bits 2-4
    kNodeNoAdditivePass = 1u << 5,
    kNodeNoPerObjectLights = 1u << 6,
};

// What a node's split needs besides its list.
struct NodeLightSettings
{
    uint32_t flags = 0;                         // NodeLightFlags
    int32_t pixelLightLimit = 4;
    int32_t layer = 0;
    const AABB* bounds = nullptr;               // the renderer's world bounds
    const SphericalHarmonicsL2* ambient = nullptr;      // the snapshot's ambient probe
    const SphericalHarmonicsL2* lightProbes = nullptr;  // probe modes 2-4, when interpolated
    const ShaderPropertySheet* sheet = nullptr;         // the renderer's own values (probe mode 5)
    float shadowFade = 0.0f;
};

// One node's lights, followed in its buffer by the pixel then the vertex light pointers and
// one occlusion weight per light.
struct NodeLightSetup
{
    Vector4f sh[SphericalHarmonicsL2::kShaderConstantCount];
    uint32_t probeMode;
    const CulledLightRecord* mainLight;
    float mainLightOcclusion;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    const CulledLightRecord* const* GetLights() const { return reinterpret_cast<const CulledLightRecord* const*>(this + 1); }
    const float* GetOcclusionWeights() const { return reinterpret_cast<const float*>(GetLights() + pixelLightCount + vertexLightCount); }
};

// Splits the node's lights into a main light, pixel lights, vertex lights and SH and appends
// the set-up to buffer (16-byte blocks); returns its offset there.
size_t BuildNodeLightSetup(const NodeLightEntry* entries, int32_t entryCount, bool dropOffscreen, const CulledLights& lights, const NodeLightSettings& settings,
    dynamic_array<uint8_t, 16>& buffer);
// The forward base pass: up to four vertex lights, then the main light.
void SetupForwardBaseLight(const NodeLightSetup& setup, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet, const TextureBindInfo& defaultSpotCookie,
    const TextureBindInfo& defaultAttenuation);
// Vertex-lit shaders: up to eight lights, faded and occluded, through SetVertexLightConstants.
void SetupVertexLitLights(const NodeLightSetup& setup, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet, const Matrix4x4f& view);
// The eight-light constants in view space; count 0 resets them.
void SetVertexLightConstants(int32_t count, const SharedLightData* const* lights, const Vector4f* colors, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet,
    const Matrix4x4f& view);
// Light values the set-ups above wrote into the sheet under built-in names go to the device's
// built-in values too: programs read built-in names from the device, never from a sheet.
void PushLightBuiltins(const ShaderPropertySheet& sheet, GfxDevice& device);
// Folds one light into the SH as seen from the renderer's bounds.
void AddLightToSH(const AABB& bounds, const CulledLightRecord& light, SphericalHarmonicsL2& sh, float weight);

// Scissors to the light's 0..1 rectangle within the viewport (plus the viewport's origin when
// offset): the current eye's, or with stereo the union of both eyes'.
void SetLightScissor(const float rects[2][4], bool stereo, const RectInt& viewport, bool offset, GfxDevice& device);
// Puts back the camera's scissor rectangle, or switches scissoring off when it had none.
void RestoreScissor(bool hadScissor, const RectInt& rect, GfxDevice& device);
