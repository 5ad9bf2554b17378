/*
 * Draws the lights of a deferred or pre-pass camera one after another, using stencil, depth and a
 * shape around the light to limit shading to the pixels it may reach. BuildShadowLightList first
 * pairs the visible lights with a cached shadow map or a new shadow job, DrawDeferredLights then
 * draws that list with the main light last, and ReleaseShadowLightList gives the jobs back. For
 * one light, DrawOneLight readies the target, sets the constants, makes the shadow, may mark the
 * volume in the stencil, and shades. LightTarget carries the light buffer and its failure flag
 * from light to light, and the shared pass context carries the keywords.
 */
#include "Runtime/Camera/RenderLoops/DeferredLights.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Handed alike to the shadow map draw and to the screen-space collect, so both make their targets
// with the same flags.
constexpr uint32_t kShadowTargetFlags = 32;
constexpr int32_t kHideAndDontSave = 61;

// Ids of what the light shaders read, looked up once. Two kinds are mixed here: property name ids
// go to materials and property sheets, built-in indices go to the device's SetBuiltin calls, and
// the two must not be swapped.
struct LightNames
{
    int32_t lightAsQuad = GetPropertyNameID("_LightAsQuad");
    int32_t lightPos = GetPropertyNameID("_LightPos");
    int32_t lightDir = GetPropertyNameID("_LightDir");
    int32_t lightColor = GetPropertyNameID("_LightColor");
    int32_t srcBlend = GetPropertyNameID("_SrcBlend");
    int32_t dstBlend = GetPropertyNameID("_DstBlend");
    int32_t lightTexture0 = GetPropertyNameID("_LightTexture0");
    int32_t lightTextureB0 = GetPropertyNameID("_LightTextureB0");
    int32_t shadowMapTexture = GetPropertyNameID("_ShadowMapTexture");
    int32_t worldToLight = GetBuiltinMatrixIndex("vorel_WorldToLight");
    int32_t worldToShadow = GetBuiltinMatrixIndex("vorel_WorldToShadow0");
    int32_t lightmapFade = GetBuiltinVectorIndex("vorel_LightmapFade");
    int32_t shadowData = GetBuiltinVectorIndex("_LightShadowData");
    int32_t lightPositionRange = GetBuiltinVectorIndex("_LightPositionRange");
    int32_t lightProjectionParams = GetBuiltinVectorIndex("_LightProjectionParams");
    // Index of the first of four vectors; SetupLightShadow writes this index plus 0 to 3, so the
    // four have to stay consecutive.
    int32_t shadowOffsets = GetBuiltinVectorIndex("_ShadowOffsets0");
    ShaderTexturePropertyName normals;
    ShaderTexturePropertyName lastNormals;

    LightNames()
    {
        normals.Init("_CameraNormalsTexture");
        lastNormals.Init("_LastCameraNormalsTexture");
    }
};

// The table is built on the first call, not at program load, so the name lookups run when a light
// is first drawn.
const LightNames& Names()
{
    static const LightNames s_Names;
    return s_Names;
}

// The two types that have a volume mesh. A light of another type is drawn as a quad by
// ChooseLightVolume.
bool IsLocalLight(int32_t type)
{
    return type == kLightSpot || type == kLightPoint;
}

// The light's shadow texture for this draw and whether the light keeps it afterwards.
struct LightShadow
{
    // The light's own map or, for a directional light collected in this draw, the screen-space
    // mask. Null means the light is drawn without shadows.
    RenderTexture* texture = nullptr;
    // True when the texture goes back to the temporary buffers after the draw; false when it came
    // from the shadow cache or was put into it.
    bool release = false;
};

// Renders or takes the light's shadow map and sets what the light shader samples it with.
LightShadow SetupLightShadow(RenderLoopContext& context, ShadowedLight& entry, int32_t qualityShadows, int32_t projection, bool softAllowed,
    bool receiversFromForward, Material& material, ShaderPassContext& passContext)
{
    // The caller must pass an entry with a cached map or a job: with no cached map the job is
    // dereferenced unchecked. DrawOneLight tests for this before the call.
    LightShadow shadow;
    const CulledLightRecord& light = *entry.light;
    const SharedLightData& data = *light.light;
    GfxDevice& device = GetGfxDevice();
    const LightNames& names = Names();
    const int32_t shadowType = EffectiveShadowType(data.shadows.type, qualityShadows);
    // Soft filtering is refused here as the forward loop refuses it.
    SetShadowKeywords(passContext, light.type, shadowType, projection, false, softAllowed);
    device.SetViewMatrix(context.m_WorldToCamera);

    ShadowMapResult result;
    if (entry.cached != nullptr)
        result = *entry.cached;
    else
    {
        // The map is rendered here, just before the light is shaded, so one light's temporary map
        // can be given back before the next light needs its own.
        RenderTexture* map = DrawShadowMap(*entry.job, passContext, kShadowTargetFlags);
        result = MakeShadowMapResult(*entry.job, map);
    }
    // Set outside the branch above, so that a point light with a cached map gets its constants as
    // well.
    if (light.type == kLightPoint)
    {
        device.SetBuiltinVector(names.lightPositionRange, Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / data.range));
        device.SetBuiltinVector(names.lightProjectionParams, GetPointShadowProjectionParams(data.range, data.shadows.nearPlane, data.shadows.bias));
    }
    shadow.texture = result.shadowMap;
    if (shadow.texture != nullptr)
    {
        // The share of light left in full shadow: a strength of 0.8 gives 0.2. DrawOneLight writes
        // this vector again later with the fade values added.
        device.SetBuiltinVector(names.shadowData, Vector4f(1.0f - data.shadows.strength, 0, 0, 0));
        device.SetBuiltinMatrix(names.worldToShadow, result.worldToShadow[0]);
        if (light.type == kLightDirectional && entry.cached == nullptr && context.m_Camera != nullptr)
        {
            SetCascadeShaderConstants(device, result, passContext);
            // The mask takes the map's place; the collect gives the map back.
            shadow.texture = CollectScreenSpaceShadows(*context.m_Camera, *light.light, result.shadowMap, shadowType, projection, passContext, kShadowTargetFlags);
            // The keywords were first set for sampling the map itself. The texture is now a
            // screen-space mask, so they are set again with the screen-space flag on.
            SetShadowKeywords(passContext, light.type, shadowType, projection, true, softAllowed);
            shadow.release = true;
        }
        else if (entry.cached == nullptr)
        {
            // A map that forward-rendered receivers will need too is handed to the cache and must
            // not be released here. Without such receivers or without a cache, it is released
            // after this light.
            if (receiversFromForward && context.m_ShadowMapCache != nullptr)
                context.m_ShadowMapCache->Insert(data.ownerID, result);
            else
                shadow.release = true;
        }
    }
    // Reached when no map was made or the collect returned nothing. The shadow keywords set above
    // must go, or the shader would sample a texture that was not bound.
    if (shadow.texture == nullptr)
    {
        ClearShadowKeywords(passContext);
        return shadow;
    }
    material.SetTextureProperty(names.shadowMapTexture, shadow.texture);
    // Half a texel in texture coordinates, so the four offsets below are the corners of one texel:
    // a width of 1024 gives about 0.00049. The size is that of the bound texture, which may be the
    // mask, and the lower bound of 1 avoids a division by zero.
    const float u = 0.5f / std::max(1, shadow.texture->GetDataWidth());
    const float v = 0.5f / std::max(1, shadow.texture->GetDataHeight());
    const Vector4f offsets[4] = { Vector4f(-u, -v, 0, 0), Vector4f(u, -v, 0, 0), Vector4f(-u, v, 0, 0), Vector4f(u, v, 0, 0) };
    for (int32_t i = 0; i < 4; ++i)
        device.SetBuiltinVector(names.shadowOffsets + i, offsets[i]);
    return shadow;
}

void ReleaseLightShadow(const LightShadow& shadow)
{
    // A null texture with the release flag set is possible, when the screen-space collect returned
    // nothing.
    if (!shadow.release || shadow.texture == nullptr)
        return;
    GetRenderBufferManager().ReleaseTempBuffer(shadow.texture);
}

// The light's "vorel_WorldToLight": cookie space for directional and spot lights.
Matrix4x4f LightCookieMatrix(const SharedLightData& data)
{
    Matrix4x4f matrix = data.worldToLight;
    // Light space is scaled by the cookie size and moved so that its centre falls on 0.5. With a
    // cookie size of 10, x = -5 maps to 0 and x = 5 maps to 1; z is flattened to 0, as the cookie
    // does not change along the light.
    if (data.type == kLightDirectional)
    {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(1.0f / data.cookieSize, 1.0f / data.cookieSize, 0.0f));
        scale.Get(0, 3) = 0.5f;
        scale.Get(1, 3) = 0.5f;
        Matrix4x4f result;
        MultiplyMatrices4x4(scale, matrix, &result);
        return result;
    }
    // The offset of 0.5 is multiplied by the projection's w, so it holds after the shader's
    // divide: a projected x of 1 gives 0 and -1 gives 1. Both axes are reversed by the negative
    // scale; changing its sign would turn the cookie half round.
    if (data.type == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveFromCotangent(data.spotCotangent, 0.0f, data.range);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        scale.Get(0, 3) = 0.5f;
        scale.Get(1, 3) = 0.5f;
        Matrix4x4f cookie, result;
        MultiplyMatrices4x4(scale, projection, &cookie);
        MultiplyMatrices4x4(cookie, matrix, &result);
        return result;
    }
    return matrix;
}

Texture* LightCookie(const SharedLightData& data)
{
    Texture* cookie = data.cookie;
    // A spot light without its own cookie takes the one of the render settings. For other types
    // the result may be null, and the caller sets that too, so that a cookie of the light before
    // does not stay on the material.
    if (cookie == nullptr && data.type == kLightSpot)
    {
        if (const RenderSettings* settings = GetRenderSettings())
            cookie = settings->GetSpotCookie();
    }
    return cookie;
}

void DrawLightShape(const Camera& camera, const CulledLightRecord& light, bool asQuad, int32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    const SharedLightData& data = *light.light;
    const Mesh* mesh = nullptr;
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (!asQuad && light.type == kLightSpot)
    {
        mesh = GetDeferredLightMesh(DeferredLightMeshKind::Pyramid);
        // The pyramid mesh has half-side 1 at z = 1, so it is scaled to the cone's width at full
        // range: range 10 and cotangent 2 give a base of half-side 5 at distance 10.
        const float side = data.range / data.spotCotangent;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, data.range));
        MultiplyMatrices4x4(data.localToWorld, scale, &matrix);
    }
    else if (!asQuad && light.type == kLightPoint)
    {
        // The mesh holds the unit sphere, so scaling by the range holds the lit sphere; rotation
        // is left out because a sphere does not need it. The choice must match the one
        // DrawOneLight tests for a missing mesh, since the states set there differ for a quad.
        mesh = GetDeferredLightMesh(ChoosePointLightMesh(light.screenRects[0][3]));
        matrix.SetScale(Vector3f(data.range, data.range, data.range));
        matrix.Get(0, 3) = light.position.x;
        matrix.Get(1, 3) = light.position.y;
        matrix.Get(2, 3) = light.position.z;
    }
    if (mesh != nullptr)
    {
        DrawUtil::DrawMeshWithMatrix(static_cast<uint32_t>(channels), *mesh, -1, matrix, 0);
        return;
    }
    // A quad over the light's screen rectangle: every directional light, and a volume without its mesh.
    DeviceMatricesState matrices(device);
    SetOrthoProjectionUnitSquare(device, -1.0f, camera.GetFar());
    // The quad lies slightly beyond the near plane, by a thousandth of its distance, so that it is
    // not clipped away.
    DrawFullScreenQuad(camera, light.screenRects[0], camera.GetNear() * 1.001f);
}

Material* GetStencilWriteMaterial()
{
    // Kept for later calls once it is made. While neither the shader nor the error shader can be
    // had, null is returned and the next call tries again.
    static Material* s_Material = nullptr;
    if (s_Material != nullptr)
        return s_Material;
    Shader* shader = ScriptMapper::FindShader("Hidden/Internal-StencilWrite");
    if (shader == nullptr)
        shader = GetErrorShader();
    if (shader != nullptr)
        s_Material = Material::CreateMaterial(shader, kHideAndDontSave);
    return s_Material;
}

// The light buffer of the pre-pass path, made and cleared on the first light.
RenderTexture* EnsureLightBuffer(RenderLoopContext& context, LightTarget& target)
{
    if (target.lightBuffer != nullptr)
        return target.lightBuffer;
    const int32_t format = target.hdr ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 0;
    RenderTexture* buffer = CreateDeferredTexture(kBuiltinLightBuffer, -1, -1, 0, format, RenderBufferManager::kReadWriteLinear, 0, "Light Buffer");
    // The target is left unchanged on failure; the caller turns the null into lightBufferFailed,
    // which stops the remaining lights.
    if (buffer == nullptr)
        return nullptr;
    RenderSurfaceBase* color = buffer->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, target.depth, buffer, 0, 0, GetGfxDevice().GetSinglePassStereoMode() >= 2 ? -1 : 0, 0);
    // The starting value has to agree with the pass chosen in DrawOneLight: HDR starts from 0 and
    // uses pass 1, otherwise the buffer starts from 1 and uses pass 0. Colour alone is cleared,
    // because the lights still test against the scene's depth and stencil.
    const float clear = target.hdr ? 0.0f : 1.0f;
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(clear, clear, clear, clear), 1.0f, 0);
    (void)context;
    target.lightBuffer = buffer;
    target.color = color;
    return buffer;
}

void BindLightTarget(const LightTarget& target)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = target.color;
    // Skips a needless target switch. The count is compared as well, since the same colour surface
    // could be bound as the first of several targets.
    if (device.GetActiveRenderColorSurface(0) == color && device.GetActiveRenderDepthSurface() == target.depth && device.GetActiveRenderTargetCount() == 1)
        return;
    RenderTexture::SetActiveMRT(1, &color, target.depth, nullptr, 0, 0, 0, 0);
}

void DrawOneLight(RenderLoopContext& context, ShadowedLight& entry, LightTarget& target, const Vector4f& fade, const LayerStencilMap& layers, bool receiversFromForward,
    int32_t qualityShadows, int32_t projection, bool softAllowed, ShaderPassContext& passContext)
{
    const CulledLightRecord& light = *entry.light;
    if (light.light == nullptr || context.m_Camera == nullptr)
        return;
    const SharedLightData& data = *light.light;
    const Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    const LightNames& names = Names();
    Material& material = *target.lightingMaterial;
    // Done before any other state is set, since making the buffer binds and clears it. On failure
    // nothing of this light has been changed that would need undoing.
    if (target.prePass && EnsureLightBuffer(context, target) == nullptr)
    {
        target.lightBufferFailed = true;
        return;
    }

    SetLightTypeKeywords(data, passContext.keywords);
    device.SetBuiltinMatrix(names.worldToLight, LightCookieMatrix(data));
    material.SetTextureProperty(names.lightTexture0, LightCookie(data));
    LightVolumeChoice volume = ChooseLightVolume(light);
    // A volume whose mesh is missing draws as a quad over the light's rectangle.
    if (!volume.asQuad && GetDeferredLightMesh(light.type == kLightSpot ? DeferredLightMeshKind::Pyramid : ChoosePointLightMesh(light.screenRects[0][3])) == nullptr)
        volume = LightVolumeChoice { true, false, false };
    ShaderPropertySheet& sheet = passContext.properties;
    sheet.SetFloat(names.lightAsQuad, volume.asQuad ? 1.0f : 0.0f, 0);
    // Keeps the inverse square finite for a range of 0: it becomes 1e8 at most, while a range of
    // 10 gives 0.01.
    const float range = std::max(data.range, 1e-4f);
    sheet.SetVector(names.lightPos, Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / (range * range)), 0);
    // The light's z axis in world space, the same axis along which the spot pyramid opens.
    const Vector3f direction = GetMatrixColumn(data.localToWorld, 2);
    sheet.SetVector(names.lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f), 0);
    // The colour the forward path's shaders get, in the colour space the shaders work in.
    sheet.SetVector(names.lightColor, data.shaderConstants.color, 0);
    material.SetTextureProperty(names.lightTextureB0, GetAttenuationTexture());

    LightShadow shadow;
    if (qualityShadows != 0 && (entry.job != nullptr || entry.cached != nullptr))
    {
        {
            DeviceMatricesState matrices(device);
            shadow = SetupLightShadow(context, entry, qualityShadows, projection, softAllowed, receiversFromForward, material, passContext);
        }
        // Drawing a shadow map goes through the same device, so the state the light relies on is
        // set again here: frustum planes, winding, target and a viewport over the whole target.
        SetupDeviceFrustumPlanes(device);
        device.SetUserWindingFlip(false);
        // Shadow rendering bound its own targets.
        device.InvalidateState();
        RenderTexture::SetActiveMRT(1, &target.color, target.depth, nullptr, 0, 0, 0, 0);
        device.SetViewport(RectInt(0, 0, device.GetActiveRenderTargetWidth(), device.GetActiveRenderTargetHeight()));
    }
    else
        ClearShadowKeywords(passContext);
    // Binds the target for a light without shadows. After a shadow it finds the target bound
    // already and does nothing.
    BindLightTarget(target);

    const uint32_t layerBits = layers.ExcludedBits(light.cullingMask);
    DeviceMatricesState matrices(device);
    if (volume.asQuad)
        SetOrthoProjectionUnitSquare(device, -1.0f, camera.GetFar());
    // The pass context is shared with the lights that follow, so the keyword's state is remembered
    // here and put back at the end of this light.
    const bool cubemapStereo = passContext.keywords.IsEnabled(kShaderKeywordStereoCubemapRenderOn);
    if (!target.prePass)
        passContext.keywords.Disable(kShaderKeywordStereoCubemapRenderOn);
    const uint32_t base = light.bakeKind == 1 ? kStencilDrawn | kStencilUnlightmapped : kStencilDrawn;
    if (volume.twoPass)
    {
        // First of two passes: the volume is drawn into the stencil with colour writes off. They
        // have to be turned on again before the shading pass below, or the light would leave no
        // colour.
        const int32_t channels = MarkLightVolume(passContext, layerBits, base);
        DrawLightShape(camera, light, false, channels);
        RestoreColorWrites();
    }

    // The fade's z and w go to one of two places. With a fade of (a, b, c, d), a light of bakeKind
    // 0 gets (a, b, 0, 0) here and c, d in the shadow data; another light gets all four here and
    // zeros there.
    if (light.bakeKind != 0)
        device.SetBuiltinVector(names.lightmapFade, fade);
    else
        device.SetBuiltinVector(names.lightmapFade, Vector4f(fade.x, fade.y, 0, 0));
    const float strength = 1.0f - data.shadows.strength;
    // Must come after SetupLightShadow, which writes the same vector with x alone. It is also set
    // for lights without a shadow, as the fade is carried in it.
    device.SetBuiltinVector(names.shadowData, light.bakeKind != 0 ? Vector4f(strength, fade.y, 0, 0) : Vector4f(strength, fade.y, fade.z, fade.w));

    int32_t pass = 0;
    if (target.prePass)
        pass = target.hdr ? 1 : 0;
    else
    {
        // The blend factors are material values, so they have to be set before SetPass applies the
        // pass.
        material.SetFloat(names.srcBlend, target.hdr ? 1.0f : 2.0f);
        material.SetFloat(names.dstBlend, target.hdr ? 1.0f : 0.0f);
    }
    const int32_t channels = material.SetPass(pass, passContext);

    // Stencil, raster and depth states are set after SetPass so that they replace whatever the
    // pass itself set.
    const LightStencil stencil = MakeLightStencil(light.bakeKind, layerBits, volume.twoPass);
    device.SetStencilState(device.CreateStencilState(stencil.desc), stencil.ref);
    RasterStateDesc raster;
    DepthStateDesc depth;
    // The volume must not write depth, because later lights test against the scene's depth.
    depth.depthWrite = 0;
    depth.depthFunc = kCompareLessEqual;
    // The volume cuts the near plane, so its nearer side may be clipped. The depth test is
    // reversed along with the culling: a pixel is shaded where the volume's face lies behind the
    // scene's surface.
    if (volume.frontFaces)
    {
        raster.cullMode = 1;
        depth.depthFunc = kCompareGreater;
    }
    // The quad sits near the camera and says nothing about the light's depth, so the depth test is
    // off and the stencil alone rejects pixels.
    if (volume.asQuad)
    {
        raster.cullMode = 0;
        depth.depthFunc = kCompareAlways;
    }
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetDepthState(device.CreateDepthState(depth));
    // A negative result from SetPass skips the draw only; the keyword and the shadow texture below
    // are still put back.
    if (channels >= 0)
        DrawLightShape(camera, light, volume.asQuad, channels);
    passContext.keywords.Set(kShaderKeywordStereoCubemapRenderOn, cubemapStereo);
    ReleaseLightShadow(shadow);
}
}

// Both faces get the same operations, which MarkLightVolume depends on: it draws front and back
// faces in one go. Mind the order of the arguments: pass, fail, then depth fail.
StencilStateDesc MakeStencilDesc(bool enabled, uint8_t readMask, uint8_t writeMask, uint8_t compare, uint8_t passOp, uint8_t failOp, uint8_t depthFailOp)
{
    StencilStateDesc desc;
    desc.stencilEnable = enabled ? 1 : 0;
    desc.readMask = readMask;
    desc.writeMask = writeMask;
    desc.front = StencilFaceDesc { compare, passOp, failOp, depthFailOp };
    desc.back = desc.front;
    return desc;
}

ShadowLightList::ShadowLightList()
    : lights(kMemTempAlloc)
{
}

// Entries point into the lights' records and the cache's results, so both must outlive the list.
// The list must be given to ReleaseShadowLightList before it is built again, since clearing it
// here does not release the jobs.
void BuildShadowLightList(ShadowLightList& list, const CulledLights& lights, CullResults& results, ShadowMapCache* cache, const MinMaxAABB& receiverBounds)
{
    list.lights.clear();
    list.main = ShadowedLight();
    const QualitySetting& quality = GetCurrentQualityLevel();
    // Records past this count are not drawn: 2 directional, 3 visible spot and 4 visible point
    // lights give the first 9. The bound by the record count guards against counts larger than the
    // array.
    const size_t drawn = std::min(lights.records.size(), static_cast<size_t>(lights.directionalCount + lights.visibleSpotCount + lights.visiblePointCount));
    auto make = [&](const CulledLightRecord& record) {
        ShadowedLight entry;
        entry.light = &record;
        if (record.light == nullptr)
            return entry;
        // A cached map wins, and no job is started then. Otherwise a job needs a shadowed light
        // index, shadows on in the quality level and a shadow type on the light; an entry with
        // neither is drawn unshadowed.
        entry.cached = cache != nullptr ? cache->Find(record.light->ownerID) : nullptr;
        if (entry.cached == nullptr && record.shadowedLightIndex != -1 && quality.shadows != 0 && record.light->shadows.type != 0)
            entry.job = BeginShadowMapSetup(results, record, receiverBounds);
        return entry;
    };
    // The main light, when there is one, is record 0. It is kept out of the list and stored apart,
    // so that it is not drawn twice.
    const size_t first = lights.hasMainLight ? 1 : 0;
    for (size_t index = first; index < drawn; ++index)
    {
        if (lights.records[index].visible)
            list.lights.push_back(make(lights.records[index]));
    }
    if (lights.hasMainLight && !lights.records.empty())
        list.main = make(lights.records[0]);
}

// Releases the jobs but not the cached results, which the list does not own. The list is emptied
// afterwards, so a second call finds nothing to release.
void ReleaseShadowLightList(ShadowLightList& list)
{
    for (ShadowedLight& entry : list.lights)
    {
        if (entry.job != nullptr)
            entry.job->Release();
    }
    if (list.main.job != nullptr)
        list.main.job->Release();
    list.lights.clear();
    list.main = ShadowedLight();
}

// For spot and point lights: crossing both planes gives a quad; crossing neither gives two passes
// if bakeKind is 0; crossing the near plane alone gives the reversed depth test. The remaining
// cases, far plane alone or neither with another bakeKind, draw the volume once with the usual
// test. Two passes need both planes clear, as a clipped face would upset the count of hidden
// faces.
LightVolumeChoice ChooseLightVolume(const CulledLightRecord& light)
{
    LightVolumeChoice choice;
    const bool local = IsLocalLight(light.type);
    choice.asQuad = (light.crossesNearPlane && light.crossesFarPlane) || light.type == kLightDirectional || !local;
    choice.twoPass = !light.crossesNearPlane && !light.crossesFarPlane && light.bakeKind == 0 && local;
    choice.frontFaces = light.crossesNearPlane && !light.crossesFarPlane && local;
    return choice;
}

// A pixel passes when it has the base bits and none of the excluded layers' bits, because those
// are in the read mask but not in the reference.
LightStencil MakeLightStencil(int32_t bakeKind, uint32_t layerBits, bool twoPass)
{
    const uint32_t base = bakeKind == 1 ? kStencilDrawn | kStencilUnlightmapped : kStencilDrawn;
    LightStencil stencil;
    stencil.desc = MakeStencilDesc(true, static_cast<uint8_t>(layerBits | base), 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep);
    stencil.ref = static_cast<int32_t>(base);
    // The volume bit set by MarkLightVolume is now required too. It is zeroed whether the pixel
    // passes or fails, so the marks are gone where this draw covers them and the next light can
    // start from a clear bit.
    if (twoPass)
    {
        stencil.desc = MakeStencilDesc(true, static_cast<uint8_t>(layerBits | base | kStencilLightVolume), kStencilLightVolume, kCompareEqual, kStencilZero,
            kStencilZero, kStencilZero);
        stencil.ref = static_cast<int32_t>(base | kStencilLightVolume);
    }
    return stencil;
}

// At quality 1 a light with shadows is held to type 1: type 2 becomes 1, and 0 stays 0. Quality 0
// is not handled here, so the caller has to leave shadows out itself.
int32_t EffectiveShadowType(int32_t lightShadowType, int32_t qualityShadows)
{
    return lightShadowType != 0 && qualityShadows == 1 ? 1 : lightShadowType;
}

// A larger light gets the closer-fitting mesh, 320 triangles instead of 20, to shade fewer pixels
// outside its range. A height of exactly 0.25 still takes the icosahedron.
DeferredLightMeshKind ChoosePointLightMesh(float screenHeight)
{
    return screenHeight > 0.25f ? DeferredLightMeshKind::Icosphere : DeferredLightMeshKind::Icosahedron;
}

// Sets the states for marking but draws nothing: the caller draws the volume with the returned
// channels and then calls RestoreColorWrites.
int32_t MarkLightVolume(ShaderPassContext& passContext, uint32_t layerBits, uint32_t base)
{
    GfxDevice& device = GetGfxDevice();
    Material* material = GetStencilWriteMaterial();
    const int32_t channels = material != nullptr ? material->SetPass(0, passContext) : -1;
    BlendStateDesc blend;
    blend.targets[0].writeMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    RasterStateDesc raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    DepthStateDesc depth;
    depth.depthWrite = 0;
    depth.depthFunc = kCompareLessEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    // Each hidden face flips the volume bit. A surface inside the volume hides the back face
    // alone, one flip, and ends up marked; a surface in front hides both faces, two flips, and one
    // behind hides none, so neither is marked. This needs the bit clear at the start. With
    // excluded layers, pixels holding exactly the reference value are skipped already here; the
    // shading pass rejects the other excluded ones.
    const StencilStateDesc stencil = MakeStencilDesc(true, 0xFF, kStencilLightVolume, layerBits != 0 ? kCompareNotEqual : kCompareAlways, kStencilKeep,
        kStencilKeep, kStencilInvert);
    device.SetStencilState(device.CreateStencilState(stencil), static_cast<int32_t>(layerBits | base));
    return channels;
}

void RestoreColorWrites()
{
    GfxDevice& device = GetGfxDevice();
    BlendStateDesc blend;
    device.SetBlendState(device.CreateBlendState(blend));
}

void DrawDeferredLights(RenderLoopContext& context, ShadowLightList& list, LightTarget& target, const Vector4f& fade, const LayerStencilMap& layers,
    bool receiversFromForward, ShaderPassContext& passContext)
{
    if (target.lightingMaterial == nullptr)
        return;
    const QualitySetting& quality = GetCurrentQualityLevel();
    const BuildSettings* build = GetBuildSettings();
    // Missing build settings count as having both hard and soft shadows, so the quality level
    // alone decides then.
    const bool softAllowed = IsShadowSoftFilterAllowed(build == nullptr || build->hasShadows, build == nullptr || build->hasSoftShadows, quality.shadows, quality.shadowDistance);
    GfxDevice& device = GetGfxDevice();
    if (!target.prePass && target.normals != nullptr)
    {
        passContext.properties.SetTexture(Names().normals, target.normals);
        passContext.properties.SetTexture(Names().lastNormals, target.normals);
    }
    // Remembered and put back after the lights: volumes drawn as wireframe would light only the
    // pixels along their edges.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetUserWindingFlip(false);
    {
        DeviceMatricesState matrices(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (context.m_Camera != nullptr)
            context.m_Camera->FireCameraEvent(kCameraEventBeforeLighting, passContext, context.m_CommandBufferQueue);
        for (ShadowedLight& entry : list.lights)
        {
            // The flag can be set by any light before this one. Once the light buffer could not be
            // made, the remaining lights, the main one included, are skipped instead of trying
            // again.
            if (!target.lightBufferFailed)
                DrawOneLight(context, entry, target, fade, layers, receiversFromForward, quality.shadows, quality.shadowProjection, softAllowed, passContext);
        }
        if (list.main.light != nullptr && !target.lightBufferFailed)
            DrawOneLight(context, list.main, target, fade, layers, receiversFromForward, quality.shadows, quality.shadowProjection, softAllowed, passContext);
    }
    ClearShadowKeywords(passContext);
    // Turns the stencil test off again, so that the last light's test does not cut into what the
    // after-lighting event or later passes draw.
    device.SetStencilState(device.CreateStencilState(MakeStencilDesc(false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep)), 0);
    device.SetWireframe(wireframe);
    // The pre-pass final pass always reads a light buffer once the lighting material exists.
    if (target.prePass && target.lightBuffer == nullptr && !target.lightBufferFailed)
        target.lightBuffer = MakeFakeLightBuffer(target.hdr);
    if (context.m_Camera != nullptr)
        context.m_Camera->FireCameraEvent(kCameraEventAfterLighting, passContext, context.m_CommandBufferQueue);
}
