/*
 * Builds the deferred reflection buffer, composites it into the lighting, resolves lighting into
 * the camera's target and produces the depth-normals texture. DrawReflectionProbes lays down the
 * default reflection, sorts the probes and hands each to DrawProbe, which picks a covering shape
 * through ChooseProbeVolume and limits it by stencil to pixels of deferred objects.
 * ApplyReflections then consumes the finished buffer. The steps pass data through device vectors,
 * material blend floats and the pass context's properties, so these have to be set before the
 * SetPass that uses them.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
constexpr uint32_t kQuadChannels = 1 | (1 << 4);   // position and one texture coordinate
constexpr int32_t kHideAndDontSave = 61;
constexpr int32_t kTextureDimensionCube = 4;

// Property and builtin indices shared by the passes below. The vector and texture indices address
// the device directly, while the names from GetPropertyNameID go through the material or the pass
// context.
struct ReflectionNames
{
    int32_t lightAsQuad = GetPropertyNameID("_LightAsQuad");
    int32_t srcBlend = GetPropertyNameID("_SrcBlend");
    int32_t dstBlend = GetPropertyNameID("_DstBlend");
    int32_t stencilNonBackground = GetPropertyNameID("_StencilNonBackground");
    int32_t specCube0HDR = GetBuiltinVectorIndex("vorel_SpecCube0_HDR");
    int32_t specCube0BoxMax = GetBuiltinVectorIndex("vorel_SpecCube0_BoxMax");
    int32_t specCube0BoxMin = GetBuiltinVectorIndex("vorel_SpecCube0_BoxMin");
    int32_t specCube0Position = GetBuiltinVectorIndex("vorel_SpecCube0_ProbePosition");
    int32_t specCube1Position = GetBuiltinVectorIndex("vorel_SpecCube1_ProbePosition");
    int32_t sh = GetBuiltinVectorIndex("vorel_SHAr");
    // The index stays -1 unless the lookup writes one.
    int32_t specCube0 = [] {
        int32_t index = -1;
        FindBuiltinTexture("vorel_SpecCube0", &index);
        return index;
    }();
    ShaderTexturePropertyName reflections;
    ShaderTexturePropertyName lightBuffer;
    ShaderTexturePropertyName depthNormals;
    ShaderTexturePropertyName lastDepthNormals;

    ReflectionNames()
    {
        reflections.Init("_CameraReflectionsTexture");
        lightBuffer.Init("_LightBuffer");
        depthNormals.Init("_CameraDepthNormalsTexture");
        lastDepthNormals.Init("_LastCameraDepthNormalsTexture");
    }
};

// The function-local static runs the name lookups on the first call rather than during static
// initialisation, and later calls reuse the result.
const ReflectionNames& Names()
{
    static const ReflectionNames s_Names;
    return s_Names;
}

int32_t StereoSlice()
{
    return GetGfxDevice().GetSinglePassStereoMode() >= 2 ? -1 : 0;
}

void BindColorWithDepth(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTexture::SetActiveMRT(1, &color, depth, nullptr, 0, 0, StereoSlice(), 0);
}

// The far value shapes the projection, while the quad's world points are taken just beyond the
// near plane: near 0.3 gives a distance of 0.3003.
void DrawUnitSquareQuad(const Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState matrices(device);
    SetOrthoProjectionUnitSquare(device, -1.0f, camera.GetFar());
    const float whole[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
    DrawFullScreenQuad(camera, whole, camera.GetNear() * 1.001f);
}

// Depth writes stay off because the volumes and quads drawn here are not scene surfaces; writing
// them would spoil the depth that later probes test against.
void SetDepthAndStencil(GfxDevice& device, uint8_t depthFunc, const StencilStateDesc& stencil, int32_t ref)
{
    DepthStateDesc depth;
    depth.depthWrite = 0;
    depth.depthFunc = depthFunc;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetStencilState(device.CreateStencilState(stencil), ref);
}

// Draws one probe's box, or a quad when the box holds the whole view depth range.
void DrawProbe(const Camera& camera, Material& material, ShaderPassContext& passContext, const AABB& box, const ReflectionProbeData& data)
{
    GfxDevice& device = GetGfxDevice();
    const ReflectionNames& names = Names();
    const float blend = data.blendDistance;
    // The drawn box grows by the blend distance on every side so that the fade zone is covered
    // too. An extent of 2 with a blend of 1 gives a half size of 3 and a scale of 6.
    const Vector3f half = box.m_Extent + Vector3f(blend, blend, blend);
    Matrix4x4f matrix;
    matrix.SetScale(half * 2.0f);
    // Scale and translation are all the matrix holds, so the volume stays axis-aligned like the
    // box itself.
    matrix.Get(0, 3) = box.m_Center.x;
    matrix.Get(1, 3) = box.m_Center.y;
    matrix.Get(2, 3) = box.m_Center.z;

    SetBuiltinTextureProperty(device, names.specCube0, static_cast<int32_t>(data.texture), kTextureDimensionCube);
    device.SetBuiltinVector(names.specCube0HDR, Vector4f(data.hdrDecode[0], data.hdrDecode[1], data.hdrDecode[2], data.hdrDecode[3]));
    // The shader gets the box without the blend distance, unlike the drawn volume, so it can tell
    // the inner box from the fade zone around it.
    const Vector3f max = box.m_Center + box.m_Extent;
    const Vector3f min = box.m_Center - box.m_Extent;
    device.SetBuiltinVector(names.specCube0BoxMax, Vector4f(max.x, max.y, max.z, 1.0f));
    device.SetBuiltinVector(names.specCube0BoxMin, Vector4f(min.x, min.y, min.z, 1.0f));
    const Vector3f position = GetMatrixColumn(data.probeMatrix, 3);
    // The w component is the box-projection switch, 1 or 0.
    device.SetBuiltinVector(names.specCube0Position, Vector4f(position.x, position.y, position.z, data.boxProjection ? 1.0f : 0.0f));
    // Only w matters here: the second probe slot carries the blend distance, held at 0.001 or
    // more.
    device.SetBuiltinVector(names.specCube1Position, Vector4f(0.0f, 0.0f, 0.0f, GetProbeBlendWeight(blend)));

    const ProbeVolumeChoice volume = ChooseProbeVolume(box, blend, GetMatrixColumn(camera.GetCameraToWorldMatrix(), 3), GetCameraViewDirection(camera),
        camera.GetNear(), camera.GetFar());
    const bool asQuad = volume.asQuad;
    // These flags split the three unmarked shapes: nearCross covers the inside view and the quad,
    // and crossesClip without nearCross means that the far plane alone is reached.
    const bool nearCross = volume.frontFaces || asQuad;
    const bool crossesClip = !volume.marked;
    passContext.properties.SetFloat(names.lightAsQuad, asQuad ? 1.0f : 0.0f, 0);

    const Mesh* cube = GetDeferredLightMesh(DeferredLightMeshKind::Cube);
    // Marking uses a pass of its own, so it comes before the probe material's SetPass, and colour
    // writes must be back on before the probe is drawn. Without the cube mesh nothing is marked,
    // since the quad path below does not test or clear the mark.
    if (!crossesClip && cube != nullptr)
    {
        const int32_t channels = MarkLightVolume(passContext, 0, kStencilDrawn);
        DrawUtil::DrawMeshWithMatrix(static_cast<uint32_t>(channels), *cube, -1, matrix, 0);
        RestoreColorWrites();
    }
    // A negative result means the pass could not be set, and the probe's colour draw is skipped.
    const int32_t channels = material.SetPass(0, passContext);
    if (channels < 0)
        return;
    // The quad also stands in for a missing cube mesh. It has no meaningful depth, so the depth
    // test always passes and the stencil alone picks the pixels. The cull override is set back to
    // -1 before returning so that it does not carry over to the next probe.
    if (asQuad || cube == nullptr)
    {
        device.SetCullModeOverride(0);
        SetDepthAndStencil(device, kCompareAlways, MakeStencilDesc(true, kStencilDrawn, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep), kStencilDrawn);
        DrawUnitSquareQuad(camera);
        device.SetCullModeOverride(-1);
        return;
    }
    // With the camera inside the box its front faces may be clipped away, so the back faces are
    // drawn instead. Depth test greater keeps the pixels whose surface lies in front of the back
    // face. A box reaching the far plane alone takes the next branch, which changes the stencil
    // state and leaves the pass's depth and raster states.
    if (nearCross)
    {
        RasterStateDesc raster;
        raster.cullMode = 1;
        device.SetRasterState(device.CreateRasterState(raster));
        SetDepthAndStencil(device, kCompareGreater, MakeStencilDesc(true, kStencilDrawn, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep), kStencilDrawn);
    }
    else if (crossesClip)
        device.SetStencilState(device.CreateStencilState(MakeStencilDesc(true, kStencilDrawn, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep)), kStencilDrawn);
    else
    {
        // Both the drawn bit and the volume mark must be set for a pixel to pass. All three
        // outcomes write zero, but the write mask holds just the mark, so drawing the box also
        // wipes its marks for the next probe and preserves the drawn bit.
        const StencilStateDesc marked = MakeStencilDesc(true, kStencilDrawn | kStencilLightVolume, kStencilLightVolume, kCompareEqual, kStencilZero, kStencilZero, kStencilZero);
        device.SetStencilState(device.CreateStencilState(marked), kStencilDrawn | kStencilLightVolume);
    }
    DrawUtil::DrawMeshWithMatrix(static_cast<uint32_t>(channels), *cube, -1, matrix, 0);
}

// Looks for the shader once. After a failed attempt s_Tried keeps later calls from searching
// again, and they return null.
Material* GetDepthNormalsMaterial()
{
    static Material* s_Material = nullptr;
    static bool s_Tried = false;
    if (s_Material != nullptr || s_Tried)
        return s_Material;
    s_Tried = true;
    if (Shader* shader = ScriptMapper::FindShader("Hidden/Internal-CombineDepthNormals"))
        s_Material = Material::CreateMaterial(shader, kHideAndDontSave);
    return s_Material;
}
}

// Measures the grown box as a sphere along the view axis, so the answer does not depend on how the
// box is turned to the camera. The view direction must have unit length for the distances to
// compare with the planes. A box at depth 20 with extents of 2 has a radius of about 3.46 and
// spans 16.54 to 23.46, clear of planes at 0.3 and 100, so it is marked.
ProbeVolumeChoice ChooseProbeVolume(const AABB& box, float blendDistance, const Vector3f& cameraPosition, const Vector3f& viewDirection, float nearPlane,
    float farPlane)
{
    const Vector3f half = box.m_Extent + Vector3f(blendDistance, blendDistance, blendDistance);
    const float radius = Magnitude(half);
    const float along = Dot(box.m_Center - cameraPosition, viewDirection);
    // The 0.1 percent margins pull both planes inwards: near 0.3 acts as 0.3003 and far 100 as
    // 99.9, so a box that just touches a plane counts as crossing it.
    const bool nearCross = along - radius <= nearPlane * 1.001f;
    const bool farCross = along + radius >= farPlane * 0.999f;
    // Reaching the far plane alone leaves all three flags false.
    ProbeVolumeChoice choice;
    choice.asQuad = nearCross && farCross;
    choice.marked = !nearCross && !farCross;
    choice.frontFaces = nearCross && !farCross;
    return choice;
}

float GetProbeBlendWeight(float blendDistance)
{
    return std::max(blendDistance, 0.001f);
}

// The entries index both probe arrays and must be in range for each. The stable sort keeps the
// incoming order of probes equal in importance and size.
void SortReflectionProbesForBlending(dynamic_array<int32_t>& order, const ReflectionProbeDataSet& probes)
{
    std::stable_sort(order.begin(), order.end(), [&probes](int32_t a, int32_t b) {
        const int32_t importanceA = probes.data[a].importance;
        const int32_t importanceB = probes.data[b].importance;
        if (importanceA != importanceB)
            return importanceA < importanceB;
        // Squared lengths order the same way as lengths, so no square root is needed.
        return SqrMagnitude(probes.bounds[a].m_Extent) > SqrMagnitude(probes.bounds[b].m_Extent);
    });
}

void DrawFullScreenQuad(const Camera& camera, const float rect[4], float distance)
{
    GfxDevice& device = GetGfxDevice();
    // The corners run around the rectangle: (x, y), (x, y+h), (x+w, y+h), (x+w, y). Keep both
    // arrays in step, or the quad folds over itself.
    const float xs[4] = { rect[0], rect[0], rect[0] + rect[2], rect[0] + rect[2] };
    const float ys[4] = { rect[1], rect[1] + rect[3], rect[1] + rect[3], rect[1] };
    device.ImmediateBegin(kPrimitiveQuads, kQuadChannels);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(xs[i], ys[i], distance));
        // The coordinate is given before the vertex that takes it. The distance affects this world
        // point alone, since the vertex itself sits at a fixed depth of 0.1.
        device.ImmediateTexCoord(0, world.x, world.y, world.z);
        device.ImmediateVertex(xs[i], ys[i], 0.1f);
    }
    device.ImmediateEnd();
}

RenderTexture* DrawReflectionProbes(RenderLoopContext& context, Material& material, RenderSurfaceBase* depth, bool hdr, ShaderPassContext& passContext)
{
    if (context.m_Camera == nullptr)
        return nullptr;
    const Camera& camera = *context.m_Camera;
    const int32_t format = hdr ? GetGfxDevice().GetDefaultHDRRenderTextureFormat()
                               : (GetGraphicsCaps().IsFormatSupported(75, 3, 0) ? 8 : 0);
    RenderTexture* buffer = CreateDeferredTexture(kBuiltinReflections, -1, -1, 0, format, 0, 0, "Deferred Reflections");
    if (buffer == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const ReflectionNames& names = Names();
    BindColorWithDepth(buffer->GetColorSurface(), depth);
    // Clears colour alone: the bound depth surface holds the depth and stencil that the draws
    // below test.
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetUserWindingFlip(false);
    context.m_Camera->FireCameraEvent(kCameraEventBeforeReflections, passContext, context.m_CommandBufferQueue);

    ReflectionProbes& probes = GetReflectionProbes();
    bool substituted = false;
    Texture* fallback = probes.GetDefaultTexture(substituted);
    // Starting decode values, passed in for the probe system to fill for the default texture.
    float decode[4] = { 1, 1, 0, 0 };
    probes.GetDefaultHDRDecodeValues(fallback, decode);
    const float infinity = std::numeric_limits<float>::infinity();
    SetBuiltinTextureProperty(device, names.specCube0, fallback != nullptr ? static_cast<int32_t>(fallback->GetTextureID().m_ID) : 0, kTextureDimensionCube);
    device.SetBuiltinVector(names.specCube0HDR, Vector4f(decode[0], decode[1], decode[2], decode[3]));
    // The default reflection has no edges: an infinite box, box projection off through w = 0, and
    // a blend distance of 1.
    device.SetBuiltinVector(names.specCube0BoxMin, Vector4f(-infinity, -infinity, -infinity, 1.0f));
    device.SetBuiltinVector(names.specCube0BoxMax, Vector4f(infinity, infinity, infinity, 1.0f));
    device.SetBuiltinVector(names.specCube0Position, Vector4f(0, 0, 0, 0));
    device.SetBuiltinVector(names.specCube1Position, Vector4f(0, 0, 0, 1));
    passContext.properties.SetFloat(names.lightAsQuad, 1.0f, 0);
    // The blend floats belong to the material and persist, so they are set again for each stage
    // and before its SetPass.
    material.SetFloat(names.srcBlend, 1.0f);
    material.SetFloat(names.dstBlend, 0.0f);
    // Without a scene the harmonics vectors keep whatever the device already holds. The constants
    // occupy consecutive indices starting at vorel_SHAr.
    if (const SharedRendererScene* scene = context.m_Scene)
    {
        Vector4f sh[SphericalHarmonicsL2::kShaderConstantCount];
        scene->lighting.ambientProbe.GetShaderConstants(sh);
        for (int32_t i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
            device.SetBuiltinVector(names.sh + i, sh[i]);
    }
    passContext.keywords.Enable(kShaderKeywordLightprobeSH);
    // When the default texture is reported as substituted, this draw is skipped and the probes
    // blend over the cleared zero colour instead.
    if (!substituted && material.SetPass(0, passContext) >= 0)
    {
        SetDepthAndStencil(device, kCompareAlways, MakeStencilDesc(true, kStencilDrawn, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep), kStencilDrawn);
        DrawUnitSquareQuad(camera);
    }

    const ReflectionProbeDataSet& set = probes.GetData();
    dynamic_array<int32_t> order(kMemTempAlloc);
    // Stopping at the shorter array keeps every index valid for both data and bounds.
    for (size_t i = 0; i < set.data.size() && i < set.bounds.size(); ++i)
        order.push_back(static_cast<int32_t>(i));
    SortReflectionProbesForBlending(order, set);
    material.SetFloat(names.srcBlend, 5.0f);
    material.SetFloat(names.dstBlend, 10.0f);
    for (int32_t index : order)
        DrawProbe(camera, material, passContext, set.bounds[index], set.data[index]);

    // Turns the stencil test off before the event, so the commands fired there do not inherit the
    // last probe's test.
    device.SetStencilState(device.CreateStencilState(MakeStencilDesc(false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep)), 0);
    context.m_Camera->FireCameraEvent(kCameraEventAfterReflections, passContext, context.m_CommandBufferQueue);
    return buffer;
}

void ApplyReflections(RenderLoopContext& context, Material& material, RenderTexture* reflections, RenderSurfaceBase* lighting, RenderSurfaceBase* depth, bool hdr,
    ShaderPassContext& passContext)
{
    Shader* shader = material.GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // Pass 1 does the compositing, so the first sub-shader needs at least two passes. A missing
    // shader or camera also ends the call before any state changes.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() <= 1 || context.m_Camera == nullptr)
        return;
    const ReflectionNames& names = Names();
    // The blend factors depend on hdr, so this flag has to agree with how the lighting buffer was
    // filled.
    material.SetFloat(names.srcBlend, hdr ? 1.0f : 2.0f);
    material.SetFloat(names.dstBlend, hdr ? 1.0f : 0.0f);
    passContext.properties.SetTexture(names.reflections, reflections);
    passContext.properties.SetFloat(names.lightAsQuad, 1.0f, 0);
    BindColorWithDepth(lighting, depth);
    if (material.SetPass(1, passContext) >= 0)
        DrawUnitSquareQuad(*context.m_Camera);
}

void ResolveLighting(RenderLoopContext& context, Material& material, RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderTexture* lightingBuffer,
    ShaderPassContext& passContext)
{
    if (context.m_Camera == nullptr)
        return;
    Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    const ReflectionNames& names = Names();
    device.SetUserWindingFlip(false);
    BindColorWithDepth(color, depth);
    // Wireframe would reduce the resolve quad to its edges, so it is off from here to the end,
    // where the saved setting returns.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // The drawn bit reaches the shader as a property; this function sets no stencil state of its
    // own.
    passContext.properties.SetFloat(names.stencilNonBackground, static_cast<float>(kStencilDrawn), 0);
    camera.Clear(true);
    // The light buffer is bound before the event fires. White takes its place when there is no
    // buffer, so the pass always has a texture to read.
    if (lightingBuffer != nullptr)
        passContext.properties.SetTexture(names.lightBuffer, lightingBuffer);
    else
        passContext.properties.SetTexture(names.lightBuffer, GetWhiteTexture());
    camera.FireCameraEvent(kCameraEventBeforeFinalPass, passContext, context.m_CommandBufferQueue);
    if (material.SetPass(1, passContext) >= 0)
        DrawUnitSquareQuad(camera);
    camera.FireCameraEvent(kCameraEventAfterFinalPass, passContext, context.m_CommandBufferQueue);
    device.SetWireframe(wireframe);
}

RenderTexture* BuildDepthNormalsTexture(ShaderPassContext& passContext)
{
    Material* material = GetDepthNormalsMaterial();
    if (material == nullptr)
        return nullptr;
    RenderTexture* texture = CreateDeferredTexture(kBuiltinDepthNormals, -1, -1, 0, 0, RenderBufferManager::kReadWriteLinear, 0, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture);
    // This colour is what remains if the pass or the quad cannot be set up, and the texture is
    // still published and returned in that case.
    device.Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    if (material->SetPass(0, passContext) >= 0)
    {
        DeviceMatricesState matrices(device);
        SetOrthoProjectionUnitSquare(device, -1.0f, 100.0f);
        DynamicVBOChunkHandle chunk;
        if (GraphicsHelper::FillBlitQuad(device, false, Rectf(0, 0, 1, 1), chunk))
            GraphicsHelper::DrawBlitQuad(device, 1 | (1 << 4), chunk);
    }
    // Both names point at the same texture and are set after the draw, once its contents are
    // ready.
    const ReflectionNames& names = Names();
    passContext.properties.SetTexture(names.depthNormals, texture);
    passContext.properties.SetTexture(names.lastDepthNormals, texture);
    return texture;
}
