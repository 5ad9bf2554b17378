/*
 * Draws a camera's opaque objects through the deferred path: they are sorted, split into deferred
 * and forward lists, drawn into a G-buffer by parallel render jobs, and then lit in screen space
 * from that G-buffer. Execute drives the frame and shares its state with the jobs through one
 * reference-counted DeferredRenderLoop. The order is fixed by fences: the split indexes the sorted
 * list, and the G-buffer jobs read the flags, layer bits and bounds that the split leaves behind.
 * The split also fills the caller's forward list with the objects this path cannot draw. When the
 * G-buffer cannot be made, the whole opaque list goes to that forward list instead.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/BatchedMeshOrder.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/LitNodeTrackers.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
constexpr int32_t kPointFilter = 0;

enum : uint32_t
{
    // Set in m_ForwardFlags by SplitObjects and tested by GBufferJob, so an object sent to the
    // forward list is not drawn twice.
    kForwardBit = 1,
    kOddNegativeScale = 1u << 2,   // RenderNode::transformFlags
    kHideAndDontSave = 61,
    kGraphicsFormatRGB10A2 = 75,
    kFormatUsageRenderIndex = 3,
    kFormatColor32 = 0,
    kFormatDepth = 1,
    kFormatARGB2101010 = 8,
    kReadWriteSRGB = 0,
    kNoLightmapIndex = 0xFFFF,
    // Lightmap indices from this value up mean no static lightmap: 0xFFFD is still a lightmap,
    // 0xFFFE and 0xFFFF are not. Only 0xFFFF equals kNoLightmapIndex, so 0xFFFE passes a test
    // against that constant alone.
    kFirstNoLightmap = 0xFFFE,
};

// Property and builtin ids used by the path. They are looked up by string once, in the
// constructor, so per-frame code only handles ids.
struct DeferredNames
{
    int32_t lightmapHDR = GetPropertyNameID("vorel_Lightmap_HDR");
    int32_t dynamicLightmapHDR = GetPropertyNameID("vorel_DynamicLightmap_HDR");
    int32_t stencilNonBackground = GetPropertyNameID("_StencilNonBackground");
    int32_t ambient = GetBuiltinVectorIndex("vorel_Ambient");
    int32_t lightmapFade = GetBuiltinVectorIndex("vorel_LightmapFade");
    int32_t fadeCenterAndType = GetBuiltinVectorIndex("vorel_ShadowFadeCenterAndType");
    int32_t worldTransformParams = GetBuiltinVectorIndex("vorel_WorldTransformParams");
    ShaderTexturePropertyName gbuffer[DeferredRenderLoop::kGBufferCount];
    ShaderTexturePropertyName depth;
    ShaderTexturePropertyName lastDepth;

    DeferredNames()
    {
        const char* const names[] = { "_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2", "_CameraGBufferTexture3", "_CameraGBufferTexture4" };
        for (int32_t i = 0; i < DeferredRenderLoop::kGBufferCount; ++i)
            gbuffer[i].Init(names[i]);
        depth.Init("_CameraDepthTexture");
        lastDepth.Init("_LastCameraDepthTexture");
    }
};

// The static sits inside the function, so the lookups run at the first call and not during program
// start-up. C++ makes that first construction happen once even if several threads arrive together.
const DeferredNames& Names()
{
    static const DeferredNames s_Names;
    return s_Names;
}

// The deferred sub-shader of the object's shader, -1 when it has none.
int32_t DeferredSubShaderOf(const ObjectListEntry& object)
{
    return GetPathSubShader(object, Tintrix::kRenderPathDeferred);
}

// Copies the bytes because reading a float through an integer pointer would break the aliasing
// rules.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// a before b in the deferred object order; 0 when they tie.
int32_t CompareObjects(const ObjectListEntry& a, const ObjectListEntry& b, const RenderNode* nodes, bool distanceSort, bool canvasOrder)
{
    // Key and queue outrank all the criteria below; those only order objects that tie here.
    if (const int32_t order = CompareKeyAndQueue(a, b))
        return order;
    if (distanceSort)
    {
        // The top eight bits are the sign and the upper seven exponent bits, so one bucket spans a
        // factor of four: 0.5 up to just under 2 gives 0x3F, 2 up to just under 8 gives 0x40.
        // Coarse buckets leave room for the mesh and material grouping below, which an exact
        // distance compare at this point would break up.
        const uint32_t bucketA = FloatBits(a.sortDistance) >> 24;
        const uint32_t bucketB = FloatBits(b.sortDistance) >> 24;
        if (bucketA != bucketB)
            return bucketA < bucketB ? -1 : 1;
    }
    const RenderNode& nodeA = nodes[a.nodeIndex];
    const RenderNode& nodeB = nodes[b.nodeIndex];
    // When the mesh comparison returns true its order is final and the material and distance tests
    // are not reached.
    if (int32_t order = 0; CompareBatchedMeshes(a, b, nodeA, nodeB, order))
        return order;
    // GBufferJob only merges neighbours that share a material, so equal materials must end up next
    // to each other. The direction of the order does not matter for that.
    if (a.materialKey != b.materialKey)
        return a.materialKey < b.materialKey ? -1 : 1;
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey ? -1 : 1;
    // The exact distance only breaks ties among objects that are otherwise alike, larger values
    // first.
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance ? -1 : 1;
    if (canvasOrder && nodeA.canvasSortOrder != nodeB.canvasSortOrder)
        return nodeA.canvasSortOrder > nodeB.canvasSortOrder ? -1 : 1;
    return 0;
}

// Sorts the loop's own copy of the list. It must finish before SplitObjects starts, because the
// forward flags are indexed by position in the sorted list.
void SortJob(void* userData)
{
    DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(userData);
    SortDeferredObjects(loop.m_Objects, *loop.m_Context->m_NodeQueue, loop.m_SortDistance, false);
}


// A G-buffer texture of the camera's size; null with the buffer manager's warning when none can
// be had.
RenderTexture* CreateGBufferTexture(int32_t builtin, int32_t format, int32_t readWrite, const char* name)
{
    return CreateDeferredTexture(builtin, -1, -1, 0, format, readWrite, 0, name);
}

bool GBufferFormatSupported()
{
    return GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGB10A2, kFormatUsageRenderIndex, 0);
}

// The slots hold the textures made for this frame, the colors hold the surfaces really bound. They
// differ in HDR, where slots[3] stays null and colors[3] is the camera's own color surface.
// slots[4] is null unless the shadow mask goes into the G-buffer, so readers must test a slot
// before use.
struct GBufferSetup
{
    RenderTexture* slots[DeferredRenderLoop::kGBufferCount] = {};
    RenderSurfaceBase* colors[DeferredRenderLoop::kGBufferCount] = {};
    int32_t colorCount = 0;   // the slots bound together
    RenderSurfaceBase* depth = nullptr;
};

// Makes, clears and binds the G-buffer. False when a texture cannot be made: nothing is bound then.
bool CreateGBuffer(const Camera& camera, bool hdr, int32_t shadowMaskMode, RenderSurfaceBase* cameraColor, RenderSurfaceBase* cameraDepth, GBufferSetup& setup)
{
    // Slots 2 and 3 get the 10-bit format where it can be rendered to, and fall back to 8 bits per
    // channel elsewhere.
    const int32_t wideFormat = GBufferFormatSupported() ? kFormatARGB2101010 : kFormatColor32;
    const int32_t formats[4] = { kFormatColor32, kFormatColor32, wideFormat, wideFormat };
    const int32_t readWrites[4] = { kReadWriteSRGB, kReadWriteSRGB, RenderBufferManager::kReadWriteLinear, RenderBufferManager::kReadWriteLinear };
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        // In HDR the lighting accumulates directly in the camera's color surface, so no texture is
        // made for this slot.
        if (slot == 3 && hdr)
            continue;
        setup.slots[slot] = CreateGBufferTexture(kBuiltinGBuffer0 + slot, formats[slot], readWrites[slot], "Deferred GBuffer");
        if (setup.slots[slot] == nullptr)
            return false;
    }
    if (shadowMaskMode == DeferredRenderLoop::kShadowMaskInGBuffer)
    {
        setup.slots[4] = CreateGBufferTexture(kBuiltinGBuffer4, kFormatColor32, RenderBufferManager::kReadWriteLinear, "Deferred GBuffer");
        if (setup.slots[4] == nullptr)
            return false;
    }
    for (int32_t slot = 0; slot < 4; ++slot)
        setup.colors[slot] = slot == 3 && hdr ? cameraColor : setup.slots[slot]->GetColorSurface();
    setup.colorCount = 4;
    setup.depth = cameraDepth;

    GfxDevice& device = GetGfxDevice();
    // A camera that clears nothing keeps the depth and stencil already in its target. The color
    // slots are cleared even then, since they may hold data from earlier use.
    const bool keepContents = camera.GetClearFlags() == Camera::kClearNothing;
    const uint32_t clearFlags = keepContents ? kGfxClearColor : kGfxClearAll;
    const int32_t slice = device.GetSinglePassStereoMode() >= 2 ? -1 : 0;
    if (hdr)
    {
        RenderTexture::SetActiveMRT(1, &cameraColor, cameraDepth, nullptr, 0, 0, slice, 0);
        const_cast<Camera&>(camera).Clear(true);
    }
    if (setup.slots[4] != nullptr)
    {
        // The mask slot is cleared by itself because it needs ones, while the clear of the other
        // slots writes zeros. Pixels no object writes then read as a mask of 1.
        RenderSurfaceBase* mask = setup.slots[4]->GetColorSurface();
        RenderTexture::SetActiveMRT(1, &mask, cameraDepth, setup.slots[4], 0, 0, slice, 0);
        device.Clear(kGfxClearColor, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    RenderTexture::SetActiveMRT(setup.colorCount, setup.colors, cameraDepth, setup.slots[0], 0, 0, slice, 0);
    device.Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // The mask joins the bound set only after the zero clear. Binding all five before it would
    // wipe the ones written above.
    if (setup.slots[4] != nullptr)
    {
        setup.colors[4] = setup.slots[4]->GetColorSurface();
        RenderTexture::SetActiveMRT(5, setup.colors, cameraDepth, setup.slots[0], 0, 0, slice, 0);
        setup.colorCount = 5;
    }
    return true;
}

// Gives up the caller's reference to each scratch and empties the list, so a second call does
// nothing.
void ReleaseScratches(dynamic_array<GfxDeviceAsyncCommand::ArgScratch*>& scratches)
{
    for (GfxDeviceAsyncCommand::ArgScratch* scratch : scratches)
        scratch->Release();
    scratches.clear();
}
}

// Hands out four stencil bits to the layers in the mask, lowest layer first and highest bit first.
// A mask with layers 0, 2 and 5 gives them bits 3, 2 and 1 and a count of 3. Layers outside the
// mask, and those after the fourth, get -1.
void LayerStencilMap::Build(uint32_t layerMask)
{
    mask = layerMask;
    count = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        bit[layer] = -1;
        if ((layerMask & (1u << layer)) == 0)
            continue;
        if (count <= 3)
            bit[layer] = 3 - count;
        // Counted even when no bit was left, so a count above 4 tells a reader that some layers
        // have no bit of their own.
        ++count;
    }
}

// Collects the stencil bits of the layers a light's culling mask leaves out. With layers 0, 2 and
// 5 mapped as in Build, a mask that lacks only layer 2 yields just that layer's bit.
uint32_t LayerStencilMap::ExcludedBits(uint32_t cullingMask) const
{
    // A light that reaches all layers excludes nothing, so the loop can be skipped.
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (uint32_t layer = 0; layer < 32; ++layer)
    {
        if ((cullingMask & (1u << layer)) == 0)
            bits |= LayerBits(layer);
    }
    return bits;
}

// Finds the layers that at least one light leaves out, as the complement of what all masks have in
// common. Masks 0xFFFFFFFF and 0xFFFFFFFB share 0xFFFFFFFB, so the result is 0x4: only layer 2 has
// to be told apart in the stencil.
uint32_t ComputeLightLayerMask(const CulledLights& lights)
{
    if (lights.records.empty())
        return 0;
    uint32_t common = 0xFFFFFFFFu;
    for (const CulledLightRecord& record : lights.records)
    {
        // A mask of zero is ignored. Taken into the AND it would mark all 32 layers as special,
        // far more than the four stencil bits can hold.
        if (record.cullingMask != 0)
            common &= record.cullingMask;
    }
    return ~common;
}

// Keeps a material in the caller's variable in step with the shader chosen in the graphics
// settings. When the shader is missing or has too few passes, the material from an earlier call is
// returned unchanged, so null only comes back if none was ever made.
Material* RefreshRenderPathMaterial(Material*& material, int32_t builtinKind, int32_t minimumPasses)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    Shader* shader = settings != nullptr ? static_cast<Shader*>(settings->GetBuiltinShaderSettings(static_cast<BuiltinShaderKind>(builtinKind)).m_Shader) : nullptr;
    if (shader == nullptr)
        return material;
    const Tintrix::RuntimeShader* runtime = shader->GetRuntime();
    // Checked before the shader is put on the material, because later code draws with pass numbers
    // below this minimum.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetActiveSubShader().GetPassCount() < minimumPasses)
    {
        LogFormatted(kLogModeError, shader->GetInstanceID(), __LINE__, "This custom render path shader needs to have at least %i passes.", minimumPasses);
        return material;
    }
    // Created once and then reused; when the setting changes, only the shader is swapped on the
    // same material.
    if (material == nullptr)
        material = Material::CreateMaterial(shader, kHideAndDontSave);
    else if (material->GetShader() != shader)
        material->SetShader(shader);
    return material;
}

const RenderNodeMaterial& GetObjectMaterialSlot(const ObjectListEntry& object, const RenderNode& node)
{
    // The lowest bit is a flag and the rest is the material index: a stored 5 means index 2 with
    // the flag set.
    return node.materials[object.materialIndexAndFlag >> 1];
}

// An index already stored on the object wins. Otherwise the shader's table for the given path is
// asked, and an object without a shader or runtime shader gets -1.
int32_t GetPathSubShader(const ObjectListEntry& object, int32_t path)
{
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    const Tintrix::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntime() : nullptr;
    return runtime != nullptr ? runtime->m_PathSubShader[path] : -1;
}

bool NodeReceivesShadows(const RenderNode& node)
{
    return ((node.rendererFlags >> kReceiveShadowsShift) & 1u) != 0;
}

// Converts red, green and blue only when the active color space is 1; in other color spaces the
// setting is returned as it is. Alpha is never converted, and without render settings the result
// is zero.
Vector4f GetLinearAmbient()
{
    const RenderSettings* settings = GetRenderSettings();
    const ColorRGBAf color = settings != nullptr ? settings->GetAmbientSkyColor() : ColorRGBAf(0, 0, 0, 0);
    if (GetActiveColorSpace() != 1)
        return Vector4f(color.r, color.g, color.b, color.a);
    return Vector4f(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

Vector3f GetCameraViewDirection(const Camera& camera)
{
    // The camera looks along the negative z axis of its matrix, hence the minus sign.
    const Vector3f forward = -GetMatrixColumn(camera.GetCameraToWorldMatrix(), 2);
    const float length = Magnitude(forward);
    // A matrix with a collapsed axis would cause a division by nearly zero. The zero vector
    // returned instead makes the reach in IsBeyondShadowDistance 0, so the object's view depth
    // alone decides there.
    return length > 0.00001f ? forward / length : Vector3f::zero;
}

// Sets the ambient color in all cases. Without cull info the shadow fade vector on the device is
// left as it was and the returned fade is zero.
Vector4f SetFrameLightingConstants(GfxDevice& device, const CameraShadowCullInfo* cullInfo)
{
    device.SetBuiltinVector(Names().ambient, GetLinearAmbient());
    if (cullInfo == nullptr)
        return Vector4f(0, 0, 0, 0);
    float shadowDistance = 0.0f, fadeDistance = 0.0f;
    device.SetBuiltinVector(Names().fadeCenterAndType, GetShadowFadeCenterAndType(*cullInfo, &shadowDistance, &fadeDistance));
    return ComputeShadowFadeParams(cullInfo->farPlane, 1.0f, shadowDistance, fadeDistance);
}

// Writes into the given pass context, so each G-buffer job has to call it on its own copy.
void SetLightmapDecodeConstants(ShaderPassContext& passContext, const Vector4f& lightmap, const Vector4f& dynamicLightmap)
{
    passContext.properties.SetVector(Names().lightmapHDR, lightmap, 0);
    passContext.properties.SetVector(Names().dynamicLightmapHDR, dynamicLightmap, 0);
}

// Binds the same texture under both depth names. A width of 1920 gives a texel size of 1/1920, and
// a zero size gives 0 instead of a division by zero.
void SetCameraDepthTextures(ShaderPassContext& passContext, TextureID depth, int32_t width, int32_t height)
{
    const float texelW = width > 0 ? 1.0f / width : 0.0f;
    const float texelH = height > 0 ? 1.0f / height : 0.0f;
    passContext.properties.SetTextureById(Names().depth, depth, width, height, texelW, texelH);
    passContext.properties.SetTextureById(Names().lastDepth, depth, width, height, texelW, texelH);
}

void PadReceiverBounds(MinMaxAABB& bounds)
{
    // An empty box is left alone so that it can still be recognised as empty by the code that
    // looks for shadow casters.
    if (IsEmptyShadowCasterBounds(bounds))
        return;
    // Keeps a flat receiver from giving a box without thickness: y from 2 to 2 becomes 1.99 to
    // 2.01.
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    bounds = MinMaxAABB(bounds.m_Min - margin, bounds.m_Max + margin);
}

void SortDeferredObjects(dynamic_array<ObjectListEntry>& objects, const RenderNodeQueue& queue, bool distanceSort, bool canvasOrder)
{
    const RenderNode* nodes = queue.nodes;
    // std::sort is not stable, so objects that tie in CompareObjects may come out in either order.
    std::sort(objects.begin(), objects.end(), [nodes, distanceSort, canvasOrder](const ObjectListEntry& a, const ObjectListEntry& b) {
        return CompareObjects(a, b, nodes, distanceSort, canvasOrder) < 0;
    });
}

// Checks that the path can run and picks the pass context. The outputs are reset first, so a
// caller that gets null still finds defaults in them. ownContext must live as long as the returned
// pointer is used.
ShaderPassContext* BeginDeferredPath(RenderLoopContext& context, DeferredLoopOutputs& outputs, ShaderPassContext& ownContext)
{
    outputs = DeferredLoopOutputs();
    if (context.m_NodeQueue == nullptr || context.m_Camera == nullptr || !IsGfxDevice())
        return nullptr;
    // Without the shader system's global context the loop draws with one of its own.
    ShaderPassContext* global = GetGlobalShaderPassContext();
    return global != nullptr ? global : &ownContext;
}

// Prefers the snapshot stored with the scene; only without a scene is one built from the current
// settings.
void GetFrameLighting(const RenderLoopContext& context, RenderSettingsSnapshot& lighting)
{
    if (context.m_Scene != nullptr)
        lighting = context.m_Scene->lighting;
    else
        lighting.Init(GetLightmapSettings(), GetRenderSettings());
}

// Mode 1 forces the distance sort and mode 0 leaves it to the GPU; other modes switch it off.
// Hardware that removes hidden surfaces itself gains little from a front-to-back order, so there
// the sort can favour batching.
bool UsesDistanceSort(const RenderLoopContext& context)
{
    return context.m_OpaqueSortMode == 1 || (context.m_OpaqueSortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemovalGPU);
}

// Tests whether the whole bounding box lies past the shadow distance, not just its depth value.
// Looking straight along z with a half extent of 3 and a shadow distance of 50, an object at depth
// 52 still reaches back to 49 and counts as inside, while one at 54 only reaches 51 and is beyond.
bool IsBeyondShadowDistance(const ObjectListEntry& object, const RenderNode& node, const Vector3f& viewDirection, float shadowDistance)
{
    if (object.viewDepth <= shadowDistance)
        return false;
    const Vector3f& extent = node.worldAABB.m_Extent;
    // The half extent projected on the view direction. Absolute values make it the largest reach
    // of the box whatever the signs of the direction.
    const float reach = std::fabs(viewDirection.x) * extent.x + std::fabs(viewDirection.y) * extent.y + std::fabs(viewDirection.z) * extent.z;
    return object.viewDepth - reach > shadowDistance;
}

// Builds the stencil value that lets the light passes tell pixels apart: a bit for drawn pixels,
// one for objects without a static lightmap when the lighting mode is below 2, and the layer's bit
// if it has one. The mask with 31 keeps the layer inside the map's 32 entries.
uint32_t GetObjectStencilRef(const RenderNode& node, int32_t lightingMode, const LayerStencilMap& layers)
{
    uint32_t ref = kStencilDrawn;
    if (lightingMode < 2 && node.lightmapIndex > kFirstNoLightmap - 1)
        ref |= kStencilUnlightmapped;
    return ref | layers.LayerBits(node.layer & 31u);
}

// Adds the depth of objects that are missing from the G-buffer. If the camera asked for a depth
// texture, all of them are drawn. Otherwise depth serves only the main light's shadows, and just
// the shadow receivers whose shader has a shadow caster pass are taken.
void DrawForwardObjectsDepth(RenderLoopContext& context, const dynamic_array<ObjectListEntry>& objects, RenderSurfaceBase* color, RenderSurfaceBase* depth,
    bool depthRequested, ShaderPassContext& passContext)
{
    if (objects.empty() || context.m_Scene == nullptr || context.m_NodeQueue == nullptr)
        return;
    dynamic_array<ObjectListEntry> drawn(kMemTempJobAlloc);
    const RenderNodeQueue& queue = *context.m_NodeQueue;
    for (const ObjectListEntry& object : objects)
    {
        if (depthRequested)
        {
            drawn.push_back(object);
            continue;
        }
        const Tintrix::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntime() : nullptr;
        const bool caster = runtime != nullptr && runtime->GetSubShaderCount() > 0 && runtime->GetActiveSubShader().m_ShadowCasterPass >= 0;
        if (caster && object.nodeIndex < queue.nodeCount && NodeReceivesShadows(queue.nodes[object.nodeIndex]))
            drawn.push_back(object);
    }
    // Leaves the bound render targets untouched when nothing qualifies.
    if (drawn.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const int32_t slice = device.GetSinglePassStereoMode() >= 2 ? -1 : 0;
    RenderTexture::SetActiveMRT(1, &color, depth, nullptr, 0, 0, slice, 0);
    RenderDepthPassForObjects(drawn, *context.m_Scene, context.m_NoReplacement, false, passContext);
}

// Takes a temporary texture from the current camera stack and returns null without a stack or when
// the stack has none to give. Point filtering keeps neighbouring pixels from being blended, which
// would mix the data of different surfaces.
RenderTexture* CreateDeferredTexture(int32_t builtin, int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, int32_t readWrite, uint32_t flags,
    const char* name)
{
    CameraStackState* stack = GetRenderManager().GetCurrentStackState();
    RenderTexture* texture = stack != nullptr ? stack->CreateTemporaryBuiltin(builtin, width, height, depthFormat, colorFormat, readWrite, 1, flags) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(kPointFilter);
    // CreateGBuffer and MakeDeferredDepthCopy use the surfaces right after this call, so the
    // texture must exist by then.
    if (!texture->IsCreated())
        texture->Create();
    return texture;
}

// Falls back to forward drawing for the whole list. It must run after the split job has finished,
// since both write to the same forward list.
void HandAllObjectsToForward(Camera& camera, const dynamic_array<ObjectListEntry>& opaque, dynamic_array<ObjectListEntry>& forward, RenderSurfaceBase* color,
    RenderSurfaceBase* depth)
{
    // The split has already put some objects in here; keeping them would draw those twice.
    forward.clear();
    for (const ObjectListEntry& object : opaque)
        forward.push_back(object);
    const int32_t slice = GetGfxDevice().GetSinglePassStereoMode() >= 2 ? -1 : 0;
    RenderTexture::SetActiveMRT(1, &color, depth, camera.GetCurrentTargetTexture(), 0, 0, slice, 0);
    camera.ApplyRenderTargetAndViewport();
    // The forward pass of leftovers does not clear: what the path left behind must not show.
    camera.Clear(false);
}

// On the OpenGL renderers the light passes need a separate depth texture, because sampling a
// texture that is also the bound depth target is undefined there. When it returns false, texture
// and textureID are untouched, so the caller goes on with the depth id it already had.
bool MakeDeferredDepthCopy(GfxDevice& device, const Camera& camera, RenderSurfaceBase* depth, RenderTexture*& texture, TextureID& textureID)
{
    (void)camera;
    const int32_t renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return false;
    RenderTexture* copy = CreateDeferredTexture(kBuiltinDeferredDepth, -1, -1, 2, kFormatDepth, RenderBufferManager::kReadWriteLinear, 4, "Deferred Depth");
    if (copy == nullptr)
        return false;
    device.ResolveDepthSurface(depth, copy->GetDepthSurface());
    texture = copy;
    // A depth-only texture samples its depth through its own id.
    textureID = copy->GetTextureID();
    return true;
}

// The receiver bounds start as the empty box so that SplitObjects can grow them object by object.
// They stay empty when nothing receives shadows.
DeferredRenderLoop::DeferredRenderLoop(MemLabelId label)
    : GfxDeviceAsyncCommand::Arg(label)
    , m_Objects(label)
    , m_ForwardFlags(label)
    , m_ReceiverBounds(EmptyShadowCasterBounds())
{
}

// Balances the Retain calls made in Execute. The lightmap data is still null if the G-buffer could
// not be made or the scene has none.
DeferredRenderLoop::~DeferredRenderLoop()
{
    if (m_LightmapData != nullptr)
        m_LightmapData->Release();
    if (m_Context != nullptr)
        m_Context->Release();
}

// Walks the sorted list once and decides for each object whether it is drawn forward or into the
// G-buffer. On the way it collects the bounds of all shadow receivers, from both groups, and the
// layers of the objects that stay deferred.
void DeferredRenderLoop::SplitObjects(uint32_t lightLayerMask, const Vector3f& viewDirection, float shadowDistance)
{
    const RenderNodeQueue& queue = *m_Context->m_NodeQueue;
    const bool realtimeGI = m_Context->m_Scene != nullptr && m_Context->m_Scene->realtimeGI != 0;
    uint32_t deferredLayers = 0;
    // One entry for each position of the sorted list, so the list must not be reordered after
    // this.
    m_ForwardFlags.resize_initialized(m_Objects.size(), 0);
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const ObjectListEntry& object = m_Objects[i];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const bool receives = NodeReceivesShadows(node) && !IsBeyondShadowDistance(object, node, viewDirection, shadowDistance);
        // No flag is set for these objects because GBufferJob makes the same sub-shader test and
        // skips them itself.
        if (DeferredSubShaderOf(object) < 0)
        {
            if (receives)
            {
                GrowShadowCasterBounds(m_ReceiverBounds, node.worldAABB);
                // Remembered apart from the bounds, as DrawDeferredLights is told whether a
                // forward object is among the receivers.
                m_ReceiverBoundsFromForward = true;
            }
            m_ForwardObjects->push_back(object);
            continue;
        }
        const bool staticLightmap = node.lightmapIndex <= kFirstNoLightmap - 1;
        const int32_t lightingMode = GetNodeLightingMode(m_Lighting.probeFlags, node, realtimeGI);
        // Two cases go forward: objects with baked or probe-mode lighting when the main light's
        // bake kind is 1, and objects with a lightmap index other than 0xFFFF when the shadow mask
        // found no room in the G-buffer. An index of 0xFFFE is therefore no static lightmap for
        // the first case but still matches the second.
        const bool forward = ((staticLightmap || lightingMode >= 2) && m_MainLightBakeKind1)
            || (node.lightmapIndex != kNoLightmapIndex && m_ShadowMaskMode == kShadowMaskForward);
        if (receives)
            GrowShadowCasterBounds(m_ReceiverBounds, node.worldAABB);
        if (forward)
        {
            if (receives)
                m_ReceiverBoundsFromForward = true;
            m_ForwardObjects->push_back(object);
            m_ForwardFlags[i] |= kForwardBit;
            continue;
        }
        // Forward objects never get here, so no stencil bit is spent on a layer that only they
        // use.
        deferredLayers |= 1u << (node.layer & 31u);
    }
    // Only layers that hold deferred objects and that some light excludes need a bit. With objects
    // on layers 0, 3 and 8 and lights that exclude 3 and 5, layer 3 alone is mapped and gets bit
    // 3.
    m_LayerStencil.Build(deferredLayers & lightLayerMask);
}

// Takes its inputs from loop fields that Execute fills in before it schedules the job. Until the
// fence is complete, Execute must not read the results or touch the forward list.
void DeferredRenderLoop::SplitObjectsJob(void* userData)
{
    DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(userData);
    loop.SplitObjects(loop.m_LightLayerMask, loop.m_ViewDirection, loop.m_ShadowDistance);
}

// Draws one range of the sorted list. Several of these may run at once, so the loop is read-only
// here and the changing state lives in the scratch, with its own pass context and device.
void DeferredRenderLoop::GBufferJob(GfxDeviceAsyncCommand::ArgScratch* jobScratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    DeferredRenderLoopScratch& scratch = static_cast<DeferredRenderLoopScratch&>(*jobScratch);
    const DeferredRenderLoop& loop = static_cast<const DeferredRenderLoop&>(*arg);
    ShaderPassContext& passContext = scratch.passContext;
    SetLightmapDecodeConstants(passContext, loop.m_LightmapDecode, loop.m_DynamicLightmapDecode);
    GfxDevice& device = scratch.JobDevice();
    const RenderNodeQueue& queue = *loop.m_Context->m_NodeQueue;
    RenderNodeBatcher batcher(&scratch, queue, (loop.m_Flags & kDynamicBatching) != 0, true, false);
    LitNodeTrackers trackers(batcher, passContext, device, loop.m_Lighting, loop.m_Context->m_Scene);
    ShaderKeywordSet& keywords = passContext.keywords;
    const Texture2D* white = GetWhiteTexture();
    const bool shadowMask = loop.m_ShadowMaskMode == kShadowMaskInGBuffer;

    // What the draws collected in the batcher have in common. An object that differs in one of
    // these values needs new device state and so starts a new batch.
    struct OpenBatch
    {
        bool valid = false;
        const SharedMaterialData* material = nullptr;
        const Shader* shader = nullptr;
        uint32_t state = 0;
        uint32_t lightmaps = 0;
        uint32_t stencilRef = 0;
        uint32_t propertiesHash = 0;
        const Tintrix::Pass* pass = nullptr;
    } open;

    for (uint32_t position = scratch.begin; position < scratch.end; ++position)
    {
        const ObjectListEntry& object = loop.m_Objects[position];
        const int32_t subShaderIndex = DeferredSubShaderOf(object);
        // The position in the list is the link to the split's decision; skipped objects are
        // already in the forward list.
        if (subShaderIndex < 0 || (loop.m_ForwardFlags[position] & kForwardBit) != 0)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const SharedMaterialData* material = GetObjectMaterialSlot(object, node).sharedData;
        const Tintrix::RuntimeShader* runtime = object.shader->GetRuntime();
        if (material == nullptr || subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        const int32_t lightingMode = trackers.Update(node);

        const Tintrix::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
        const uint32_t stencilRef = GetObjectStencilRef(node, lightingMode, loop.m_LayerStencil);
        const bool mirrored = (node.transformFlags & kOddNegativeScale) != 0;
        // Packs what affects device state into one number: the sub-shader index in the low 15
        // bits, mirroring in bit 15, the LOD fade in bit 16. Sub-shader 1 on a mirrored object
        // without fade gives 0x8001.
        const uint32_t state = static_cast<uint32_t>(subShaderIndex) | (mirrored ? 1u << 15 : 0u) | (node.lodFade > 0.0f ? 1u << 16 : 0u);
        // The static index takes the low half and the dynamic one the high half: 2 and 0xFFFF give
        // 0xFFFF0002.
        const uint32_t lightmaps = node.lightmapIndex | (static_cast<uint32_t>(node.lightmapIndexDynamic) << 16);
        for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
        {
            const Tintrix::Pass& pass = *subShader.GetPass(passIndex);
            if (pass.m_LightMode != kShaderLightModeDeferred || material->IsPassDisabled(GetShaderLightModeTag(kShaderLightModeDeferred).id))
                continue;
            // Passes are compared by address. An object with two deferred passes changes the pass
            // each time, so such objects do not merge with their neighbours.
            const bool same = open.valid && open.material == material && open.shader == object.shader && open.state == state && open.lightmaps == lightmaps
                && open.stencilRef == stencilRef && open.propertiesHash == node.customPropertiesHash && open.pass == &pass;
            if (!same)
            {
                // The waiting draws belong to the old state and must go out before any of it
                // changes.
                batcher.Flush();
                open = OpenBatch { true, material, object.shader, state, lightmaps, stencilRef, node.customPropertiesHash, &pass };
                keywords.Set(kShaderKeywordLODFadeCrossfade, node.lodFade > 0.0f);
                SetWorldTransformSign(device, mirrored);
                if (loop.m_LightmapData != nullptr)
                    SetupNodeLightmaps(*loop.m_LightmapData, node.lightmapIndex, node.lightmapIndexDynamic, keywords);
                if (shadowMask)
                    SetShadowMaskKeywords(false, nullptr, loop.m_LightmapData, node.lightmapIndex, keywords);
                else if (white != nullptr)
                    keywords.Disable(kShaderKeywordShadowsShadowmask);
                // Comes after the keywords are set, because the pass is applied with the context
                // that holds them.
                batcher.ApplyPass(passContext, *material, object.shader, pass, node.capabilityFlags, false, nullptr);
                // Set after the pass is applied, and joined with the stencil reference the device
                // holds at that moment, so those bits are not lost.
                device.SetStencilState(scratch.gbufferStencil, static_cast<int32_t>(stencilRef) | device.GetStencilRef());
            }
            batcher.Add(BatchDrawEntry { object.nodeIndex, object.subMeshIndex });
        }
    }
    // The last batch has no successor to flush it.
    batcher.Flush();
    // The keyword and the transform sign follow the last object drawn, so both are put back to
    // neutral.
    keywords.Disable(kShaderKeywordLODFadeCrossfade);
    SetWorldTransformSign(device, false);
}

// Runs the whole path for one camera. The opaque list is only read; forward receives the objects
// left for a later forward pass. Past the early returns, both ways out restore the global
// keywords, set ownStencil to 1 and release the loop.
void DeferredRenderLoop::Execute(RenderLoopContext& context, dynamic_array<ObjectListEntry>& opaque, dynamic_array<ObjectListEntry>& forward,
    CullResults& cullResults, DeferredLoopOutputs& outputs)
{
    ShaderPassContext ownContext;
    ShaderPassContext* global = BeginDeferredPath(context, outputs, ownContext);
    if (global == nullptr)
        return;
    // Static, so the material outlives the frame and is shared by all cameras that use this path.
    static Material* s_DeferredMaterial = nullptr;
    Material* lighting = RefreshRenderPathMaterial(s_DeferredMaterial, kBuiltinShaderDeferred, 2);
    if (lighting == nullptr)
        return;
    Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    const ShaderKeywordSet savedKeywords = global->keywords;
    const DeferredNames& names = Names();

    DeferredRenderLoop* loop = NewObjectWithLabel<DeferredRenderLoop>(kMemTempJobAlloc, kMemTempJobAlloc);
    // The jobs reach the queue and the scene through this pointer, so the loop holds a reference
    // until its destructor runs.
    context.Retain();
    loop->m_Context = &context;
    const BuildSettings* build = GetBuildSettings();
    if (build == nullptr || build->enableDynamicBatching)
        loop->m_Flags |= kDynamicBatching;
    // A copy, so the sort job leaves the caller's list in its order and the fallback can still
    // read that list.
    loop->m_Objects = opaque;
    loop->m_ForwardObjects = &forward;
    loop->m_SortDistance = UsesDistanceSort(context);
    JobFence sortFence;
    // From here until the sort is done m_Objects belongs to the job. The fields set below are not
    // read by the sort, only by the split that follows it.
    ScheduleJob(sortFence, SortJob, loop);

    SharedRendererScene* scene = context.m_Scene;
    GetFrameLighting(context, loop->m_Lighting);
    static const CulledLights s_NoLights;
    const CulledLights& lights = scene != nullptr ? scene->lights : s_NoLights;
    // When there is a main light, it is the first record.
    const CulledLightRecord* mainLight = lights.hasMainLight && !lights.records.empty() ? &lights.records[0] : nullptr;
    if (mainLight != nullptr && mainLight->light != nullptr)
        loop->m_MainLightBakeKind1 = mainLight->bakeKind == 1;
    // The mask needs a fifth render target. With fewer, the split sends the objects that have a
    // lightmap index to the forward list.
    if (lights.anyDirectionalMixedMode2 || lights.anyLocalMixedMode2)
        loop->m_ShadowMaskMode = GetGraphicsCaps().maxRenderTargets >= 5 ? kShadowMaskInGBuffer : kShadowMaskForward;

    const CameraShadowCullInfo* cullInfo = cullResults.shadowCullInfo;
    loop->m_LightLayerMask = ComputeLightLayerMask(lights);
    loop->m_ViewDirection = GetCameraViewDirection(camera);
    // Zero without cull info, so only receivers whose box reaches back to the camera's plane still
    // count.
    loop->m_ShadowDistance = cullInfo != nullptr ? cullInfo->shadowDistance : 0.0f;
    JobFence splitFence;
    ScheduleJobAfter(splitFence, SplitObjectsJob, loop, sortFence);

    const Vector4f fade = SetFrameLightingConstants(device, cullInfo);

    // Fetched before the G-buffer is bound, since afterwards the device would return the
    // G-buffer's surfaces.
    RenderSurfaceBase* cameraColor = device.GetActiveRenderColorSurface(0);
    RenderSurfaceBase* cameraDepth = device.GetActiveRenderDepthSurface();
    if (RenderTexture* target = camera.GetCurrentTargetTexture(); target != nullptr && !target->IsCreated())
        target->Create();

    static Material* s_ReflectionsMaterial = nullptr;
    Material* reflections = RefreshRenderPathMaterial(s_ReflectionsMaterial, kBuiltinShaderDeferredReflections, 1);
    GraphicsSettings* graphics = GetGraphicsSettings();
    // The material may survive from a time when the setting was on, so the setting itself is
    // checked as well.
    if (reflections != nullptr && graphics != nullptr && graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).IsEnabled())
        loop->m_Flags |= kReflectionsPass;
    // Stays 0 until the lights are drawn; both exits below set it to 1, not to its former value.
    global->ownStencil = 0;

    const bool hdr = camera.GetHDR() && camera.IsTargetHDR();
    // For the G-buffer passes only the first two fade values are used, with the others held at 1.
    // The full fade is set before the lights are drawn.
    device.SetBuiltinVector(names.lightmapFade, Vector4f(fade.x, fade.y, 1, 1));

    // G-buffer: made and bound before the jobs draw into it.
    device.SetUserWindingFlip(false);
    // The compare always passes, so a drawn pixel takes the value from GetObjectStencilRef,
    // limited to the write mask.
    const StencilStateDesc stencilDesc = MakeStencilDesc(true, 0xFF, kStencilGBufferWriteMask, kCompareAlways, kStencilReplace, kStencilKeep, kStencilKeep);
    const DeviceStencilState* gbufferStencil = device.CreateStencilState(stencilDesc);
    GBufferSetup gbuffer;
    // The split must be done by now: the fallback rewrites the forward list, and the G-buffer jobs
    // read the flags and layer bits.
    CompleteJobFence(splitFence);
    if (!CreateGBuffer(camera, hdr, loop->m_ShadowMaskMode, cameraColor, cameraDepth, gbuffer))
    {
        // Nothing is read through a texture that is not there: the whole list draws forward.
        HandAllObjectsToForward(camera, opaque, forward, cameraColor, cameraDepth);
        global->ownStencil = 1;
        global->keywords = savedKeywords;
        loop->Release();
        return;
    }
    device.SetViewMatrix(context.m_WorldToCamera);
    camera.FireCameraEvent(kCameraEventBeforeGBuffer, *global, context.m_CommandBufferQueue);
    if (scene != nullptr && scene->lightmapData != nullptr)
    {
        scene->lightmapData->Retain();
        loop->m_LightmapData = scene->lightmapData;
    }
    if (const LightmapSettings* lightmaps = GetLightmapSettings())
        loop->m_LightmapDecode = lightmaps->GetLightmapDecodeValues();
    loop->m_DynamicLightmapDecode = LightmapSettings::GetRealtimeLightmapDecodeValues();
    // The jobs read the scene through LitNodeTrackers, so the job behind this fence has to finish
    // first.
    if (scene != nullptr)
        CompleteJobFence(scene->perNodeLists.lightFence);

    const uint32_t count = static_cast<uint32_t>(loop->m_Objects.size());
    const uint32_t jobs = static_cast<uint32_t>(std::max<int32_t>(1, device.GetMaxRenderJobCount(count)));
    // The added 1 rounds up, so there are never more ranges than jobs and the step is never zero.
    // 1000 objects on 4 jobs give 251 each and 247 in the last range; with a minimum job size of
    // 400 there are three ranges of 400, 400 and 200.
    const uint32_t perJob = std::max<uint32_t>(static_cast<uint32_t>(device.GetMinRenderJobSize()), count / jobs + 1);
    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> scratches(kMemTempAlloc);
    for (uint32_t begin = 0; begin < count; begin += perJob)
    {
        DeferredRenderLoopScratch* scratch = NewObjectWithLabel<DeferredRenderLoopScratch>(kMemTempJobAlloc, kMemTempJobAlloc, context);
        // Each job changes keywords and properties, so it works on a copy. Changes made to the
        // global context after this do not reach the jobs.
        scratch->passContext.CopyFrom(*global);
        scratch->gbufferStencil = gbufferStencil;
        scratch->begin = begin;
        scratch->end = std::min(count, begin + perJob);
        scratches.push_back(scratch);
    }
    // The empty fence means nothing to wait for, as the split and light jobs were completed above.
    if (!scratches.empty())
        device.ExecuteAsync(static_cast<int32_t>(scratches.size()), GBufferJob, scratches.data(), loop, JobFence());
    camera.FireCameraEvent(kCameraEventAfterGBuffer, *global, context.m_CommandBufferQueue);
    ReleaseScratches(scratches);

    // Must come before the shadow light list is built, which takes the padded bounds.
    PadReceiverBounds(loop->m_ReceiverBounds);
    ShadowLightList shadowLights;
    BuildShadowLightList(shadowLights, lights, cullResults, context.m_ShadowMapCache, loop->m_ReceiverBounds);

    outputs.depthTexture = gbuffer.slots[0];
    RenderTexture* depthTexture = camera.GetCurrentTargetTexture();
    TextureID depthID = depthTexture != nullptr ? depthTexture->GetDepthTextureID() : TextureID();
    const bool mainShadows = mainLight != nullptr && mainLight->type == kLightDirectional && mainLight->light != nullptr && mainLight->light->shadows.type != 0;
    const bool depthRequested = (camera.GetDepthTextureMode() & Camera::kDepthTextureDepth) != 0;
    // Forward objects are not in the G-buffer, so without this step they would be missing from the
    // depth that shadows and depth effects read. It has to come before the depth copy, which
    // captures the depth as it is at that point.
    if (GetGraphicsCaps().hasDepthTextures && (depthRequested || mainShadows))
    {
        RenderSurfaceBase* slot0 = gbuffer.slots[0]->GetColorSurface();
        DrawForwardObjectsDepth(context, forward, slot0, cameraDepth, depthRequested, *global);
    }
    RenderTexture* depthCopy = nullptr;
    if (MakeDeferredDepthCopy(device, camera, cameraDepth, depthCopy, depthID))
    {
        outputs.depthTexture = depthCopy;
        outputs.depthCopy = true;
    }
    const int32_t width = device.GetActiveRenderTargetWidth();
    const int32_t height = device.GetActiveRenderTargetHeight();
    // An id of 0 means there is no depth texture to offer, and the earlier binding is left in
    // place.
    if (GetGraphicsCaps().hasDepthTextures && depthID.m_ID != 0)
        SetCameraDepthTextures(*global, depthID, width, height);
    for (int32_t slot = 0; slot < kGBufferCount; ++slot)
    {
        // Slot 3 is missing in HDR and slot 4 without a shadow mask in the G-buffer.
        if (gbuffer.slots[slot] != nullptr)
            global->properties.SetTexture(names.gbuffer[slot], gbuffer.slots[slot]);
    }
    // Null in HDR, where it is not used: only ResolveLighting in the other branch takes it. The
    // surface on the next line is valid in both cases.
    RenderTexture* lightingBuffer = gbuffer.slots[3];
    RenderSurfaceBase* lightingColor = gbuffer.colors[3];
    if ((loop->m_Flags & kReflectionsPass) != 0)
    {
        RenderTexture* reflectionBuffer = DrawReflectionProbes(context, *reflections, cameraDepth, hdr, *global);
        // A null buffer means there are no reflections to add, and the lighting is left as it is.
        if (reflectionBuffer != nullptr)
            ApplyReflections(context, *reflections, reflectionBuffer, lightingColor, cameraDepth, hdr, *global);
    }

    device.SetBuiltinVector(names.lightmapFade, fade);
    LightTarget target;
    target.lightingMaterial = lighting;
    target.color = lightingColor;
    target.depth = cameraDepth;
    target.normals = gbuffer.slots[2];
    target.hdr = hdr;
    DrawDeferredLights(context, shadowLights, target, fade, loop->m_LayerStencil, loop->m_ReceiverBoundsFromForward, *global);
    global->ownStencil = 1;

    // Saved and switched off just for the final pass, then put back to its former value.
    const bool cubemapStereo = global->keywords.IsEnabled(kShaderKeywordStereoCubemapRenderOn);
    global->keywords.Disable(kShaderKeywordStereoCubemapRenderOn);
    // In HDR the lights were drawn into the camera's color already, so there is nothing to
    // resolve. The final pass events are still fired, so command buffers attached to them run.
    if (hdr)
    {
        camera.FireCameraEvent(kCameraEventBeforeFinalPass, *global, context.m_CommandBufferQueue);
        camera.FireCameraEvent(kCameraEventAfterFinalPass, *global, context.m_CommandBufferQueue);
    }
    else
        ResolveLighting(context, *lighting, cameraColor, cameraDepth, lightingBuffer, *global);
    global->keywords.Set(kShaderKeywordStereoCubemapRenderOn, cubemapStereo);
    if ((camera.GetDepthTextureMode() & Camera::kDepthTextureDepthNormals) != 0)
        outputs.depthNormalsTexture = BuildDepthNormalsTexture(*global);

    // The light passes bind targets of their own, so the camera's target and viewport are restored
    // for whatever draws next.
    RenderTexture::SetActiveMRT(1, &cameraColor, cameraDepth, camera.GetCurrentTargetTexture(), 0, 0, 0, 0);
    camera.ApplyRenderTargetAndViewport();
    // The stencil still holds the object and layer bits of this path; they are removed only if the
    // camera asks for it.
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.m_WorldToCamera);
    device.SetUserWindingFlip(false);
    SetWorldTransformSign(device, false);
    ReleaseShadowLightList(shadowLights);
    // Drops the reference Execute has held since creating the loop. The destructor, run with the
    // last reference, lets go of the context and the lightmap data.
    loop->Release();
    global->keywords = savedKeywords;
}
