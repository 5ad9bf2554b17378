#include "Tools/DataBuilder/Lighting/QualityShadowsText.h"

#include <sstream>

#include "Runtime/Graphics/QualitySettings.h"

bool ReadQualityShadows(const std::string& value, QualityShadows& shadows, std::string& cause)
{
    std::istringstream words(value);
    std::string kind, rest;
    int32_t cascades = 0;
    float distance = 0.0f;
    if (!(words >> kind >> cascades >> distance) || (words >> rest) || (kind != "hard" && kind != "soft"))
    {
        cause = "a shadows line takes hard or soft, CASCADES and DISTANCE";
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
    }
}
