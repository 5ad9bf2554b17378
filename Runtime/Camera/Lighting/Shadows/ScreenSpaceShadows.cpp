#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Lighting/LightEvents.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Utilities/LogOnce.h"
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

enum : int32_t
{
    kMaskFormat = 0,              // four 8-bit channels
    kSoftShadows = 2,
    kStableFit = 1,
    kQuadChannels = 1 | (1 << 4) | (1 << 5),   // position and two texture coordinates
};

// Built once per process; a destroyed material reads back as null.
PPtr<Material>& CollectMaterialSlot()
{
    static PPtr<Material> s_Material;
    return s_Material;
}

Material* GetCollectMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    if (!setting.IsEnabled())
        return nullptr;
    Material* material = CollectMaterialSlot();
    const bool current = GetBuiltinShaderMaterial(setting, material, 1);
    CollectMaterialSlot() = PPtr<Material>(material);
    return current ? material : nullptr;
}

bool IsInverseProjection(const Camera& camera)
{
    if (camera.GetProjectionMatrixMode() != Camera::kProjectionExplicit)
        return false;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    return !(projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f);
}

bool CollectsSoftShadows(int32_t shadowType)
{
    const BuildSettings* build = GetBuildSettings();
    const QualitySetting& quality = GetCurrentQualityLevel();
    const bool allowed = IsShadowSoftFilterAllowed(build == nullptr || build->hasShadows, build == nullptr || build->hasSoftShadows, quality.shadows, quality.shadowDistance);
    return allowed && shadowType == kSoftShadows && DeviceFiltersSoftShadows();
}

int32_t FindPassWithFilter(const Tintrix::SubShader& subShader, const char* filter)
{
    static const ShaderTagID s_FilterTag = ShaderTagID::Intern("ShadowmapFilter");
    const ShaderTagID value = ShaderTagID::Intern(filter);
    for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
    {
        if (subShader.GetPass(pass)->m_Tags.Find(s_FilterTag) == value)
            return pass;
    }
    return -1;
}

void RunMaskEvent(SharedLightData& light, LightEvent event, ShaderPassContext& context)
{
    RenderNodeQueue noNodes(kMemTempAlloc);
    ExecuteLightEvent(light, event, -1, context, &noNodes);
}

// The camera's far-plane corners in view space with z in front of the camera, in quad order.
void GetFarPlaneCorners(const Camera& camera, Vector3f corners[4])
{
    const Vector2f viewport[4] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 1.0f)};
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(viewport[i].x, viewport[i].y, camera.GetFar()));
        Vector3f view;
        TransformPointsStrided(worldToCamera, &world, sizeof(Vector3f), &view, sizeof(Vector3f), 1);
        corners[i] = Vector3f(view.x, view.y, -view.z);
    }
}

void DrawCollectQuad(GfxDevice& device, const Vector3f corners[4])
{
    const float xs[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float ys[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.ImmediateBegin(kPrimitiveQuads, kQuadChannels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateTexCoord(0, xs[i], ys[i], 0.0f);
        device.ImmediateTexCoord(1, corners[i].x, corners[i].y, corners[i].z);
        device.ImmediateVertex(xs[i], ys[i], 0.1f);
    }
    device.ImmediateEnd();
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

int32_t ChooseScreenSpaceShadowPass(const Shader& shader, bool soft, bool inverseProjection)
{
    const Tintrix::RuntimeShader* runtime = shader.GetRuntime();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    const Tintrix::SubShader& subShader = runtime->GetActiveSubShader();
    int32_t pass = -1;
    if (soft && inverseProjection)
        pass = FindPassWithFilter(subShader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
    if (soft && pass < 0)
        pass = FindPassWithFilter(subShader, "PCF_SOFT");
    if (!soft && inverseProjection)
        pass = FindPassWithFilter(subShader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    return pass >= 0 ? pass : 0;
}

RenderTexture* CollectScreenSpaceShadows(const Camera& camera, SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t projectionMode,
    ShaderPassContext& context, uint32_t renderTargetFlags)
{
    RenderBufferManager& buffers = GetRenderBufferManager();
    Material* material = IsGfxDevice() ? GetCollectMaterial() : nullptr;
    if (material == nullptr)
    {
        LogOnce("Screenspace cascaded shadow map support is disabled in graphics settings", kLogModeScriptingWarning, 0);
        ReleaseShadowMapTexture(shadowMap);
        return nullptr;
    }
    const bool splitSpheres = shadowType != 0 && projectionMode == kStableFit;
    for (int32_t keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSplitSpheres; ++keyword)
        context.keywords.Disable(keyword);
    context.keywords.Enable(kShaderKeywordShadowsDepth);
    context.keywords.Set(kShaderKeywordShadowsSplitSpheres, splitSpheres);

    GfxDevice& device = GetGfxDevice();
    RenderTexture* mask = buffers.GetTempBuffer(-1, -1, 0, kMaskFormat, RenderBufferManager::kReadWriteLinear, 0, 1);
    if (mask != nullptr)
    {
        mask->SetName("Screenspace ShadowMap");
        RenderTexture::SetActive(mask, 0, -1, 0, renderTargetFlags);
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
        SetOrthoProjectionUnitSquare(device, -1.0f, 100.0f);
        static FastPropertyName s_ShadowMapTexture;
        if (s_ShadowMapTexture.index < 0)
            s_ShadowMapTexture.Init("_ShadowMapTexture");
        material->SetTextureProperty(s_ShadowMapTexture.index, shadowMap);
        RunMaskEvent(light, kLightEventBeforeScreenspaceMask, context);
        const int32_t pass = ChooseScreenSpaceShadowPass(*material->GetShader(), CollectsSoftShadows(shadowType), IsInverseProjection(camera));
        if (material->SetPass(pass, context) >= 0)
        {
            Vector3f corners[4];
            GetFarPlaneCorners(camera, corners);
            DrawCollectQuad(device, corners);
        }
    }
    ReleaseShadowMapTexture(shadowMap);

    context.keywords.Set(kShaderKeywordShadowsSoft, shadowType == kSoftShadows);
    context.keywords.Set(kShaderKeywordShadowsSplitSpheres, splitSpheres);
    context.keywords.Disable(kShaderKeywordShadowsDepth);
    context.keywords.Disable(kShaderKeywordShadowsCube);
    context.keywords.Enable(kShaderKeywordShadowsScreen);
    if (mask != nullptr)
        RunMaskEvent(light, kLightEventAfterScreenspaceMask, context);
    return mask;
}
