/*
 * Draws one light's shadow map into a temporary texture. DrawShadowMap waits for the set-up job,
 * borrows the texture, sets the light's constants and splits the casters into render jobs, which
 * are run once for each cascade tile, cube face or spot view. A job ends in DrawShadowCasterSlice,
 * which picks the casters of its view, sorts their passes by key and draws them in batches. The
 * caller packs the outcome with MakeShadowMapResult, and the texture goes back through
 * ReleaseShadowMapTexture.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Lighting/LightEvents.h"
#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterKeys.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/BillboardConstants.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
enum : int32_t
{
    kShadowDepthBits = 16,
    kCastersPerRenderJob = 128,
    kCubeFaceCount = 6,
    kSoftShadows = 2,
    kCullOff = 0,
    kNoCullOverride = -1,
    kStackBytes = 2000,
    kColourShadowMapFormat = 0,  // distances packed into four 8-bit channels
    kShadowMapFormat = 3,        // a depth texture sampled with comparison
    kFilterPoint = 0,
    kFilterBilinear = 1,
    kCompareDepth = 0,           // sampled with a less-or-equal comparison
    kCompareAsRequested = 2,     // what temporary textures are lent with
};

// Widens the normal bias of directional tiles when UsesScreenSpaceSoftShadowFilter holds.
constexpr float kSoftFilterScale = 3.65f;
// Render-target flags the shadow passes add: neither colour nor depth contents are needed.
constexpr uint32_t kShadowTargetFlags = 0xC;

// Up to kStackBytes of elements on the stack, more in "TempAlloc".
template<class T>
class StackOrTempArray
{
public:
    // The elements are left uninitialised in both cases, so each must be written before it is
    // read.
    explicit StackOrTempArray(size_t count)
    {
        // The test is strict: 249 elements of 8 bytes stay on the stack, while 250 make exactly
        // 2000 bytes and go to the heap.
        if (count * sizeof(T) < kStackBytes)
            m_Data = reinterpret_cast<T*>(m_Local);
        else
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
    }
    T* data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }

private:
    alignas(T) unsigned char m_Local[kStackBytes];
    dynamic_array<T> m_Heap { kMemTempAlloc };
    // Points into this very object when the stack buffer is used, so the array must not be copied
    // or moved.
    T* m_Data = nullptr;
};

// One render job of a shadow map: its own pass context, its slice of the casters and the tile
// (cascade, cube face, or 0 for a spot light) it draws into.
class ShadowMapJobHeaderScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShadowMapJobHeaderScratch(MemLabelId label, bool batchDynamically, int32_t tile)
        : GfxDeviceAsyncCommand::ArgScratch(label), casters(label), dynamicBatching(batchDynamically), tileIndex(tile)
    {
    }

    // Filled from the caller's context by ShadowRenderJobs::Run, so keyword changes made while
    // drawing stay within the job.
    ShaderPassContext passContext;
    dynamic_array<ShadowCasterItem> casters;
    bool dynamicBatching;
    int32_t tileIndex;
};

struct ShadowBuiltins
{
    int32_t lightPosition = GetBuiltinVectorIndex("_WorldSpaceLightPos0");
    int32_t lightPositionRange = GetBuiltinVectorIndex("_LightPositionRange");
    int32_t lightProjectionParams = GetBuiltinVectorIndex("_LightProjectionParams");
    int32_t shadowBias = GetBuiltinVectorIndex("vorel_LightShadowBias");
};

const ShadowBuiltins& ShadowMapBuiltins()
{
    // Built on the first call, so the names are looked up once. Render jobs come here too; the
    // language makes other threads wait while a local static is being initialised.
    static const ShadowBuiltins s_Builtins;
    return s_Builtins;
}

bool BatchDynamically()
{
    const BuildSettings* build = GetBuildSettings();
    // Without build settings, dynamic batching counts as enabled.
    return build == nullptr || build->enableDynamicBatching;
}

// Particle, trail, line and particle-system geometry faces the light already: no normal bias.
bool TakesNormalBias(const RenderNode& node)
{
    const uint32_t type = node.rendererFlags & kRendererTypeMask;
    // A range test, so it relies on the exempt renderer types being numbered consecutively from
    // kRendererParticle to kRendererParticleSystem.
    return type < kRendererParticle || type > kRendererParticleSystem;
}

// The constant bias of spot and point maps, in the device's clip depth.
float DepthRangeBias(float bias)
{
    // OpenGL clip depth runs from -1 to 1, twice the span of 0 to 1, so a bias of 0.05 has to
    // become 0.1 to shift the stored depth equally.
    return GetGraphicsCaps().usesOpenGLDepthRange ? 2.0f * bias : bias;
}

int32_t ShadowMapFilterMode(const ShadowMapJobHeader& header)
{
    // Hard shadows are filtered as well when the tier allows cascades. Colour maps never are:
    // blending packed distances channel by channel does not give a distance between them.
    const bool filtered = header.tierCascades != 0 || header.shadowType >= kSoftShadows;
    return header.format == kShadowMapFormat && filtered ? kFilterBilinear : kFilterPoint;
}

// A temporary texture for the map, named and filtered and created; null when none can be had.
RenderTexture* GetShadowMapTexture(const ShadowMapJobHeader& header)
{
    RenderBufferManager& buffers = GetRenderBufferManager();
    const uint32_t request = header.cube != 0 ? uint32_t(RenderBufferManager::kRequestCube) : 0u;
    RenderTexture* texture = buffers.GetTempBuffer(header.width, header.height, kShadowDepthBits, header.format, RenderBufferManager::kReadWriteLinear, request, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(ShadowMapFilterMode(header));
    texture->SetName("Shadowmap");
    // Receivers compare against the map; the pool's other borrowers read it plain.
    texture->SetShadowCompareMode(kCompareDepth);
    texture->ApplySettings();
    // If creation fails the texture is still on loan, so it is given back before null is returned.
    if (!texture->IsCreated() && !texture->Create())
    {
        ReleaseShadowMapTexture(texture);
        return nullptr;
    }
    return texture;
}

void ClearShadowMap(ShaderPassContext& context)
{
    // White is the largest value the four channels can pack, so texels that no caster covers in a
    // colour map read as the greatest distance.
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0, context);
}

void RunLightEvent(ShadowMapJobHeader& header, LightEvent event, int32_t mask, ShaderPassContext& context)
{
    ExecuteLightEvent(*header.light, event, mask, context, &header.casterNodes);
}

void SetLightVectors(GfxDevice& device, const ShadowMapJobHeader& header)
{
    const ShadowBuiltins& slots = ShadowMapBuiltins();
    const Vector3f& position = header.position;
    if (header.lightType == kLightDirectional)
    {
        // A w of 0 marks the vector as a direction; the position set below has a w of 1.
        device.SetBuiltinVector(slots.lightPosition, Vector4f(header.direction.x, header.direction.y, header.direction.z, 0.0f));
        return;
    }
    device.SetBuiltinVector(slots.lightPosition, Vector4f(position.x, position.y, position.z, 1.0f));
    if (header.lightType != kLightPoint)
        return;
    // The inverse range in w turns a distance into a fraction of the range: with range 20 it is
    // 0.05, and a distance of 10 gives 0.5.
    device.SetBuiltinVector(slots.lightPositionRange, Vector4f(position.x, position.y, position.z, 1.0f / header.range));
    device.SetBuiltinVector(slots.lightProjectionParams, GetPointShadowProjectionParams(header.range, header.nearPlane, header.bias));
    // Point lights get their bias here once for all six faces. Directional and spot lights set
    // theirs with each view, after the projection is known.
    device.SetBuiltinVector(slots.shadowBias, Vector4f(DepthRangeBias(header.bias), 0.0f, 0.0f, 0.0f));
}

void SetDeviceView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // Comes last, when both matrices of the new view are in place.
    SetupDeviceFrustumPlanes(device);
}

// The render jobs of one map, passCount passes of jobsPerPass each, every pass over the same
// slices of the casters.
class ShadowRenderJobs
{
public:
    // Must be built after the set-up fence has completed, because it copies the caster list that
    // the job writes.
    ShadowRenderJobs(const ShadowMapJobHeader& header, int32_t passCount)
        : m_JobsPerPass(JobsPerPass(header.casters.size())), m_Scratches(size_t(m_JobsPerPass) * size_t(passCount))
    {
        const size_t casterCount = header.casters.size();
        const bool dynamicBatching = BatchDynamically();
        m_Count = m_JobsPerPass * passCount;
        for (int32_t pass = 0; pass < passCount; ++pass)
        {
            for (int32_t job = 0; job < m_JobsPerPass; ++job)
            {
                ShadowMapJobHeaderScratch* scratch = NewObjectWithLabel<ShadowMapJobHeaderScratch>(kMemTempJobAlloc, kMemTempJobAlloc, dynamicBatching, pass);
                // The division rounds down and the last job takes the remainder: 301 casters over
                // 3 jobs make slices of 100, 100 and 101.
                const size_t perJob = casterCount / size_t(m_JobsPerPass);
                const size_t first = perJob * size_t(job);
                const size_t count = job == m_JobsPerPass - 1 ? casterCount - first : perJob;
                scratch->casters.resize_uninitialized(count);
                std::copy_n(header.casters.begin() + first, count, scratch->casters.begin());
                // Scratches are laid out pass by pass, which lets Run hand over one pass as a
                // contiguous stretch of pointers.
                m_Scratches[size_t(pass * m_JobsPerPass + job)] = scratch;
            }
        }
    }
    ~ShadowRenderJobs()
    {
        for (int32_t index = 0; index < m_Count; ++index)
            m_Scratches[size_t(index)]->Release();
    }

    int32_t GetCount() const { return m_Count; }

    // Runs the jobs of one pass with the caller's keywords, less the stereo instancing ones.
    void Run(GfxDevice& device, int32_t pass, const ShaderPassContext& context, const ShadowMapJobHeader& header, void (*function)(GfxDeviceAsyncCommand::ArgScratch*, const GfxDeviceAsyncCommand::Arg*))
    {
        // Without casters there are no jobs, and the view keeps its cleared contents.
        if (m_JobsPerPass == 0)
            return;
        GfxDeviceAsyncCommand::ArgScratch** scratches = m_Scratches.data() + pass * m_JobsPerPass;
        for (int32_t job = 0; job < m_JobsPerPass; ++job)
        {
            ShadowMapJobHeaderScratch& scratch = static_cast<ShadowMapJobHeaderScratch&>(*scratches[job]);
            // Copied at launch and not in the constructor, so keywords changed by the caller or a
            // light event since then are included.
            scratch.passContext.CopyFrom(context);
            scratch.passContext.keywords.Disable(kShaderKeywordStereoInstancingOn);
            scratch.passContext.keywords.Disable(kShaderKeywordStereoMultiviewOn);
        }
        device.ExecuteAsync(m_JobsPerPass, function, scratches, &header, header.setupFence);
    }

private:
    static int32_t JobsPerPass(size_t casterCount)
    {
        if (casterCount == 0)
            return 0;
        // Rounds up, so 128 casters want one job and 129 want two. The device may lower that
        // number, but at least one job remains to draw the casters.
        const int32_t wanted = static_cast<int32_t>((casterCount + kCastersPerRenderJob - 1) / kCastersPerRenderJob);
        return std::max(1, std::min(GetGfxDevice().GetMaxRenderJobCount(casterCount), wanted));
    }

    // Declared before m_Scratches, whose size is computed from it: members are initialised in
    // declaration order, whatever the order in the initialiser list.
    int32_t m_JobsPerPass;
    int32_t m_Count = 0;
    StackOrTempArray<GfxDeviceAsyncCommand::ArgScratch*> m_Scratches;
};

// Runs one slice of casters on the device given in the scratch, which need not be the caller's.
// The header is shared by all jobs of the map and is only read here.
void ShadowMapRenderJob(GfxDeviceAsyncCommand::ArgScratch* argScratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    ShadowMapJobHeaderScratch& scratch = static_cast<ShadowMapJobHeaderScratch&>(*argScratch);
    const ShadowMapJobHeader& header = static_cast<const ShadowMapJobHeader&>(*arg);
    GfxDevice& device = *scratch.device;
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const size_t count = scratch.casters.size();
    if (header.lightType == kLightPoint)
    {
        Matrix4x4f view, projection, viewProjection;
        // The face's matrices are worked out again from the same inputs as in DrawPointFaces, as
        // the job needs them to cull its casters.
        CalculatePointShadowFace(header.position, header.range, header.nearPlane, scratch.tileIndex, &view, &projection);
        MultiplyMatrices4x4(projection, view, &viewProjection);
        Plane planes[6];
        ExtractProjectionPlanes(viewProjection, planes);
        // Only the four side planes: casters behind the light's near plane still cast.
        StackOrTempArray<uint8_t> visible(count);
        for (size_t i = 0; i < count; ++i)
            visible[i] = IntersectAABBPlanesMasked(*scratch.casters[i].worldAABB, planes, 15u) ? 1 : 0;
        // The visibility array overrides the cascade masks, so the tile number 0 has no effect
        // here.
        DrawShadowCasterSlice(device, 0, header, scratch.passContext, scratch.casters.data(), count, scratch.dynamicBatching, visible.data());
    }
    else
    {
        const int32_t tile = header.lightType == kLightDirectional ? scratch.tileIndex : 0;
        DrawShadowCasterSlice(device, tile, header, scratch.passContext, scratch.casters.data(), count, scratch.dynamicBatching, nullptr);
    }
    device.SetWireframe(wireframe);
}

void DrawDirectionalTiles(GfxDevice& device, ShadowMapJobHeader& header, ShaderPassContext& context, ShadowRenderJobs& jobs)
{
    // At least one column and row, as in ShadowPassCount; the two must agree, or a tile would have
    // no jobs made for it.
    const int32_t columns = std::max(header.atlasColumns, 1), rows = std::max(header.atlasRows, 1);
    const int32_t tileWidth = header.width / columns, tileHeight = header.height / rows;
    const bool oneCascade = header.splits.count == 1;
    const float normalBiasScale = UsesScreenSpaceSoftShadowFilter(header) ? kSoftFilterScale : 1.0f;
    BillboardConstantsScope billboards(context.keywords, device);
    for (int32_t row = 0; row < rows; ++row)
    {
        for (int32_t column = 0; column < columns; ++column)
        {
            // Tiles are numbered row by row: in a 2 by 2 atlas, row 1, column 0 is tile 2. The
            // same number selects the tile record, the jobs and the light event bit.
            const int32_t tile = row * columns + column;
            const ShadowTileRecord& record = header.tiles[tile];
            // A tile that could not be fitted is left cleared, and its pass events do not run
            // either.
            if (record.rendered == 0)
                continue;
            SetDeviceView(device, record.projection, record.worldToLight);
            billboards.SetBillboardConstants(false, record.lightToWorld, Vector3f::zero);
            // Read after SetDeviceView, since it depends on the tile's projection. In an
            // orthographic projection this element is the change of clip depth per world unit, so
            // it converts the bias: 0.05 with an element of -0.02 gives 0.001.
            const float p22 = device.GetDeviceProjectionMatrix().Get(2, 2);
            // The normal bias is measured in texels, the larger side counting. A bias of 0.4 with
            // texels of 0.1 units shifts by 0.04, or by 0.146 with the soft filter scale.
            const float texel = std::max(record.texelSize.x, record.texelSize.y);
            device.SetBuiltinVector(ShadowMapBuiltins().shadowBias, Vector4f(-header.bias * p22, 1.0f, header.normalBias * texel * normalBiasScale, 0.0f));
            const int32_t y = row * tileHeight;
            device.SetViewport(RectInt(column * tileWidth, y, tileWidth, tileHeight));
            // A one-texel border keeps the cleared depth, so lookups clamped to the edge never shadow.
            if (oneCascade)
                device.SetScissorRect(RectInt(column * tileWidth + 1, y + 1, tileWidth - 2, tileHeight - 2));
            const int32_t mask = GetShadowPassLightEventMask(kLightDirectional, tile);
            // The pass events run with the tile's matrices, viewport and scissor already set,
            // around the casters of this tile.
            RunLightEvent(header, kLightEventBeforeShadowMapPass, mask, context);
            jobs.Run(device, tile, context, header, ShadowMapRenderJob);
            RunLightEvent(header, kLightEventAfterShadowMapPass, mask, context);
            if (oneCascade)
                device.DisableScissor();
        }
    }
}

void DrawPointFaces(GfxDevice& device, RenderTexture& texture, ShadowMapJobHeader& header, ShaderPassContext& context, ShadowRenderJobs& jobs, uint32_t flags)
{
    const int32_t lightMask = GetShadowMapLightEventMask(kLightPoint);
    for (int32_t face = 0; face < kCubeFaceCount; ++face)
    {
        RenderTexture::SetActive(&texture, 0, face, 0, flags);
        ClearShadowMap(context);
        // Once per map, and only after face 0 is bound and cleared; an earlier call would have its
        // drawing wiped by the clear.
        if (face == 0)
            RunLightEvent(header, kLightEventBeforeShadowMap, lightMask, context);
        BillboardConstantsScope billboards(context.keywords, device);
        // Billboards turn towards the light's position here, whereas directional and spot lights
        // pass a light matrix.
        billboards.SetBillboardConstants(true, Matrix4x4f::identity, header.position);
        Matrix4x4f view, projection;
        CalculatePointShadowFace(header.position, header.range, header.nearPlane, face, &view, &projection);
        SetDeviceView(device, projection, view);
        const int32_t mask = GetShadowPassLightEventMask(kLightPoint, face);
        RunLightEvent(header, kLightEventBeforeShadowMapPass, mask, context);
        // The count is either 0 or a multiple of six, so this asks whether there are casters. The
        // events run in both cases.
        if (jobs.GetCount() >= kCubeFaceCount)
            jobs.Run(device, face, context, header, ShadowMapRenderJob);
        RunLightEvent(header, kLightEventAfterShadowMapPass, mask, context);
    }
}

void DrawSpotView(GfxDevice& device, ShadowMapJobHeader& header, ShaderPassContext& context, ShadowRenderJobs& jobs)
{
    const ShadowTileRecord& record = header.tiles[0];
    SetDeviceView(device, record.projection, record.worldToLight);
    BillboardConstantsScope billboards(context.keywords, device);
    // Taken from the light itself, as the set-up job fills in no lightToWorld for a spot tile.
    billboards.SetBillboardConstants(false, header.light->localToWorld, Vector3f::zero);
    // With reversed depth, farther means smaller, so the bias has to be subtracted to push casters
    // away from the light.
    const float sign = header.reversedDepth != 0 ? -1.0f : 1.0f;
    device.SetBuiltinVector(ShadowMapBuiltins().shadowBias, Vector4f(DepthRangeBias(header.bias) * sign, 0.0f, 0.0f, 0.0f));
    const int32_t mask = GetShadowPassLightEventMask(kLightSpot, 0);
    RunLightEvent(header, kLightEventBeforeShadowMapPass, mask, context);
    jobs.Run(device, 0, context, header, ShadowMapRenderJob);
    RunLightEvent(header, kLightEventAfterShadowMapPass, mask, context);
}

// The number of views to make jobs for. Atlas tiles count even if they turn out not to be
// rendered, so that a tile number can index the jobs directly.
int32_t ShadowPassCount(const ShadowMapJobHeader& header)
{
    if (header.lightType == kLightPoint)
        return kCubeFaceCount;
    if (header.lightType == kLightDirectional)
        return std::max(header.atlasColumns, 1) * std::max(header.atlasRows, 1);
    return 1;
}

// Gives -1 for modes without a keyword of their own, which the caller has to test before using the
// result as an index.
int32_t StereoKeyword(int32_t mode)
{
    switch (mode)
    {
    case 1: return kShaderKeywordSinglePassStereo;
    case 2: return kShaderKeywordStereoInstancingOn;
    case 3: return kShaderKeywordStereoMultiviewOn;
    default: return -1;
    }
}

// What one batch of casters is drawn with; a key whose state bits, bias class or fade sign differ
// from the open batch's starts a new one.
struct CasterBatchState
{
    uint64_t key = 0;
    uint32_t propertiesHash = 0;
    bool normalBias = false;
    bool fading = false;
    bool applied = false;   // the pass was found and applied

    bool Continues(uint64_t nextKey, const RenderNode& node) const
    {
        // The exclusive-or leaves the bits in which the keys differ, and the mask drops those that
        // do not affect drawing state, so such keys can share a batch.
        return ((key ^ nextKey) & kShadowCasterKeyStateMask) == 0 && normalBias == TakesNormalBias(node) && fading == (node.lodFade > 0.0f)
            && propertiesHash == node.customPropertiesHash;
    }
};
}

// The first two values are the depth terms of a perspective projection: (y - x * d) / d is 0 at
// distance near and 1 at far. For range 10 and near plane 0.2, far is 10.1, x is about -1.020 and
// y about -0.204.
Vector4f GetPointShadowProjectionParams(float range, float shadowNearPlane, float bias)
{
    const float far = range * 1.01f;
    // Keeps near above zero even if the light's near plane is 0: the floor is 1% of the range but
    // at most 0.1, so 0.05 for range 5 and 0.1 for range 50.
    const float near = std::max(shadowNearPlane, std::min(range * 0.01f, 0.1f));
    return Vector4f(far / (near - far), near * far / (near - far), bias, 0.97f);
}

// The union of the bits GetShadowPassLightEventMask gives for the type: 63 is bits 0 to 5 for the
// cube faces, 960 is bits 6 to 9 for the cascades, and 1024 is bit 10 for the spot view.
int32_t GetShadowMapLightEventMask(int32_t lightType)
{
    switch (lightType)
    {
    case kLightPoint: return 63;
    case kLightDirectional: return 960;
    case kLightSpot: return 1024;
    default: return 0;
    }
}

int32_t GetShadowPassLightEventMask(int32_t lightType, int32_t tileOrFace)
{
    switch (lightType)
    {
    case kLightPoint: return 1 << tileOrFace;
    // Cascades 0 to 3 give 64 to 512. A tile number of 4 would reach 1024, the spot light's bit,
    // so directional tiles must stay below that.
    case kLightDirectional: return 64 << tileOrFace;
    case kLightSpot: return 1024;
    default: return 0;
    }
}

bool UsesScreenSpaceSoftShadowFilter(const ShadowMapJobHeader& header)
{
    // Hard shadows, a device that does not filter soft shadows, or a tier without cascades rule
    // the filter out before the build and quality settings are asked.
    if (header.shadowType != kSoftShadows || !DeviceFiltersSoftShadows() || header.tierCascades == 0)
        return false;
    return IsShadowSoftFilterAllowed(header.buildShadows != 0, header.buildSoftShadows != 0, header.qualityShadows, header.qualityShadowDistance);
}

RenderTexture* DrawShadowMap(ShadowMapJobHeader& header, ShaderPassContext& context, uint32_t renderTargetFlags)
{
    // The set-up job writes the light's values and matrices that everything below reads, and so
    // does the caller with the header afterwards, map or not.
    CompleteJobFence(header.setupFence);
    // Both null returns come before any device state or keyword is changed, so the caller has
    // nothing to undo.
    if (!IsGfxDevice())
        return nullptr;
    RenderTexture* texture = GetShadowMapTexture(header);
    if (texture == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int32_t lightMask = GetShadowMapLightEventMask(header.lightType);
    SetLightVectors(device, header);
    ShadowRenderJobs jobs(header, ShadowPassCount(header));

    const int32_t stereoMode = device.GetSinglePassStereoMode();
    const int32_t stereoKeyword = StereoKeyword(stereoMode);
    // Remembers whether the keyword was on, so that the end of the function does not enable one
    // the caller had off.
    const bool stereoKeywordOn = stereoKeyword >= 0 && context.keywords.IsEnabled(stereoKeyword);
    if (stereoMode != 0)
    {
        // The map is seen from the light and not from two eyes, so single-pass stereo is off while
        // it is drawn.
        device.SetSinglePassStereo(0);
        if (stereoKeyword >= 0)
            context.keywords.Disable(stereoKeyword);
    }
    const bool windingFlip = device.GetUserWindingFlip();
    // The winding is flipped for cube faces and normal for the other maps, whatever the caller had
    // set; that setting is put back below.
    device.SetUserWindingFlip(header.lightType == kLightPoint);

    const uint32_t flags = renderTargetFlags | kShadowTargetFlags;
    if (header.lightType == kLightPoint)
        DrawPointFaces(device, *texture, header, context, jobs, flags);
    else
    {
        RenderTexture::SetActive(texture, 0, -1, 0, flags);
        // The whole atlas is cleared once here, before any tile restricts the viewport, which is
        // why DrawDirectionalTiles does not clear.
        ClearShadowMap(context);
        RunLightEvent(header, kLightEventBeforeShadowMap, lightMask, context);
        if (header.lightType == kLightDirectional)
            DrawDirectionalTiles(device, header, context, jobs);
        else
            DrawSpotView(device, header, context, jobs);
    }

    device.SetUserWindingFlip(windingFlip);
    if (stereoMode != 0)
    {
        device.SetSinglePassStereo(stereoMode);
        if (stereoKeywordOn)
            context.keywords.Enable(stereoKeyword);
    }
    // Unlike the other light events, this one runs with the caller's winding and stereo state
    // restored.
    RunLightEvent(header, kLightEventAfterShadowMap, lightMask, context);
    return texture;
}

// Accepts null, as a cached result may hold no texture.
void ReleaseShadowMapTexture(RenderTexture* shadowMap)
{
    if (shadowMap == nullptr)
        return;
    // Given back as it was lent, so the next request of the same map finds it again.
    shadowMap->SetShadowCompareMode(kCompareAsRequested);
    GetRenderBufferManager().ReleaseTempBuffer(shadowMap);
}

ShadowMapResult MakeShadowMapResult(const ShadowMapJobHeader& header, RenderTexture* shadowMap)
{
    ShadowMapResult result;
    result.shadowMap = shadowMap;
    // The result's arrays hold four elements, so kMaxShadowCascades must not exceed that.
    for (int i = 0; i < kMaxShadowCascades; ++i)
    {
        result.worldToShadow[i] = header.worldToShadow[i];
        result.splitSpheres[i] = header.splitSpheres[i];
    }
    // The splits have five distances, one more than fits in the vector, so the fifth travels
    // separately.
    const float* distances = header.splits.distances;
    result.splitDistances = Vector4f(distances[0], distances[1], distances[2], distances[3]);
    result.lastSplitDistance = distances[4];
    result.cascadeCount = header.splits.count;
    result.cubeInColour = header.cube != 0 && header.format == kColourShadowMapFormat;
    return result;
}

// Draws the passes of one slice that belong to a view. The caller must already have set the view,
// the projection and the shadow bias on the device. A visibility array, when given, decides per
// caster; otherwise the cascade mask does.
void DrawShadowCasterSlice(GfxDevice& device, int32_t tile, const ShadowMapJobHeader& header, ShaderPassContext& context, const ShadowCasterItem* casters,
    size_t casterCount, bool dynamicBatching, const uint8_t* visible)
{
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const uint32_t tileMask = 1u << tile;
    const RenderNodeQueue& queue = header.casterNodes;

    // Counts first so that the key array gets its exact size. The test here and the one in the
    // filling loop must stay opposites, or the keys would overrun the array or leave uninitialised
    // entries.
    size_t keyCount = 0;
    for (size_t i = 0; i < casterCount; ++i)
    {
        if (visible != nullptr ? visible[i] != 0 : (casters[i].cascadeMask & tileMask) != 0)
            keyCount += size_t(casters[i].endPass - casters[i].firstPass);
    }
    StackOrTempArray<ShadowCasterKey> keys(keyCount);
    size_t written = 0;
    for (size_t i = 0; i < casterCount; ++i)
    {
        const ShadowCasterItem& caster = casters[i];
        if (visible != nullptr ? visible[i] == 0 : (caster.cascadeMask & tileMask) == 0)
            continue;
        const RenderNode& node = queue.nodes[caster.nodeIndex];
        // The key keeps the caster's index within this slice, but the pass's index within the
        // header's whole pass array.
        for (uint64_t pass = caster.firstPass; pass < caster.endPass; ++pass)
            keys[written++] = ShadowCasterKey { MakeShadowCasterKey(node, header.passes[pass], header.cullData.worldToClip), uint32_t(i), uint32_t(pass) };
    }
    // Sorting brings passes with equal state bits together, which lets the loop below keep a batch
    // open for longer.
    SortShadowCasterKeys(keys.data(), keyCount);
    if (keyCount == 0)
    {
        device.SetWorldMatrix(world);
        device.SetViewMatrix(view);
        return;
    }

    // Applies to the casters of this slice and is set back to zero at the end.
    device.SetGlobalDepthBias(1.0f, 1.0f);
    context.keywords.Disable(kShaderKeywordLODFadeCrossfade);
    RenderNodeBatcher batcher(nullptr, queue, dynamicBatching, true, false);
    LODFadeTracker lodFade(batcher, context);
    // Kept as the view's full bias, because the device value loses its normal part whenever a
    // batch takes none and has to regain it afterwards.
    const Vector4f tileBias = device.GetBuiltinParamValues().vectors[ShadowMapBuiltins().shadowBias];
    CasterBatchState batch;
    // The empty batch has key 0, which a real key might match, so the first pass is forced to set
    // up its state.
    bool first = true;
    for (size_t k = 0; k < keyCount; ++k)
    {
        const ShadowCasterKey& key = keys[k];
        const ShadowCasterItem& caster = casters[key.casterIndex];
        const RenderNode& node = queue.nodes[caster.nodeIndex];
        const ShadowCasterPassItem& passItem = header.passes[key.passIndex];
        lodFade.Update(node.lodFade);
        if (first || !batch.Continues(key.key, node))
        {
            // Nodes already collected must be drawn before the state changes, or they would be
            // drawn with the next batch's bias, keywords and culling.
            batcher.Flush();
            const bool normalBias = TakesNormalBias(node);
            if (first || normalBias != batch.normalBias)
            {
                Vector4f bias = tileBias;
                // The z component is the normal bias; the constant bias in x still applies to
                // these nodes.
                if (!normalBias)
                    bias.z = 0.0f;
                device.SetBuiltinVector(ShadowMapBuiltins().shadowBias, bias);
            }
            // Set before ApplyPass, which receives the context and needs the keywords of the new
            // batch.
            context.keywords.Set(kShaderKeywordLODFadeCrossfade, node.lodFade > 0.0f);
            SetWorldTransformSign(device, (key.key & kShadowCasterKeyMirrored) != 0);
            const bool twoSided = (key.key & kShadowCasterKeyTwoSided) != 0;
            // The override is changed only when sidedness differs from the last batch; one-sided
            // passes use the culling of their own shader pass.
            if (first || twoSided != ((batch.key & kShadowCasterKeyTwoSided) != 0))
                device.SetCullModeOverride(twoSided ? kCullOff : kNoCullOverride);
            int32_t passIndex = -1;
            const Tintrix::Pass* pass = passItem.shader != nullptr ? passItem.shader->GetShadowCasterPass(passItem.subShaderIndex, passIndex) : nullptr;
            // Recorded even when no pass was found, so later entries with the same state are
            // skipped without another look-up.
            batch = CasterBatchState { key.key, node.customPropertiesHash, normalBias, node.lodFade > 0.0f, pass != nullptr && passItem.material != nullptr };
            if (batch.applied)
                batcher.ApplyPass(context, *passItem.material, passItem.shader, *pass, node.capabilityFlags, false, nullptr);
            first = false;
        }
        if (batch.applied)
            batcher.Add(BatchDrawEntry { caster.nodeIndex, static_cast<uint32_t>(passItem.subMeshIndex) });
    }
    // Draws the last batch, which no later state change would flush, while its bias and culling
    // are still set.
    batcher.Flush();
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetCullModeOverride(kNoCullOverride);
}
