#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
struct CascadeConstantSlots
{
    int32_t worldToShadow[3];
    int32_t splitsNear;
    int32_t splitsFar;
    int32_t splitSpheres[4];
    int32_t splitSquaredRadii;
    int32_t cascadeScales;
};

const CascadeConstantSlots& GetCascadeConstantSlots()
{
    static const CascadeConstantSlots slots {
        {GetBuiltinMatrixIndex("vorel_WorldToShadow1"), GetBuiltinMatrixIndex("vorel_WorldToShadow2"), GetBuiltinMatrixIndex("vorel_WorldToShadow3")},
        GetBuiltinVectorIndex("_LightSplitsNear"),
        GetBuiltinVectorIndex("_LightSplitsFar"),
        {GetBuiltinVectorIndex("vorel_ShadowSplitSpheres0"), GetBuiltinVectorIndex("vorel_ShadowSplitSpheres1"), GetBuiltinVectorIndex("vorel_ShadowSplitSpheres2"), GetBuiltinVectorIndex("vorel_ShadowSplitSpheres3")},
        GetBuiltinVectorIndex("vorel_ShadowSplitSqRadii"),
        GetBuiltinVectorIndex("vorel_ShadowCascadeScales"),
    };
    return slots;
}

// The world size of one shadow-map unit along x, never zero.
float ShadowScale(const Matrix4x4f& worldToShadow)
{
    return Magnitude(Vector3f(worldToShadow.Get(0, 0), worldToShadow.Get(1, 0), worldToShadow.Get(2, 0))) + 0.000001f;
}
}

void SetCascadeShaderConstants(GfxDevice& device, const ShadowMapResult& shadowMap, ShaderPassContext& context)
{
    const CascadeConstantSlots& slots = GetCascadeConstantSlots();
    for (int i = 0; i < 3; ++i)
        device.SetBuiltinMatrix(slots.worldToShadow[i], shadowMap.worldToShadow[i + 1]);
    const Vector4f& near = shadowMap.splitDistances;
    device.SetBuiltinVector(slots.splitsNear, near);
    device.SetBuiltinVector(slots.splitsFar, Vector4f(near.y, near.z, near.w, shadowMap.lastSplitDistance));
    const Vector4f* spheres = shadowMap.splitSpheres;
    for (int i = 0; i < 4; ++i)
        device.SetBuiltinVector(slots.splitSpheres[i], spheres[i]);
    device.SetBuiltinVector(slots.splitSquaredRadii, Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w));
    // Past the cascade count the matrices map nowhere and the ratios grow large; shaders never
    // select those cascades.
    const float scale0 = ShadowScale(shadowMap.worldToShadow[0]);
    device.SetBuiltinVector(slots.cascadeScales, Vector4f(1.0f, scale0 / ShadowScale(shadowMap.worldToShadow[1]), scale0 / ShadowScale(shadowMap.worldToShadow[2]), scale0 / ShadowScale(shadowMap.worldToShadow[3])));
    context.keywords.Set(kShaderKeywordShadowsSingleCascade, shadowMap.cascadeCount < 2);
}

bool IsShadowSoftFilterAllowed(bool buildHasShadows, bool buildHasSoftShadows, int32_t qualityShadows, float qualityShadowDistance)
{
    if (!buildHasShadows || !buildHasSoftShadows)
        return false;
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return false;
    return qualityShadows > 1 && qualityShadowDistance > 0.0f;
}

bool DeviceFiltersSoftShadows()
{
    return (GetGraphicsCaps().shaderCapabilities & (1u << 7)) != 0;
}
