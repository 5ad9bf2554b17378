/*
 * Computes shadow map sizes, cascade splits and atlas layouts, and answers whether shadows can be
 * drawn at all. A size starts from a custom resolution, the camera's pixels or the light's extent
 * on screen, is rounded up to a power of two, and is then held between a minimum per light type
 * and the limit from ComputeShadowMapSizeLimit. The functions keep no state of their own; they
 * read the device capabilities and the current settings on each call, so a change there shows in
 * the next result.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// Sizes are taken as at most the largest map before rounding, so the rounding cannot overflow.
int32_t RoundUpToPowerOfTwo(double size)
{
    const double clamped = std::clamp(std::trunc(size), 0.0, double(kMaxShadowMapSize));
    return int32_t(NextPowerOfTwo(uint32_t(clamped)));
}
}

int32_t ComputeShadowMapSizeLimit(int32_t lightType, int32_t customResolution, int32_t resolutionShift)
{
    if (lightType != kLightSpot && lightType != kLightDirectional && lightType != kLightPoint)
        return kMaxShadowMapSize;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t deviceLimit = std::min(kMaxShadowMapSize, lightType == kLightPoint ? caps.maxCubeMapSize : caps.maxRenderTextureSize);
    // A custom resolution skips the memory limit and is held only by what the device can create.
    if (customResolution > 0)
        return deviceLimit;
    const bool largeMemory = caps.videoMemoryMB >= 480.0f;
    int32_t memoryLimit = 0;
    // With 480 MB or more, a directional light gets 4096 at shift 0 and 2048 at other shifts;
    // below that, half as much.
    if (lightType == kLightDirectional)
        memoryLimit = (resolutionShift == 0 ? 2048 : 1024) * (largeMemory ? 2 : 1);
    else if (lightType == kLightSpot)
        memoryLimit = largeMemory ? 2048 : 1024;
    else
        memoryLimit = largeMemory ? 1024 : 512;
    return std::min(deviceLimit, memoryLimit);
}

int32_t ComputeShadowMapSize(const CameraShadowCullInfo& cullInfo, int32_t lightType, const Vector2f& projectedSize, int32_t resolutionShift, int32_t customResolution)
{
    if (lightType != kLightSpot && lightType != kLightDirectional && lightType != kLightPoint)
        return 128;
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so the shift is
    // kept within 0 to 31.
    const int32_t shift = std::clamp(resolutionShift, 0, 31);
    int32_t size = 0;
    // A custom resolution is rounded but not shifted, so the quality level does not shrink it.
    if (customResolution > 0)
        size = RoundUpToPowerOfTwo(customResolution);
    else if (lightType == kLightDirectional)
        size = RoundUpToPowerOfTwo(std::trunc(std::max(cullInfo.pixelWidth, cullInfo.pixelHeight)) * 3.8) >> shift;
    else
    {
        // The projected size is a fraction of the viewport: 0.25 of 1920 pixels is 480, which
        // rounds up to 512 for a point light, while a spot light doubles it first and gets 1024.
        const double screenSize = std::max(double(projectedSize.x) * cullInfo.pixelWidth, double(projectedSize.y) * cullInfo.pixelHeight);
        size = RoundUpToPowerOfTwo(lightType == kLightSpot ? std::trunc(2.0 * screenSize) : screenSize) >> shift;
    }
    const int32_t minimum = lightType == kLightDirectional ? 32 : 16;
    if (size < minimum)
        return minimum;
    return std::min(size, ComputeShadowMapSizeLimit(lightType, customResolution, resolutionShift));
}

ShadowCascadeSplits ComputeShadowCascadeSplits(int32_t lightType, const CameraShadowCullInfo& cullInfo, const QualitySetting& quality, bool tierCascades)
{
    ShadowCascadeSplits splits;
    // Cascades need a directional light, a perspective camera, the tier's consent and a count of
    // exactly 2 or 4; otherwise the default count stays.
    if (lightType == kLightDirectional && !cullInfo.orthographic && tierCascades && (quality.shadowCascades == 2 || quality.shadowCascades == 4))
        splits.count = quality.shadowCascades;
    const float nearDistance = cullInfo.shadowNearDistance;
    const float farDistance = cullInfo.shadowDistance;
    splits.fractions[0] = 0.0f;
    splits.fractions[splits.count] = 1.0f;
    if (splits.count == 2)
        splits.fractions[1] = quality.shadowCascade2Split;
    else if (splits.count == 4)
    {
        splits.fractions[1] = quality.shadowCascade4Split.x;
        splits.fractions[2] = quality.shadowCascade4Split.y;
        splits.fractions[3] = quality.shadowCascade4Split.z;
    }
    for (int i = 0; i <= splits.count; ++i)
        splits.distances[i] = nearDistance + (farDistance - nearDistance) * splits.fractions[i];
    // Written again as exact values, because the interpolation above can miss the far distance by
    // a rounding error.
    splits.distances[0] = nearDistance;
    splits.distances[splits.count] = farDistance;
    // Unused entries continue past the last split in steps of one percent: with one cascade,
    // fractions[2] is 1.01 and fractions[3] is 1.0201.
    for (int i = splits.count + 1; i <= kMaxShadowCascades; ++i)
    {
        splits.distances[i] = splits.distances[i - 1] * 1.01f;
        splits.fractions[i] = splits.fractions[i - 1] * 1.01f;
    }
    return splits;
}

void GetShadowCascadeAtlasLayout(int32_t cascadeCount, int32_t* columns, int32_t* rows)
{
    static const int32_t kColumns[4] = {1, 2, 1, 2};
    static const int32_t kRows[4] = {1, 1, 1, 2};
    const bool known = cascadeCount >= 1 && cascadeCount <= 4;
    *columns = known ? kColumns[cascadeCount - 1] : 1;
    *rows = known ? kRows[cascadeCount - 1] : 1;
}

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasShadowSamplers[2] && caps.hasCubeRenderTextures && caps.maxRenderTextureSize > 0;
}

bool AreShadowsActive(bool requireDistance)
{
    const BuildSettings* build = GetBuildSettings();
    const QualitySettings* quality = GetQualitySettings();
    // Missing build settings do not block shadows, but missing quality settings do.
    if ((build != nullptr && !build->hasShadows) || !DeviceSupportsShadows() || quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return quality->GetCurrent().shadowDistance > 0.0f || !requireDistance;
}
