/*
 * Turns the words of a shadows line into a QualityShadows and copies such a value onto the levels
 * of the quality settings. The reader makes its checks before it writes any result, so a refused
 * line leaves the caller's struct as it was. The applier checks nothing, so it relies on values
 * the reader accepted.
 */
#include "Tools/DataBuilder/Lighting/QualityShadowsText.h"

#include <sstream>

#include "Runtime/Graphics/QualitySettings.h"

bool ReadQualityShadows(const std::string& value, QualityShadows& shadows, std::string& cause)
{
    std::istringstream words(value);
    std::string kind, resolutionWord, rest;
    int32_t cascades = 0, resolution = -1;
    float distance = 0.0f;
    const bool read = static_cast<bool>(words >> kind >> cascades >> distance);
    // A missing word leaves -1 and a bad one gives -2: "3" reads as 3, while "4", "03" and "far"
    // become -2 and are refused below.
    if (words >> resolutionWord)
        resolution = resolutionWord.size() == 1 && resolutionWord[0] >= '0' && resolutionWord[0] <= '3' ? resolutionWord[0] - '0' : -2;
    if (!read || resolution < -1 || (words >> rest) || (kind != "hard" && kind != "soft"))
    {
        cause = "a shadows line takes hard or soft, CASCADES, DISTANCE and optionally RESOLUTION 0 to 3";
        return false;
    }
    if (cascades != 1 && cascades != 2 && cascades != 4)
    {
        cause = "shadow cascades are 1, 2 or 4";
        return false;
    }
    if (!(distance > 0.0f))
    {
        cause = "a shadow distance is above 0";
        return false;
    }
    shadows.shadows = kind == "hard" ? 1 : 2;
    shadows.cascades = cascades;
    shadows.distance = distance;
    shadows.resolution = resolution;
    return true;
}

void ApplyQualityShadows(const QualityShadows& shadows, QualitySettings& quality)
{
    if (quality.m_QualitySettings.empty())
        quality.CheckConsistency();
    for (QualitySetting& level : quality.m_QualitySettings)
    {
        level.shadows = shadows.shadows;
        level.shadowCascades = shadows.cascades;
        level.shadowDistance = shadows.distance;
        // A negative resolution means the line gave none, so the level's own stays.
        if (shadows.resolution >= 0)
            level.shadowResolution = shadows.resolution;
    }
}
