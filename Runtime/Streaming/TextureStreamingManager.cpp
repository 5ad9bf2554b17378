/*
 * Keeps a table of streamable textures and one of renderers, and lets a job work out, a slice of
 * renderers at a time, which mip level each texture should hold. Registration fills m_Data, whose
 * texture and renderer records share their indices with m_StreamedTextures and m_Renderers. Each
 * running Update waits for the last job, turns its results into upload requests, refreshes the
 * next slice and schedules another job, which holds its own references to m_Data and m_Results
 * until SyncJob drops them. When streaming is switched off or the budget is 0, Update instead
 * requests the restored levels within the same request limit.
 */
#include "Runtime/Streaming/TextureStreamingManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"

namespace
{
// A texture with a single mip has no smaller level to fall back on, and an empty stream path
// leaves nothing to load levels from, so either makes it non-streamed. The const_cast is there
// because GetStreamData is not const.
bool IsStreamable(const Texture2D& texture)
{
    return texture.GetStreamingMipmaps() && texture.GetMipmapCount() > 1 && !const_cast<Texture2D&>(texture).GetStreamData().path.empty();
}

// The length of one of the first three columns is the scale along that axis, and rotation does not
// change it: a column of (3, 4, 0) gives 5. The fourth row is left out.
float ColumnLength(const Matrix4x4f& matrix, int column)
{
    const float x = matrix.Get(0, column);
    const float y = matrix.Get(1, column);
    const float z = matrix.Get(2, column);
    return std::sqrt(x * x + y * y + z * z);
}

// World-space size of a texture's mapping on a renderer: the mesh's coordinate density scaled
// by the renderer's axes, per tiled repeat.
float CalculateTextureMetric(const Mesh& mesh, int32_t channel, float tilingX, float tilingY, const Matrix4x4f& localToWorld)
{
    // Dividing by the tiling area shrinks the metric as the texture repeats more often: a mesh
    // metric of 8 with unit axes and a tiling of 2 by 2 gives 8 * 1 / 4 = 2. An area at or below
    // 1e-6 returns 1 before it can reach the division.
    const float area = tilingX * tilingY;
    if (area <= 1e-6f)
        return 1.0f;
    const float scale = ColumnLength(localToWorld, 0) * ColumnLength(localToWorld, 1) * ColumnLength(localToWorld, 2);
    const float metric = mesh.GetMeshMetric(channel) * scale / area;
    // A metric that is practically zero, for instance from a renderer flattened to scale 0 on one
    // axis, becomes 1 as well, so no entry carries a vanishing value.
    return metric < 1e-6f ? 1.0f : metric;
}

// The mesh is found through a MeshFilter on the same game object. A renderer without a game object
// or a filter gives null, and RebuildEntries then stops early.
Mesh* GetRendererMesh(const Renderer& renderer)
{
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    const MeshFilter* filter = static_cast<const MeshFilter*>(gameObject->QueryComponentByType(&MeshFilter::s_TypeRecord));
    return filter != nullptr ? filter->GetMesh() : nullptr;
}

// Ids may outlive their object or name one of another type. Both cases give null, so the
// static_cast runs only after the type check, and callers must test the result.
template<class T>
T* ResolveObject(InstanceID id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->IsDerivedFrom(&T::s_TypeRecord) ? static_cast<T*>(object) : nullptr;
}

// Appends to the list and never clears it, so on-screen cameras, off-screen cameras and extra
// viewpoints can share one array. Ids that no longer resolve to a camera are skipped. The viewport
// height is cut to whole pixels.
void AddCameraViewpoints(const RenderManager::CameraList& cameras, dynamic_array<TextureStreamingCamera>& out)
{
    for (InstanceID id : cameras)
    {
        const Camera* camera = ResolveObject<Camera>(id);
        if (camera == nullptr)
            continue;
        const Rectf viewport = camera->GetScreenViewportRect();
        out.push_back({ camera->GetOrthographic(), camera->GetPosition(), camera->GetFov(), camera->GetOrthographicSize(), static_cast<int32_t>(viewport.height), 0 });
    }
}
}

TextureStreamingManager::TextureStreamingManager()
    : m_ExtraViewpoints(kMemTextureStreaming)
    , m_Data(NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, kMemTextureStreaming))
    , m_Results(NewObjectWithLabel<TextureStreamingResults>(kMemTextureStreaming, kMemTextureStreaming))
    , m_NonStreamedTextures(kMemTextureStreaming)
    , m_StreamedTextures(kMemTextureStreaming)
    , m_Renderers(kMemTextureStreaming)
    , m_Job(kMemTextureStreaming)
{
}

// The job reads both blocks and m_Job itself, so it must be finished before the manager's
// references are released and its members destroyed.
TextureStreamingManager::~TextureStreamingManager()
{
    SyncJob();
    m_Data->Release();
    m_Results->Release();
}

// Settings

bool TextureStreamingManager::CanStream() const
{
    return GetGraphicsCaps().hasMipStreaming;
}

// Three conditions must hold together: the device can stream, the manager is active and the budget
// is not 0. Being active alone is therefore not enough for Update to schedule jobs.
bool TextureStreamingManager::IsRunning() const
{
    return CanStream() && m_Active && m_Budget != 0;
}

void TextureStreamingManager::SetActive(bool active)
{
    if (active == m_Active)
        return;
    // The flag must change before Reactivate, which reads it to choose between emptying the
    // results and registering objects.
    m_Active = active;
    Reactivate();
    m_Statistics.currentBytes = ~0ull;
    if (active)
    {
        m_SetUp = m_SetUp || CanStream();
        return;
    }
    // Reactivate has just emptied the results, so this sizes them again and points each live
    // texture at the global texture limit. The pending flag then makes later updates issue the
    // requests that get there.
    ResetTargets();
    m_RestorePending = true;
    m_StatisticsDirty = true;
}

// Can be called repeatedly. Textures are registered only the first time, while scene renderers are
// registered on each activation, where AddRenderer recognises those already in the table.
void TextureStreamingManager::Reactivate()
{
    SyncJob();
    if (!CanStream() || !m_Active)
    {
        EditResults().Setup(0, 0);
        return;
    }
    if (!m_SetUp)
    {
        // Must be set before the registration calls below, because AddTexture and AddRenderer
        // return at once while the manager is not set up.
        m_SetUp = true;
        RegisterAllTextures();
    }
    EditResults().SetRenderersPerFrame(m_RenderersPerFrame);
    RegisterSceneRenderers();
}

void TextureStreamingManager::RegisterAllTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Texture2D::s_TypeRecord, textures, false);
    for (Object* texture : textures)
        AddTexture(*static_cast<Texture2D*>(texture));
}

void TextureStreamingManager::RegisterSceneRenderers()
{
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Renderer::s_TypeRecord, renderers, false);
    for (Object* object : renderers)
    {
        Renderer& renderer = *static_cast<Renderer*>(object);
        if (renderer.IsInScene())
            AddRenderer(renderer);
    }
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    // Negative values and NaN fail the comparison and become 0. Otherwise the fraction is cut to
    // whole bytes: 0.5 gives 524288, and a positive value worth less than one byte also ends up as
    // 0, which stops streaming.
    const uint64_t bytes = megabytes > 0.0f ? static_cast<uint64_t>(static_cast<double>(megabytes) * 1024.0 * 1024.0) : 0;
    if (bytes == m_Budget)
        return;
    m_Budget = bytes;
    m_StatisticsDirty = true;
    if (bytes != 0)
        return;
    ResetTargets();
    m_RestorePending = true;
}

void TextureStreamingManager::SetRenderersPerFrame(int32_t count)
{
    // The value is stored even when streaming is off, and Reactivate passes it to the results
    // later. Only an active manager on a capable device applies it at once, after waiting for the
    // job.
    m_RenderersPerFrame = count;
    if (CanStream() && m_Active)
    {
        SyncJob();
        EditResults().SetRenderersPerFrame(count);
    }
}

int32_t TextureStreamingManager::GetSliceCount() const
{
    return m_Results->sliceCount;
}

void TextureStreamingManager::ResetTargets()
{
    SyncJob();
    TextureStreamingResults& results = EditResults();
    const uint8_t level = static_cast<uint8_t>(std::clamp(Texture::GetMasterTextureLimit(), 0, 127));
    // Results may be empty or sized for an earlier texture count. The loop below indexes
    // m_StreamedTextures by result position, so the two must describe the same records first.
    if (results.textureResults.size() != m_Data->GetTextures().size())
        results.Setup(static_cast<int32_t>(m_Data->GetTextures().size()), static_cast<int32_t>(m_Renderers.size()));
    for (size_t index = 0; index < results.textureResults.size(); ++index)
    {
        if (m_StreamedTextures[index] == nullptr)
            continue;
        // Computed and target level are set together, so nothing left over from the last job's
        // calculation remains for this texture.
        results.textureResults[index].computedLevel = level;
        results.textureResults[index].targetLevel = level;
    }
}

// Clears the measured figure back to all bits until the caller fills it in. The requestsIssued
// counter is left alone and keeps counting across frames.
void TextureStreamingManager::ResetStatistics()
{
    m_Statistics.nonStreamedBytes = m_NonStreamedBytes;
    m_Statistics.budget = m_Budget;
    m_Statistics.currentBytes = ~0ull;
}

// Registration

void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    // An index other than -1 means the texture is already registered, as streamed or not, so
    // adding it twice neither duplicates it nor counts its bytes twice.
    if (!m_SetUp || texture.GetStreamingIndex() != -1)
        return;
    m_StatisticsDirty = true;
    if (!IsStreamable(texture))
    {
        // Non-streamed textures use the same index field on the texture, but it counts positions
        // in their own list. Index 3 can thus belong to one streamed and one non-streamed texture,
        // so other methods compare the stored pointer before trusting an index.
        texture.SetStreamingIndex(static_cast<int32_t>(m_NonStreamedTextures.size()));
        m_NonStreamedTextures.push_back(&texture);
        m_NonStreamedBytes += texture.GetCompleteImageSize();
        return;
    }
    // Never a level the texture lacks.
    const int32_t wanted = std::max(GetInitialLevelReduction(), Texture::GetMasterTextureLimit());
    // With a reduction of 2, a global limit of 0 and 10 mips this gives clamp(2, 0, 9) = 2. A
    // texture with only 2 mips gets 1, its last level.
    const uint8_t initialLevel = static_cast<uint8_t>(std::clamp(wanted, 0, std::max(texture.GetMipmapCount() - 1, 0)));
    const int32_t index = EditData().AddTexture(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat(), kStreamingAutomaticLevel,
        texture.GetStreamingMipmapsPriority(), initialLevel);
    // The returned index may lie inside the table or past its end. The table grows only in the
    // second case, with null in the new places.
    if (static_cast<size_t>(index) >= m_StreamedTextures.size())
        m_StreamedTextures.resize_initialized(index + 1, nullptr);
    m_StreamedTextures[index] = &texture;
    ++m_StreamedTextureCount;
    texture.SetStreamingIndex(index);
}

bool TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int32_t index = texture.GetStreamingIndex();
    if (index == -1)
        return false;
    if (static_cast<size_t>(index) < m_StreamedTextures.size() && m_StreamedTextures[index] == &texture)
    {
        m_StatisticsDirty = true;
        texture.SetStreamingIndex(-1);
        EditData().RemoveTexture(index);
        // The slot is set to null and not closed up, because the other textures, the renderer
        // entries and the job's results refer to textures by index.
        m_StreamedTextures[index] = nullptr;
        --m_StreamedTextureCount;
        return true;
    }
    // An index this manager did not give is left alone.
    if (static_cast<size_t>(index) >= m_NonStreamedTextures.size() || m_NonStreamedTextures[index] != &texture)
        return false;
    m_StatisticsDirty = true;
    texture.SetStreamingIndex(-1);
    // The image size is read again here and may differ from what was added, so the subtraction is
    // capped to keep the unsigned total from wrapping below 0.
    m_NonStreamedBytes -= std::min(m_NonStreamedBytes, texture.GetCompleteImageSize());
    // Swap-remove: the last texture moves into the gap and takes over its index, which keeps the
    // list dense. If the removed texture was itself the last, the move has just given it an index
    // again, hence the reset to -1 below.
    Texture2D* last = m_NonStreamedTextures.back();
    m_NonStreamedTextures[index] = last;
    last->SetStreamingIndex(index);
    m_NonStreamedTextures.pop_back();
    if (last == &texture)
        texture.SetStreamingIndex(-1);
    return true;
}

void TextureStreamingManager::AddRenderer(Renderer& renderer)
{
    if (!m_SetUp)
        return;
    if (m_Data->ShouldCompact(0.2))
        Compact();
    int32_t index = renderer.GetTextureStreamingIndex();
    // The index counts only if the table holds this very renderer there. A stale index leads to a
    // new record, while a registered renderer keeps its record and merely has its activity
    // refreshed.
    if (index < 0 || static_cast<size_t>(index) >= m_Renderers.size() || m_Renderers[index] != &renderer)
    {
        // The new record and the push_back below must go together, since the record's index is
        // used directly as the position in m_Renderers.
        index = EditData().AddRenderer();
        renderer.SetTextureStreamingIndex(index);
        m_Renderers.push_back(&renderer);
    }
    RefreshActivity(index, false);
}

bool TextureStreamingManager::RemoveRenderer(Renderer& renderer)
{
    const int32_t index = renderer.GetTextureStreamingIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_Renderers.size() || m_Renderers[index] != &renderer)
        return false;
    EditData().RemoveRenderer(index);
    Renderer* last = m_Renderers.back();
    m_Renderers[index] = last;
    last->SetTextureStreamingIndex(index);
    m_Renderers.pop_back();
    // Must come after the index given to the moved renderer: when the removed renderer is the last
    // one, both calls act on the same object and -1 has to win.
    renderer.SetTextureStreamingIndex(-1);
    return true;
}

void TextureStreamingManager::OnMaterialTextureSet(Material& material)
{
    // Only a material that names an owning renderer is handled. An owner id that resolves to no
    // renderer, or to one that is not registered, ends the call without changes.
    const Renderer* owner = ResolveObject<Renderer>(material.GetOwnerRendererID());
    if (owner == nullptr)
        return;
    const int32_t index = owner->GetTextureStreamingIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_Renderers.size() || m_Renderers[index] != owner)
        return;
    // The old entries go at once, while new ones are built when the renderer's slice comes up. If
    // the renderer is inactive no rebuild is flagged now, but becoming active later flags it.
    EditData().FreeEntries(index);
    RefreshActivity(index, true);
}

int32_t TextureStreamingManager::GetLoadedLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    // The pointer comparison also turns away non-streamed textures, whose index refers to the
    // other list and could otherwise read a stranger's record.
    if (index < 0 || static_cast<size_t>(index) >= m_StreamedTextures.size() || m_StreamedTextures[index] != &texture)
        return 0;
    return m_Data->GetTextures()[index].GetLoadedLevel();
}

int32_t TextureStreamingManager::GetRequestedLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_StreamedTextures.size() || m_StreamedTextures[index] != &texture)
        return 0;
    return m_Data->GetTextures()[index].requestedLevel;
}

// Renderer records

void TextureStreamingManager::RefreshActivity(int32_t rendererIndex, bool force)
{
    const Renderer& renderer = *m_Renderers[rendererIndex];
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive() && renderer.GetEnabled();
    const uint32_t flags = m_Data->GetRenderers()[rendererIndex].countAndFlags;
    const bool wasActive = (flags & TextureStreamingRenderer::kActiveBit) != 0;
    uint32_t updated = flags & ~TextureStreamingRenderer::kActiveBit;
    if (active)
        updated |= TextureStreamingRenderer::kActiveBit;
    if (active && (!wasActive || force))
        updated |= TextureStreamingRenderer::kRebuildBit;
    // Writing only on a change means an unchanged renderer causes no EditData call here.
    if (updated != flags)
        EditData().GetRenderers()[rendererIndex].countAndFlags = updated;
}

// Gathers the entries in a temporary array first, because AllocateEntries needs the final count.
// The block is then replaced as a whole. A texture used in several slots gets one entry for each
// use, with that slot's own tiling.
void TextureStreamingManager::RebuildEntries(int32_t rendererIndex)
{
    Renderer& renderer = *m_Renderers[rendererIndex];
    const Mesh* mesh = GetRendererMesh(renderer);
    if (mesh == nullptr)
        return;
    const uint32_t channels = mesh->GetVertexData().channelMask;
    const bool hasUV0 = (channels & (1u << kVertexChannelTexCoord0)) != 0;
    const bool hasUV1 = (channels & (1u << (kVertexChannelTexCoord0 + 1))) != 0;
    const Matrix4x4f& localToWorld = renderer.GetWorldMatrix();
    TextureStreamingData& data = EditData();

    dynamic_array<TextureStreamingEntry> entries(kMemTempAlloc);
    auto addTexture = [&](Texture* candidate, int32_t channel, float tilingX, float tilingY) {
        if (candidate == nullptr || !candidate->IsDerivedFrom(&Texture2D::s_TypeRecord))
            return;
        Texture2D* texture = static_cast<Texture2D*>(candidate);
        const int32_t index = texture->GetStreamingIndex();
        // Only textures in the streamed table get entries. Null textures, other texture types and
        // non-streamed ones are passed over.
        if (index < 0 || static_cast<size_t>(index) >= m_StreamedTextures.size() || m_StreamedTextures[index] != texture)
            return;
        entries.push_back({ index, CalculateTextureMetric(*mesh, channel, tilingX, tilingY, localToWorld) });
        data.GetTextures()[index].SetReferenced();
    };
    if (hasUV0)
    {
        for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            const Material* material = ResolveObject<Material>(renderer.GetMaterialID(slot));
            if (material == nullptr)
                continue;
            for (const auto& [nameID, texEnv] : material->GetSavedProperties().m_TexEnvs)
                addTexture(ResolveObject<Texture>(texEnv.m_Texture.GetInstanceID()), 0, texEnv.m_Scale.x, texEnv.m_Scale.y);
        }
    }
    const LightmapSettings* lightmapSettings = GetLightmapSettings();
    // An index at or beyond the end of the lightmap list means the renderer has no lightmap, so no
    // entry is added. The renderer's own lightmap scale takes the place of a material tiling.
    if ((hasUV0 || hasUV1) && lightmapSettings != nullptr && renderer.m_LightmapIndex < lightmapSettings->GetLightmaps().size())
    {
        const LightmapData& lightmap = lightmapSettings->GetLightmaps()[renderer.m_LightmapIndex];
        const Vector4f& scale = renderer.m_LightmapTilingOffset;
        addTexture(ResolveObject<Texture>(lightmap.m_Lightmap.GetInstanceID()), 1, scale.x, scale.y);
        addTexture(ResolveObject<Texture>(lightmap.m_DirLightmap.GetInstanceID()), 1, scale.x, scale.y);
    }

    // Old entries are freed even when no new ones were found, so a renderer that lost its textures
    // stops referring to them.
    data.FreeEntries(rendererIndex);
    if (entries.empty())
        return;
    TextureStreamingEntry* block = data.AllocateEntries(rendererIndex, static_cast<uint32_t>(entries.size()));
    std::copy(entries.begin(), entries.end(), block);
}

// The frame

void TextureStreamingManager::SyncJob()
{
    if (!m_JobScheduled)
        return;
    CompleteJobFence(m_JobFence);
    m_JobScheduled = false;
    const_cast<TextureStreamingData*>(m_Job.data)->Release();
    m_Job.results->Release();
    m_Job.data = nullptr;
    m_Job.results = nullptr;
}

void TextureStreamingManager::Shutdown()
{
    SyncJob();
    for (Texture2D* texture : m_NonStreamedTextures)
        texture->SetStreamingIndex(-1);
    for (Texture2D* texture : m_StreamedTextures)
    {
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    }
    for (Renderer* renderer : m_Renderers)
        renderer->SetTextureStreamingIndex(-1);
    m_NonStreamedTextures.clear();
    m_StreamedTextures.clear();
    m_Renderers.clear();
    m_StreamedTextureCount = 0;
    m_NonStreamedBytes = 0;
    m_PendingRequests = 0;
    m_SliceCounter = 0;
    m_JobHasRun = false;
    m_SetUp = false;
    m_Active = false;
    m_RestorePending = false;
    m_Data->Release();
    m_Results->Release();
    m_Data = NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, kMemTextureStreaming);
    m_Results = NewObjectWithLabel<TextureStreamingResults>(kMemTextureStreaming, kMemTextureStreaming);
    // The fresh results block does not know the kept setting, so it is passed on here.
    m_Results->SetRenderersPerFrame(m_RenderersPerFrame);
}

void TextureStreamingManager::Update()
{
    if (!m_SetUp)
    {
        // Settings applied before the device could stream take effect once it can.
        if (!m_Active || !CanStream())
            return;
        Reactivate();
    }
    // The wait comes before everything else, since the steps below read the results and edit the
    // data. Completed requests are counted next, so that the places they free can be used in this
    // same update.
    SyncJob();
    if (m_PendingRequests > 0)
        CountCompletedRequests();
    if (IsRunning())
    {
        ResetStatistics();
        // Until a job has been scheduled the results hold no figures or load list worth using, so
        // the statistics keep their reset values and no request is issued.
        if (m_JobHasRun)
        {
            const TextureStreamingFigures& figures = m_Results->figures;
            m_Statistics.currentBytes = figures.currentBytes;
            m_Statistics.targetBytes = figures.targetBytes;
            m_Statistics.desiredBytes = figures.desiredBytes;
            m_Statistics.fullResolutionBytes = figures.fullResolutionBytes;
            IssueRequests();
        }
        if (m_Data->ShouldCompact(0.1))
            Compact();
        // The slice count can shrink when renderers go away or the slice size changes, so the
        // counter is checked before use and starts over at 0.
        if (m_SliceCounter >= m_Results->sliceCount)
            m_SliceCounter = 0;
        RefreshSlice(m_SliceCounter);
        PrepareAndScheduleJob(m_SliceCounter);
        ++m_SliceCounter;
    }
    else
    {
        if (m_RestorePending)
            Restore();
        if (m_StatisticsDirty)
            UpdateRestStatistics();
    }
    // Cleared on both paths, so viewpoints added while streaming rests do not pile up. The job has
    // its own copy of the list by now.
    m_ExtraViewpoints.clear();
}

// A record whose requested and loaded levels differ has an upload in flight. Once the upload
// reports completion, the requested level becomes the loaded one. The pending number is counted
// afresh, so removed textures, or a texture asked twice before finishing, do not distort it for
// long.
void TextureStreamingManager::CountCompletedRequests()
{
    int32_t pending = 0;
    for (size_t index = 0; index < m_StreamedTextures.size(); ++index)
    {
        Texture2D* texture = m_StreamedTextures[index];
        const TextureStreamingTexture& record = m_Data->GetTextures()[index];
        if (texture == nullptr || record.requestedLevel == record.GetLoadedLevel())
            continue;
        if (texture->IsStreamedUploadComplete())
            EditData().GetTextures()[index].SetLoadedLevel(record.requestedLevel);
        else
            ++pending;
    }
    m_PendingRequests = pending;
}

int32_t TextureStreamingManager::GetRequestAllowance() const
{
    // Lowering the limit while uploads are in flight can leave more pending than allowed: a limit
    // of 16 with 20 pending gives 0, not -4.
    return std::max(m_MaxFileIORequests - m_PendingRequests, 0);
}

bool TextureStreamingManager::RequestLevel(int32_t textureIndex, int32_t level)
{
    Texture2D& texture = *m_StreamedTextures[textureIndex];
    // A forced level may name more levels than the texture has: skip at most all but the last.
    level = std::clamp(level, 0, std::max(texture.GetMipmapCount() - 1, 0));
    const TextureStreamingTexture& record = m_Data->GetTextures()[textureIndex];
    // Nothing to do only when the level is both loaded and last requested. If another level is
    // still in flight, asking for the loaded one again is a real request.
    if (level == record.GetLoadedLevel() && level == record.requestedLevel)
        return false;
    // The record and counters change only once the upload is accepted. A refused request leaves
    // the texture as it was, so it can be tried again in a later update.
    if (!texture.ScheduleStreamedUpload(level))
        return false;
    EditData().GetTextures()[textureIndex].requestedLevel = static_cast<uint8_t>(level);
    ++m_PendingRequests;
    ++m_Statistics.requestsIssued;
    return true;
}

void TextureStreamingManager::IssueRequests()
{
    const TextureStreamingResults& results = *m_Results;
    // The allowance limits the list positions looked at, not the requests made: with 24 places
    // free and 50 entries, the first 24 are examined, and skipped ones are not replaced by later
    // ones.
    const int32_t allowance = std::min(GetRequestAllowance(), results.loadListLength);
    for (int32_t position = 0; position < allowance; ++position)
    {
        const int32_t index = results.loadList[position];
        // Textures may have been removed after the job was scheduled, so an index from its list
        // can point at an empty slot by now.
        if (index < 0 || static_cast<size_t>(index) >= m_StreamedTextures.size() || m_StreamedTextures[index] == nullptr)
            continue;
        const TextureStreamingTexture& record = m_Data->GetTextures()[index];
        const int32_t target = results.textureResults[index].targetLevel;
        // A texture with an upload in flight is left until that one completes, so at most one
        // request per texture is open on this path.
        if (record.requestedLevel == record.GetLoadedLevel() && target != record.GetLoadedLevel())
            RequestLevel(index, target);
    }
}

// Builds a new block from the current one and swaps it in. Releasing the old one gives up only the
// manager's reference, so a job still reading it keeps it until SyncJob. If the allocation gives
// null, the old block stays in use.
void TextureStreamingManager::Compact()
{
    TextureStreamingData* compacted = NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, *m_Data, true);
    if (compacted == nullptr)
        return;
    m_Data->Release();
    m_Data = compacted;
    EditResults();
}

void TextureStreamingManager::RefreshSlice(int32_t slice)
{
    const int32_t perFrame = std::max(m_Results->renderersPerFrame, 1);
    const int32_t count = static_cast<int32_t>(m_Renderers.size());
    // With 512 per frame and 1200 renderers, slice 2 covers 1024 up to min(1536, 1200) = 1200. A
    // slice starting beyond the last renderer runs the loop zero times.
    const int32_t end = std::min(slice * perFrame + perFrame, count);
    for (int32_t index = slice * perFrame; index < end; ++index)
    {
        RefreshActivity(index, false);
        if (m_Data->GetRenderers()[index].NeedsRebuild())
        {
            RebuildEntries(index);
            // Cleared right after the rebuild, otherwise the entries would be gathered again each
            // time this slice comes round.
            EditData().GetRenderers()[index].countAndFlags &= ~TextureStreamingRenderer::kRebuildBit;
        }
        // Bounds are read for each renderer in the slice, rebuilt or not, because a renderer can
        // move without its textures changing. Those outside the slice keep their bounds from their
        // last turn.
        AABB bounds;
        m_Renderers[index]->GetWorldAABB(bounds);
        EditData().GetRenderers()[index].bounds = bounds;
    }
}

void TextureStreamingManager::PrepareAndScheduleJob(int32_t slice)
{
    const int32_t textureCount = static_cast<int32_t>(m_Data->GetTextures().size());
    const int32_t rendererCount = static_cast<int32_t>(m_Renderers.size());
    // With no textures or no renderers no job is scheduled, so m_JobScheduled stays false and the
    // next SyncJob has nothing to wait for.
    if (textureCount == 0 || rendererCount == 0)
        return;
    const uint8_t maxLevelReduction = static_cast<uint8_t>(std::clamp(m_MaxLevelReduction, 0, 127));
    const uint8_t textureQuality = static_cast<uint8_t>(std::clamp(Texture::GetMasterTextureLimit(), 0, 127));
    TextureStreamingResults& results = EditResults();
    results.maxLevelReduction = maxLevelReduction;
    results.textureQuality = textureQuality;
    results.Setup(textureCount, rendererCount);
    results.SetLoadListSize(m_MaxFileIORequests);

    // Setup may have changed the slice count since the counter was checked, so a slice now out of
    // range falls back to 0.
    m_Job.slice = slice < results.sliceCount ? slice : 0;
    m_Job.budget = m_Budget;
    m_Job.nonStreamedBytes = m_NonStreamedBytes;
    m_Job.maxLevelReduction = maxLevelReduction;
    m_Job.textureQuality = textureQuality;
    // Copied, because Update clears the extra viewpoints right after scheduling while the job may
    // still be reading its list.
    m_Job.cameras = m_ExtraViewpoints;
    if (m_AddAllCameras)
    {
        if (const RenderManager* renderManager = GetRenderManagerPtr())
        {
            AddCameraViewpoints(renderManager->GetOnScreenCameras(), m_Job.cameras);
            AddCameraViewpoints(renderManager->GetOffScreenCameras(), m_Job.cameras);
        }
    }
    // The last edit of the data comes before the references are taken for the job. Each Retain is
    // matched by a Release in SyncJob.
    EditData().RefreshLive();
    m_Data->Retain();
    m_Results->Retain();
    m_Job.data = m_Data;
    m_Job.results = m_Results;
    m_JobScheduled = true;
    m_JobHasRun = true;
    // The job gets the address of m_Job, so this member must stay unchanged until SyncJob has
    // completed the fence.
    ScheduleJob(m_JobFence, TextureStreamingJob, &m_Job);
}

void TextureStreamingManager::Restore()
{
    const int32_t level = std::max(Texture::GetMasterTextureLimit(), 0);
    const int32_t allowance = GetRequestAllowance();
    const size_t count = m_StreamedTextures.size();
    // The order from the last results is used only if it covers exactly the current table.
    // Otherwise textures are taken by index.
    const bool useOrder = m_Results->order.size() == count;
    int32_t issued = 0;
    for (size_t position = 0; position < count; ++position)
    {
        const int32_t index = useOrder ? m_Results->order[position] : static_cast<int32_t>(position);
        if (m_StreamedTextures[index] == nullptr)
            continue;
        const TextureStreamingTexture& record = m_Data->GetTextures()[index];
        // Textures already at full size, or already asked for the wanted level, need no request.
        // This also keeps later updates from asking again while an upload is in flight.
        if (record.GetLoadedLevel() == 0 || record.requestedLevel == 0 || record.requestedLevel == level)
            continue;
        if (issued >= allowance)
            break;
        // Unlike in IssueRequests, only accepted requests use up the allowance, so skipped
        // textures do not hold back those after them.
        if (RequestLevel(index, level))
            ++issued;
    }
    // A request made above finishes in a later update, so the flag is worked out from loaded
    // levels, not requested ones. One texture away from its target is enough to keep the restore
    // going.
    bool pending = false;
    for (size_t index = 0; index < count && !pending; ++index)
    {
        if (m_StreamedTextures[index] == nullptr)
            continue;
        const int32_t target = index < m_Results->textureResults.size() ? m_Results->textureResults[index].targetLevel : level;
        pending = m_Data->GetTextures()[index].GetLoadedLevel() != target;
    }
    m_RestorePending = pending;
}

// With streaming at rest no job measures anything, so target, desired and full resolution all take
// the same sum of non-streamed bytes and level 0 sizes. It runs only when the dirty flag is set,
// which spares a walk over the table on idle frames.
void TextureStreamingManager::UpdateRestStatistics()
{
    ResetStatistics();
    uint64_t full = m_NonStreamedBytes;
    for (size_t index = 0; index < m_StreamedTextures.size(); ++index)
    {
        if (m_StreamedTextures[index] != nullptr)
            full += m_Data->GetTextures()[index].GetSize(0);
    }
    m_Statistics.targetBytes = full;
    m_Statistics.desiredBytes = full;
    m_Statistics.fullResolutionBytes = full;
    m_StatisticsDirty = false;
}

// Code that changes the records fetches them through here, because a scheduled job may hold a
// reference to the same block. The call can replace m_Data, so references obtained from it earlier
// should not be kept across it.
TextureStreamingData& TextureStreamingManager::EditData()
{
    return *MakeTextureStreamingUnique(m_Data);
}

TextureStreamingResults& TextureStreamingManager::EditResults()
{
    return *MakeTextureStreamingUnique(m_Results);
}

// Built on the first call and destroyed at program exit. After Shutdown no job is marked as
// scheduled, so the destructor then has no fence to wait for.
TextureStreamingManager& GetTextureStreamingManager()
{
    static TextureStreamingManager manager;
    return manager;
}

void UpdateTextureStreamingManagerStep()
{
    GetTextureStreamingManager().Update();
}
