/*
 * Keeps lists of custom render textures and, once a frame, initialises and updates those that are
 * due by drawing into them. Add, the Queue calls and the realtime calls only fill lists; Step does
 * the work in a fixed order: material refreshes, per-texture frame work, initialisations, then
 * updates sorted by dependency. Each update walks the slices or faces of its target and draws the
 * zones in instalments with the texture's own material. The lists hold plain pointers, so Remove
 * has to run before a texture dies. One shared instance is made and deleted by the class functions
 * and driven from the player loop.
 */
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"

#include <algorithm>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const uint32_t kBlitMaterialHideFlags = 61;

enum
{
    kCubeFaceCount = 6,
    kDepthCompareAlways = 8,
};

CustomRenderTextureManager* s_Manager = nullptr;

// The index stands for the name in later material calls, so the constructor interns each name once
// and drawing passes integers.
int32_t InternName(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Takes out every copy, which matters for update requests, where one texture may be listed several
// times. The textures themselves are left alone.
void EraseAll(CustomRenderTextureManager::TextureList& list, const CustomRenderTexture* texture)
{
    CustomRenderTexture** end = std::remove(list.begin(), list.end(), texture);
    list.erase(end, list.end());
}

bool Contains(const CustomRenderTextureManager::TextureList& list, const CustomRenderTexture* texture)
{
    return std::find(list.begin(), list.end(), texture) != list.end();
}

ShaderPassContext& GetPassContext()
{
    if (ShaderPassContext* global = GetGlobalShaderPassContext())
        return *global;
    // Before graphics start (tests), passes apply with an empty context.
    static ShaderPassContext s_Empty;
    return s_Empty;
}

// Slice ranges are [first, end).
struct SliceRange
{
    int32_t first;
    int32_t end;
};

// Cubes update their six faces, volumes the slices their zones cover (all without zones, kept
// within the volume), everything else slice 0.
SliceRange GetUpdateSlices(const CustomRenderTexture& texture)
{
    const RenderTextureDescriptor& desc = texture.GetTexture().GetDescriptor();
    if (desc.dimension == CustomRenderTexture::kDimensionCube)
        return { 0, kCubeFaceCount };
    if (desc.dimension != CustomRenderTexture::kDimension3D)
        return { 0, 1 };
    if (texture.updateZones.empty())
        return { 0, desc.volumeDepth };
    // Pixel-space zones already count in slices; otherwise z is a fraction of the depth. With
    // depth 16, centre 0.5 and size 0.25 the first slice is (0.5 - 0.125) * 16 = 6 and the count
    // 4, giving [6, 10).
    const float scale = texture.updateZoneSpace == CustomRenderTexture::kZoneSpacePixel ? 1.0f : float(desc.volumeDepth);
    // These start values lose every comparison, so the first zone sets both bounds.
    int32_t first = INT32_MAX;
    int32_t end = INT32_MIN;
    for (const CustomRenderTextureUpdateZone& zone : texture.updateZones)
    {
        const int32_t low = static_cast<int32_t>((zone.center.z - zone.size.z * 0.5f) * scale);
        const int32_t depth = static_cast<int32_t>(zone.size.z * scale);
        // The result is one range around all zones, gaps included: zones over [0, 2) and [10, 12)
        // give [0, 12).
        first = std::min(first, low);
        end = std::max(end, low + depth);
    }
    // A range wholly outside the volume ends up with first at or past end, such as [20, 16) for
    // depth 16, and the caller's loop then draws nothing.
    return { std::max(first, 0), std::min(end, desc.volumeDepth) };
}

void SetSliceVectors(Material& material, const CustomRenderTexture& texture, int32_t slice, int32_t parametersName, int32_t infoName)
{
    const RenderTextureDescriptor& desc = texture.GetTexture().GetDescriptor();
    // In order: pixel-space flag, slice position as a fraction of the depth (slice 4 of 16 gives
    // 0.25), volume flag, unused zero. For cubes the slice is the face index.
    const float parameters[4] = { texture.updateZoneSpace == CustomRenderTexture::kZoneSpacePixel ? 1.0f : 0.0f,
        float(slice) / float(desc.volumeDepth), desc.dimension == CustomRenderTexture::kDimension3D ? 1.0f : 0.0f, 0.0f };
    const float info[4] = { float(desc.width), float(desc.height), float(desc.volumeDepth), float(slice) };
    material.SetSheetVector(parametersName, parameters);
    material.SetSheetVector(infoName, info);
}
}

CustomRenderTextureManager::CustomRenderTextureManager()
    : m_Textures(kMemDynamicArray)
    , m_InitializationRequests(kMemDynamicArray)
    , m_RealtimeInitializations(kMemDynamicArray)
    , m_RealtimeUpdates(kMemDynamicArray)
    , m_UpdateRequests(kMemDynamicArray)
    , m_MaterialRefreshes { TextureList(kMemDynamicArray), TextureList(kMemDynamicArray) }
{
    // These strings must match the uniform and property names the shaders declare.
    m_Names.centers = InternName("CustomRenderTextureCenters");
    m_Names.sizesAndRotations = InternName("CustomRenderTextureSizesAndRotations");
    m_Names.primitiveIDs = InternName("CustomRenderTexturePrimitiveIDs");
    m_Names.parameters = InternName("CustomRenderTextureParameters");
    m_Names.info = InternName("_CustomRenderTextureInfo");
    m_Names.selfTexture2D = InternName("_SelfTexture2D");
    m_Names.selfTexture3D = InternName("_SelfTexture3D");
    m_Names.selfTextureCube = InternName("_SelfTextureCube");
    m_Names.color = InternName("_Color");
    m_Names.mainTex = InternName("_MainTex");
}

CustomRenderTextureManager::~CustomRenderTextureManager()
{
    if (Material* blit = m_BlitMaterial)
        Object::DestroySingleObject(blit);
}

// Null until the first Step or a device reset has run CreateResources.
Material* CustomRenderTextureManager::GetBlitMaterial() const
{
    return m_BlitMaterial;
}

// Membership

void CustomRenderTextureManager::Add(CustomRenderTexture& texture)
{
    // A second entry would run the texture's UpdateFrame twice in one step.
    if (!Contains(m_Textures, &texture))
        m_Textures.push_back(&texture);
}

void CustomRenderTextureManager::Remove(CustomRenderTexture& texture)
{
    // Both refresh lists are included, since a request may sit in either. A pointer left in any
    // list would be dereferenced by a later step.
    for (TextureList* list : { &m_Textures, &m_InitializationRequests, &m_RealtimeInitializations, &m_RealtimeUpdates, &m_UpdateRequests,
             &m_MaterialRefreshes[0], &m_MaterialRefreshes[1] })
        EraseAll(*list, &texture);
    const InstanceID id = texture.GetInstanceID();
    // The texture has already left m_Textures, so only the others are visited; its own links are
    // cleared below.
    for (CustomRenderTexture* other : m_Textures)
        other->ForgetLinksTo(id);
    texture.dependencies.clear();
    texture.dependents.clear();
}

CustomRenderTexture* CustomRenderTextureManager::Find(InstanceID id) const
{
    for (CustomRenderTexture* texture : m_Textures)
    {
        if (texture->GetInstanceID() == id)
            return texture;
    }
    return nullptr;
}

void CustomRenderTextureManager::AddRealtimeInitialization(CustomRenderTexture& texture)
{
    if (!Contains(m_RealtimeInitializations, &texture))
        m_RealtimeInitializations.push_back(&texture);
}

void CustomRenderTextureManager::AddRealtimeUpdate(CustomRenderTexture& texture)
{
    if (Contains(m_RealtimeUpdates, &texture))
        return;
    m_RealtimeUpdates.push_back(&texture);
    // The new entry sits at the end regardless of what it reads, so the next step has to sort the
    // list again.
    m_ResortRealtimeUpdates = true;
}

void CustomRenderTextureManager::QueueMaterialRefresh(CustomRenderTexture& texture)
{
    // Requests go to the list the selector names. RefreshQueuedMaterials flips the selector before
    // it walks that list, so a request made during the walk lands in the other one.
    m_MaterialRefreshes[m_RefreshSelector == 1 ? 0 : 1].push_back(&texture);
}

void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture, int32_t count)
{
    if (texture.updateMode == CustomRenderTexture::kModeRealtime)
        return;
    // Each entry is one full update: a count of 3 draws the texture three times in the next step,
    // and zero or less adds nothing.
    for (int32_t request = 0; request < count; ++request)
        m_UpdateRequests.push_back(&texture);
}

void CustomRenderTextureManager::QueueInitialize(CustomRenderTexture& texture)
{
    // Real-time textures are initialised in each step from their own list, so a request would only
    // repeat the work.
    if (texture.initializationMode == CustomRenderTexture::kModeRealtime || Contains(m_InitializationRequests, &texture))
        return;
    m_InitializationRequests.push_back(&texture);
}

// The step

void CustomRenderTextureManager::Update(bool force)
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the frame stays 0. As m_LastFrame starts at -1, the first call steps
    // and later ones return unless forced.
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    if (frame == m_LastFrame && !force)
        return;
    m_LastFrame = frame;
    Step(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void CustomRenderTextureManager::Step(float deltaTime)
{
    if (!m_Initialized)
        CreateResources();
    RefreshQueuedMaterials();
    // The size is read again on each turn because UpdateFrame receives the manager and can change
    // its lists.
    for (size_t index = 0; index < m_Textures.size(); ++index)
        m_Textures[index]->UpdateFrame(deltaTime, *this);

    // Initialisations run before updates, so a texture with both requests ends up with its zones
    // drawn over the initial content.
    InitializeList(m_InitializationRequests);
    InitializeList(m_RealtimeInitializations);
    UpdateList(m_UpdateRequests, true);
    // The real-time list persists between steps and keeps its order, so it is sorted only after a
    // change; requests are a fresh list each time and are always sorted.
    UpdateList(m_RealtimeUpdates, m_ResortRealtimeUpdates);

    m_UpdateRequests.clear();
    m_InitializationRequests.clear();
    m_ResortRealtimeUpdates = false;
}

void CustomRenderTextureManager::CreateResources()
{
    // Runs again after a device reset, when the earlier material has to be destroyed before its
    // pointer is overwritten.
    if (Material* previous = m_BlitMaterial)
        Object::DestroySingleObject(previous);
    // Without its shader the material draws with the error shader.
    m_BlitMaterial = PPtr<Material>(Material::CreateMaterial(ScriptMapper::FindShader("Hidden/BlitCopy"), kBlitMaterialHideFlags));
    // Without a device the depth state stays null, which UpdateSlice checks before setting it.
    if (IsGfxDevice())
    {
        DepthStateDesc depth;
        depth.depthWrite = 0;
        depth.depthFunc = kDepthCompareAlways;
        m_DepthState = GetGfxDevice().CreateDepthState(depth);
    }
    m_Initialized = true;
}

// Refreshing may queue further textures; they land in the other list, drained next.
void CustomRenderTextureManager::RefreshQueuedMaterials()
{
    for (;;)
    {
        TextureList& list = m_MaterialRefreshes[m_RefreshSelector == 1 ? 0 : 1];
        // The list not selected is empty whenever control gets here, so an empty selected list
        // means nothing is waiting.
        if (list.empty())
            return;
        // Flipped before the walk, so that new requests cannot grow the list being walked. With
        // selector 1 the first list is drained while requests go to the second, which the next
        // turn picks up.
        m_RefreshSelector ^= 1;
        for (size_t index = 0; index < list.size(); ++index)
            list[index]->RefreshMaterialState(*this);
        list.clear();
    }
}

void CustomRenderTextureManager::OnDeviceResourcesRecreated()
{
    // Comes first so that the redraws queued below use the new material and depth state.
    CreateResources();
    for (CustomRenderTexture* texture : m_Textures)
    {
        ResetMaterialArrays(*texture);
        // Both calls ignore textures in real-time mode, which are redrawn from their own lists
        // instead.
        QueueInitialize(*texture);
        QueueUpdate(*texture, 1);
    }
}

void CustomRenderTextureManager::ResetMaterialArrays(CustomRenderTexture& texture)
{
    Material* material = texture.material;
    if (material == nullptr)
        return;
    // Sized for the vector arrays, at four floats a zone; the ID array below reads just the first
    // quarter.
    const float zeros[kCustomRenderTextureZonesPerDraw * 4] = {};
    material->SetVectorArray(m_Names.centers, zeros, kCustomRenderTextureZonesPerDraw);
    material->SetVectorArray(m_Names.sizesAndRotations, zeros, kCustomRenderTextureZonesPerDraw);
    material->SetFloatArray(m_Names.primitiveIDs, zeros, kCustomRenderTextureZonesPerDraw);
}

// Ordering

void CustomRenderTextureManager::SortByDependencies(TextureList& textures) const
{
    const size_t count = textures.size();
    if (count < 2)
        return;
    // Every texture's closure, one after another; texture i's runs from starts[i] to starts[i + 1].
    dynamic_array<InstanceID> closures(kMemTempAlloc);
    dynamic_array<size_t> starts(kMemTempAlloc);
    // Take the list C, A, B, where C reads B and B reads A. A has an empty closure and is placed
    // first; C must wait for B, so B follows, and C comes last.
    for (size_t index = 0; index < count; ++index)
    {
        starts.push_back(closures.size());
        dynamic_array<InstanceID> closure(kMemTempAlloc);
        textures[index]->CollectDependencies(*this, closure);
        for (InstanceID id : closure)
            closures.push_back(id);
    }
    // The extra end mark lets closureEnd read starts[index + 1] for the last texture too.
    starts.push_back(closures.size());
    auto closureBegin = [&](size_t index) { return closures.begin() + starts[index]; };
    auto closureEnd = [&](size_t index) { return closures.begin() + starts[index + 1]; };

    TextureList sorted(kMemTempAlloc);
    dynamic_array<uint8_t> placed(kMemTempAlloc);
    placed.resize_initialized(count, 0);
    auto isPlaced = [&](InstanceID id) {
        // The first entry with the ID answers for the texture when it is listed more than once.
        for (size_t index = 0; index < count; ++index)
        {
            if (textures[index]->GetInstanceID() == id)
                return placed[index] != 0;
        }
        // A texture outside the list is not drawn in this pass, so waiting for it would never end.
        return true;  // not in this list
    };
    auto place = [&](size_t index) {
        placed[index] = 1;
        sorted.push_back(textures[index]);
    };
    for (size_t index = 0; index < count; ++index)
    {
        if (closureBegin(index) == closureEnd(index))
            place(index);
    }
    // Each turn places exactly one texture, so the loop ends even when dependencies form a cycle.
    while (sorted.size() < count)
    {
        size_t next = count;
        size_t firstLeft = count;
        for (size_t index = 0; index < count && next == count; ++index)
        {
            if (placed[index] != 0)
                continue;
            firstLeft = std::min(firstLeft, index);
            if (std::all_of(closureBegin(index), closureEnd(index), isPlaced))
                next = index;
        }
        // A cycle: the first texture left goes next.
        place(next != count ? next : firstLeft);
    }
    for (size_t index = 0; index < count; ++index)
        textures[index] = sorted[index];
}

// Drawing

void CustomRenderTextureManager::InitializeList(const TextureList& textures)
{
    if (textures.empty())
        return;
    RenderTexture* active = RenderTexture::GetActive();
    bool restore = false;
    for (size_t index = 0; index < textures.size(); ++index)
    {
        CustomRenderTexture& texture = *textures[index];
        const RenderTextureDescriptor& desc = texture.GetTexture().GetDescriptor();
        const int32_t slices = desc.dimension == CustomRenderTexture::kDimension2D ? 1 : desc.dimension == CustomRenderTexture::kDimensionCube ? kCubeFaceCount : desc.volumeDepth;
        for (int32_t slice = 0; slice < slices; ++slice)
        {
            // A face of -1 means the target is not a cube; volumes select their slice through
            // depthSlice instead.
            const int32_t face = desc.dimension == CustomRenderTexture::kDimensionCube ? slice : -1;
            const int32_t depthSlice = desc.dimension == CustomRenderTexture::kDimension3D ? slice : 0;
            RenderTexture::SetActive(texture.GetRenderTarget(), 0, face, depthSlice);
            InitializeSlice(texture, slice);
            // Updates draw into the render target while sampling the texture itself, so both
            // buffers need the initial content.
            if (texture.IsDoubleBuffered())
            {
                RenderTexture::SetActive(&texture.GetTexture(), 0, face, depthSlice);
                InitializeSlice(texture, slice);
                restore = true;
            }
        }
    }
    if (restore)
        RenderTexture::SetActive(active, 0, -1, 0);
}

// Draws into the target made current by the caller.
void CustomRenderTextureManager::InitializeSlice(CustomRenderTexture& texture, int32_t slice)
{
    if (!IsGfxDevice())
        return;
    const RenderTextureDescriptor& desc = texture.GetTexture().GetDescriptor();
    const int32_t face = desc.dimension == CustomRenderTexture::kDimensionCube ? slice : -1;
    const int32_t depthSlice = desc.dimension == CustomRenderTexture::kDimension3D ? slice : 0;
    RenderTexture* target = RenderTexture::GetActive();
    const Vector2f unitScale(1.0f, 1.0f);
    const Vector2f noOffset(0.0f, 0.0f);
    Material* initialization = texture.initializationMaterial;
    // The sources are tried in order: the initialisation material, then the texture tinted through
    // the blit material, then a plain clear. A material source with no material set falls through
    // to the others.
    if (texture.initializationSource == CustomRenderTexture::kInitializationSourceMaterial && initialization != nullptr)
    {
        SetSliceVectors(*initialization, texture, slice, m_Names.parameters, m_Names.info);
        ImageFilters::BlitWithMaterial(GetPassContext(), nullptr, target, depthSlice, initialization, 0, 0, face, unitScale, noOffset);
        return;
    }
    Texture* source = texture.initializationTexture;
    Material* blit = m_BlitMaterial;
    if (source == nullptr || blit == nullptr)
    {
        GetGfxDevice().Clear(kGfxClearColor, texture.initializationColor, 1.0f, 0);
        return;
    }
    blit->SetColor(m_Names.color, texture.initializationColor);
    blit->SetTextureProperty(m_Names.mainTex, source);
    ImageFilters::BlitWithMaterial(GetPassContext(), source, target, depthSlice, blit, 0, 0, face, unitScale, noOffset);
}

void CustomRenderTextureManager::UpdateList(TextureList& textures, bool sort)
{
    if (textures.empty())
        return;
    if (sort)
        SortByDependencies(textures);
    RenderTexture* active = RenderTexture::GetActive();
    bool drew = false;
    // The compound assignment does not short-circuit, so every texture is updated even after one
    // has drawn.
    for (size_t index = 0; index < textures.size(); ++index)
        drew |= UpdateTexture(*textures[index]);
    if (drew)
        RenderTexture::SetActive(active, 0, -1, 0);
}

// True when a slice was drawn.
bool CustomRenderTextureManager::UpdateTexture(CustomRenderTexture& texture)
{
    // With a period of 0.5 a real-time texture waits at 0.2 elapsed and draws at 0.5. Textures in
    // other modes come from explicit requests and ignore the period.
    if (texture.updateMode == CustomRenderTexture::kModeRealtime && texture.updatePeriod > texture.elapsedTime)
        return false;
    // Time beyond the period is dropped, not carried over: 0.6 elapsed restarts from zero as well.
    texture.elapsedTime = 0.0f;
    texture.CopyBackBuffer();
    const RenderTextureDescriptor& desc = texture.GetTexture().GetDescriptor();
    const SliceRange slices = GetUpdateSlices(texture);
    bool drew = false;
    for (int32_t slice = slices.first; slice < slices.end; ++slice)
    {
        const bool cube = desc.dimension == CustomRenderTexture::kDimensionCube;
        // Bit n stands for face n, so a mask of 5 updates faces 0 and 2.
        if (cube && (texture.cubeFaceMask & (1u << slice)) == 0)
            continue;
        RenderTexture::SetActive(texture.GetRenderTarget(), 0, cube ? slice : -1, desc.dimension == CustomRenderTexture::kDimension3D ? slice : 0);
        UpdateSlice(texture, slice);
        // Set as soon as the active target was changed, even if UpdateSlice returned early for
        // want of a material, because UpdateList restores the old target on it.
        drew = true;
    }
    ++texture.updateCount;
    return drew;
}

void CustomRenderTextureManager::UpdateSlice(CustomRenderTexture& texture, int32_t slice)
{
    Material* material = texture.material;
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderTextureDescriptor& desc = texture.GetTexture().GetDescriptor();
    device.SetViewport(RectInt(0, 0, desc.width, desc.height));
    SetSliceVectors(*material, texture, slice, m_Names.parameters, m_Names.info);
    // Only a double-buffered texture can read its earlier content; otherwise the shader would
    // sample the target being drawn.
    RenderTexture* self = texture.IsDoubleBuffered() ? &texture.GetTexture() : nullptr;
    // The slots of the other dimensions are set to null, so nothing from an earlier use of a
    // shared material stays bound.
    material->SetTextureProperty(m_Names.selfTexture2D, desc.dimension == CustomRenderTexture::kDimension2D ? self : nullptr);
    material->SetTextureProperty(m_Names.selfTexture3D, desc.dimension == CustomRenderTexture::kDimension3D ? self : nullptr);
    material->SetTextureProperty(m_Names.selfTextureCube, desc.dimension == CustomRenderTexture::kDimensionCube ? self : nullptr);
    if (m_DepthState != nullptr)
        device.SetDepthState(m_DepthState);

    // Zone data lies in flat arrays shared by all draw passes. With counts of 16 and 4 the second
    // pass starts at zone 16.
    int32_t firstZone = 0;
    for (size_t index = 0; index < texture.zoneDrawPasses.size(); ++index)
    {
        const CustomRenderTextureDrawPass& draw = texture.zoneDrawPasses[index];
        // The first pass needs no copy because UpdateTexture made one before the slices; a later
        // pass asks for it to see what earlier passes drew.
        if (index > 0 && draw.needsSwap)
            texture.CopyBackBuffer();
        const int32_t pass = draw.pass == -1 ? texture.defaultPass : draw.pass;
        // Passed as plain floats, four to a vector, while the count is in vectors. The arrays are
        // set before SetPass, so that the pass is applied with this batch's values.
        material->SetVectorArray(m_Names.centers, &texture.zoneCenters[firstZone].x, draw.count);
        material->SetVectorArray(m_Names.sizesAndRotations, &texture.zoneSizesAndRotations[firstZone].x, draw.count);
        // The ids are float bit patterns already.
        material->SetFloatArray(m_Names.primitiveIDs, reinterpret_cast<const float*>(&texture.zonePrimitiveIDs[firstZone]), draw.count);
        material->SetPass(pass, GetPassContext());
        // No vertex buffer is bound: the vertex shader builds two triangles per zone from the
        // vertex index, so 3 zones take 18 vertices.
        device.DrawNullGeometry(0, draw.count * 6, 1);
        firstZone += draw.count;
    }
}

// Start-up, shut-down and the step

void CustomRenderTextureManager::InitializeClass()
{
    // A repeated call keeps the existing manager and its lists.
    if (s_Manager == nullptr)
        s_Manager = NewObjectWithLabel<CustomRenderTextureManager>(kMemTexture);
}

void CustomRenderTextureManager::CleanupClass()
{
    CustomRenderTextureManager* manager = s_Manager;
    // Cleared before the delete, so that code reached from the destructor gets null instead of a
    // half-destroyed manager.
    s_Manager = nullptr;
    if (manager != nullptr)
        DeleteObjectWithLabel(manager, kMemTexture);
}

CustomRenderTextureManager* GetCustomRenderTextureManagerPtr()
{
    return s_Manager;
}

void UpdateCustomRenderTexturesStep()
{
    // The order matters: the device is fetched only once IsGfxDevice has confirmed there is one. A
    // skipped frame leaves queued requests in place for the next step.
    if (s_Manager == nullptr || !IsGraphicsActive() || !IsGfxDevice() || !GetGfxDevice().IsValidState())
        return;
    s_Manager->Update(false);
}
