/*
 * Keeps a light's settings within range and derives from them what rendering needs: the final
 * colour, spot terms, shader constants and area range. After a change, CheckConsistency clamps the
 * settings and UpdateTransform stores the matrices; Precalc must come last, as it reads both.
 * Copies get their own extra block but share the falloff table through its reference count. The
 * colour path depends on a graphics setting and the active colour space, so a change to either
 * needs another Precalc.
 */
#include "Runtime/Camera/Lighting/SharedLightData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GI/Enlighten/Update/GILightInputs.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Color/ColorUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Used for both the allocation and the copy, so any extraBlock must hold at least this many bytes.
const size_t kExtraBlockSize = 128;

bool LightsUseLinearIntensity()
{
    const GraphicsSettings* settings = static_cast<const GraphicsSettings*>(GetManagerFromContext(kGraphicsSettingsSlot));
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}
}

void VorelInputLightFalloffTable::Retain()
{
    std::atomic_ref<int32_t>(refCount).fetch_add(1, std::memory_order_seq_cst);
}

void VorelInputLightFalloffTable::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. When two
    // threads release at once, just one of them sees 1 and frees.
    if (std::atomic_ref<int32_t>(refCount).fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    FreeWithLabel(values, kMemGI);
    DeleteWithLabel(this, kMemGI);
}

SharedLightData::SharedLightData(MemLabelId label)
    : ThreadSharedObject<SharedLightData>(label)
{
    localToWorld.SetIdentity();
    worldToLight.SetIdentity();
}

// Fields are copied by hand: a new field left out here would silently keep its default in the
// copy.
SharedLightData::SharedLightData(MemLabelId label, const SharedLightData& source)
    : ThreadSharedObject<SharedLightData>(label)
    , renderEvents(source.renderEvents)
{
    ownerID = source.ownerID;
    color = source.color;
    cullingMask = source.cullingMask;
    type = source.type;
    intensity = source.intensity;
    range = source.range;
    areaSize = source.areaSize;
    spotAngle = source.spotAngle;
    cookieSize = source.cookieSize;
    spotCotangent = source.spotCotangent;
    spotSecant = source.spotSecant;
    renderMode = source.renderMode;
    bakingOutput = source.bakingOutput;
    lightmapping = source.lightmapping;
    shadowCasterMode = source.shadowCasterMode;
    hasCookie = source.hasCookie;
    drawHalo = source.drawHalo;
    cookie = source.cookie;
    cookieBinding = source.cookieBinding;
    colorTemperature = source.colorTemperature;
    useColorTemperature = source.useColorTemperature;
    shadows = source.shadows;
    if (source.extraBlock != nullptr)
    {
        extraBlock = static_cast<uint8_t*>(AllocateWithLabel(kExtraBlockSize, 16, label, 0, __FILE__, __LINE__));
        memcpy(extraBlock, source.extraBlock, kExtraBlockSize);
    }
    shaderConstants = source.shaderConstants;
    finalColor = source.finalColor;
    areaRange = source.areaRange;
    localToWorld = source.localToWorld;
    worldToLight = source.worldToLight;
    bounceIntensity = source.bounceIntensity;
    memcpy(giBlock, source.giBlock, sizeof(giBlock));
    falloffTable = source.falloffTable;
    // The copy needs its own reference, because each destructor releases one.
    if (falloffTable != nullptr)
        falloffTable->Retain();
}

SharedLightData::~SharedLightData()
{
    if (falloffTable != nullptr)
        falloffTable->Release();
    FreeWithLabel(extraBlock, GetMemoryLabel());
}

// Leaves ownerID, both matrices, giBlock, renderEvents and shaderConstants alone, so the constants
// still describe the old settings until Precalc runs.
void SharedLightData::Reset()
{
    color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    cullingMask = 0xFFFFFFFFu;
    type = kLightPoint;
    intensity = 1.0f;
    range = 10.0f;
    areaSize = Vector2f(1.0f, 1.0f);
    spotAngle = 30.0f;
    cookieSize = 10.0f;
    // The cotangent of 15 degrees, half the default spot angle; the next value is 1 / cos of the
    // same angle.
    spotCotangent = 3.7320509f;
    spotSecant = 1.0352762f;
    renderMode = kLightRenderModeAuto;
    bakingOutput = LightBakingOutput();
    lightmapping = 4;
    shadowCasterMode = 0;
    hasCookie = 0;
    drawHalo = 0;
    cookie = PPtr<Texture>();
    cookieBinding = TextureBindInfo();
    colorTemperature = 6570.0f;
    useColorTemperature = 0;
    shadows = ShadowSettings();
    FreeWithLabel(extraBlock, GetMemoryLabel());
    // Cleared so that neither the destructor nor a later copy touches freed memory.
    extraBlock = nullptr;
    finalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The area range for intensity 1 and size 1 by 1: sqrt(199) / 2.
    areaRange = 7.0533f;
    bounceIntensity = 1.0f;
    RefreshFalloffTable();
}

void SharedLightData::CheckConsistency()
{
    if (const Texture* texture = cookie)
    {
        // Point lights need a cube texture and other types must not have one; a mismatch is
        // dropped without a message. Only the reference is cleared, so cookieBinding stays as it
        // was until FillCookieBinding runs.
        const bool isCube = texture->GetDimension() == 4;
        if (isCube != (type == kLightPoint))
        {
            cookie = PPtr<Texture>();
        }
        else if (type == kLightSpot && texture->GetDataWidth() != texture->GetDataHeight())
        {
            cookie = PPtr<Texture>();
            LogFormatted(kLogModeError, ownerID, __LINE__, "Spotlight cookies must be square (width and height must be equal)");
        }
    }
    type = std::clamp(type, int32_t(kLightSpot), int32_t(kLightArea));
    if (lightmapping != 1 && lightmapping != 2 && lightmapping != 4)
        lightmapping = 4;
    // Must follow the clamp of type: a stored type of 9 becomes an area light and needs 2 here.
    if (type == kLightArea)
        lightmapping = 2;
    range = std::max(range, 0.0f);
    intensity = std::max(intensity, 0.0f);
    areaSize = Vector2f(std::max(areaSize.x, 0.0f), std::max(areaSize.y, 0.0f));
    // Keeps the half angle between 0.5 and 89.5 degrees, so neither the sine nor the cosine that
    // Precalc divides by is zero.
    spotAngle = std::max(std::min(spotAngle, 179.0f), 1.0f);
    cookieSize = std::max(cookieSize, 0.0f);
    shadows.bias = std::clamp(shadows.bias, 0.0f, 10.0f);
    shadows.normalBias = std::clamp(shadows.normalBias, 0.0f, 3.0f);
    // The upper bound first: a short light's lower bound may still lift the plane.
    shadows.nearPlane = std::max(std::min(shadows.nearPlane, 10.0f), std::min(0.01f * range, 0.1f));
    shadows.strength = std::clamp(shadows.strength, 0.0f, 1.0f);
    bounceIntensity = std::max(bounceIntensity, 0.0f);
}

void SharedLightData::UpdateTransform(const Transform& transform)
{
    localToWorld = transform.GetLocalToWorldMatrixNoScale();
    worldToLight = transform.GetWorldToLocalMatrixNoScale();
}

void SharedLightData::FillCookieBinding()
{
    cookieBinding = TextureBindInfo();
    TextureBindInfo::Fill(cookieBinding, cookie, false);
}

// Both paths give a linear colour but apply intensity at different points. For channel 0.5 and
// intensity 2 without a tint, the linear path decodes first and gives about 0.43, the other
// decodes 1.0 and gives 1. Colour temperature counts only in the linear path, and alpha is never
// decoded.
void SharedLightData::UpdateFinalColor(bool linearIntensity)
{
    if (linearIntensity)
    {
        const ColorRGBAf tint = useColorTemperature ? ColorTemperatureToRGB(colorTemperature) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        finalColor = ColorRGBAf(tint.r * GammaToLinearSpace(color.r) * intensity, tint.g * GammaToLinearSpace(color.g) * intensity,
            tint.b * GammaToLinearSpace(color.b) * intensity, tint.a * color.a * intensity);
        return;
    }
    finalColor = ColorRGBAf(GammaToLinearSpace(intensity * color.r), GammaToLinearSpace(intensity * color.g), GammaToLinearSpace(intensity * color.b),
        intensity * color.a);
}

// Solves intensity / (1 + (2r / side)^2) = 0.005 for r, with side the longer edge. Doubling that
// edge doubles the range.
float CalculateAreaLightRange(float intensity, const Vector2f& areaSize)
{
    // Below intensity 0.005 the light reaches nowhere; the root of a negative number would be
    // a NaN that leaks into the halo size and the culling sphere.
    const float radicand = std::max(intensity / 0.005f - 1.0f, 0.0f);
    return std::sqrt(radicand) * std::max(areaSize.x, areaSize.y) * 0.5f;
}

void SharedLightData::Precalc()
{
    // Has to come before WriteShaderConstants, which reads finalColor. areaRange can wait, since
    // the constants work out their own.
    UpdateFinalColor(LightsUseLinearIntensity());
    const float halfAngle = spotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    spotCotangent = std::cos(halfAngle) / std::sin(halfAngle);
    spotSecant = 1.0f / std::cos(halfAngle);
    WriteShaderConstants();
    areaRange = CalculateAreaLightRange(intensity, areaSize);
}

void SharedLightData::WriteShaderConstants()
{
    LightShaderConstants& constants = shaderConstants;
    const bool gammaSpace = GetActiveColorSpace() == 0;
    constants.color = Vector4f(finalColor.r, finalColor.g, finalColor.b, finalColor.a);
    if (gammaSpace)
        constants.color = Vector4f(LinearToGammaSpace(finalColor.r), LinearToGammaSpace(finalColor.g), LinearToGammaSpace(finalColor.b), finalColor.a);
    constants.type = type;
    // Returns early, so position, direction, attenuation and spotAngle keep whatever they held
    // before.
    if (type == kLightArea)
    {
        constants.range = CalculateAreaLightRange(intensity, areaSize);
        return;
    }
    constants.range = range;
    const Vector3f position = GetMatrixColumn(localToWorld, 3);
    const Vector3f forward = GetMatrixColumn(localToWorld, 2);
    // Range 10 gives 0.25. A range of 0 is legal after clamping and must not divide by zero.
    const float attenuation = range > 0.0f ? 25.0f / (range * range) : 0.0f;
    switch (type)
    {
        case kLightSpot:
            constants.position = Vector4f(position.x, position.y, position.z, 1.0f);
            constants.direction = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            constants.attenuation = attenuation;
            constants.spotAngle = spotAngle;
            break;
        case kLightDirectional:
            constants.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            constants.direction = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            constants.attenuation = 0.0f;
            constants.spotAngle = -1.0f;
            break;
        case kLightPoint:
            constants.position = Vector4f(position.x, position.y, position.z, 1.0f);
            constants.direction = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            constants.attenuation = attenuation;
            constants.spotAngle = -1.0f;
            break;
        default:
            LogFormatted(kLogModeError, ownerID, __LINE__, "Unsupported light type");
            break;
    }
}

void SharedLightData::GetEffectiveBakeType(int32_t& bakeType, int32_t& mixedMode) const
{
    mixedMode = bakingOutput.lightmapBakeMode.mixedLightingMode;
    // Tested before isBaked, so an area light counts as baked even without baking output.
    if (type == kLightArea)
        bakeType = kLightBakeBaked;
    else if (!bakingOutput.isBaked)
        bakeType = kLightBakeRealtime;
    else
        bakeType = bakingOutput.lightmapBakeMode.lightmapBakeType;
}

int32_t SharedLightData::GetLightBakeKind() const
{
    int32_t bakeType = 0, mixedMode = 0;
    // Goes through the effective type, so a mixed light that has not been baked yields 0.
    GetEffectiveBakeType(bakeType, mixedMode);
    if (bakeType == kLightBakeBaked)
        return 2;
    return bakeType == kLightBakeMixed && mixedMode == 1 ? 1 : 0;
}

void SharedLightData::RefreshFalloffTable()
{
    // The real-time GI manager's table, none while it does not exist.
    VorelInputLightFalloffTable* table = GetGILightFalloffTable();
    // Retain the new table before releasing the old one: they may be the same, and releasing first
    // could free it when this record holds the last reference.
    if (table != nullptr)
        table->Retain();
    if (falloffTable != nullptr)
        falloffTable->Release();
    falloffTable = table;
}
