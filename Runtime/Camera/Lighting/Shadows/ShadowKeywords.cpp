/*
 * Sets a pass context's shadow keywords for one light and clears them again before the next.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"

#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
enum : int32_t
{
    kShadowsSoft = 2,
    kProjectionStableFit = 1,
};
}

void SetShadowKeywords(ShaderPassContext& context, int32_t lightType, int32_t shadowType, int32_t projectionMode, bool screenSpace, bool softFilterAllowed)
{
    context.keywords.Set(kShaderKeywordShadowsSoft, shadowType == kShadowsSoft && softFilterAllowed);
    // Split spheres need all three conditions; a spot light in stable-fit mode leaves the keyword
    // off.
    context.keywords.Set(kShaderKeywordShadowsSplitSpheres, projectionMode == kProjectionStableFit && shadowType != 0 && lightType == kLightDirectional);
    context.keywords.Set(kShaderKeywordShadowsScreen, screenSpace);
    context.keywords.Set(kShaderKeywordShadowsCube, !screenSpace && lightType == kLightPoint);
    context.keywords.Set(kShaderKeywordShadowsDepth, !screenSpace && lightType != kLightPoint);
}

void ClearShadowKeywords(ShaderPassContext& context)
{
    // Walks the keyword indices from first to last, so the shadow keywords must stay one unbroken
    // run. This also turns off the single-cascade keyword, which SetShadowKeywords does not touch.
    for (int32_t keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSingleCascade; ++keyword)
        context.keywords.Disable(keyword);
    context.keywords.Disable(GetCubeShadowInColourKeyword());
}

int32_t GetCubeShadowInColourKeyword()
{
    static const int32_t s_Keyword = ShaderKeyword::Create("SHADOWS_CUBE_RGBA");
    return s_Keyword;
}
