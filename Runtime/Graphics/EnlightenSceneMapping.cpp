/*
 * Keeps the real-time GI data of the loaded scenes in flat lists: renderers, systems, system
 * atlases, terrain chunks and probeset hashes. The entries refer to one another by list index, so
 * Append shifts the indices of incoming entries and RemoveSceneRange shifts back those behind the
 * removed part. A scene range records which systems and probesets came from which scene. A sorted
 * index from renderer id to list position serves the lookups and has to be rebuilt whenever the
 * renderer list or its ids change.
 */
#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

// The mapping uses the first pair for systems and the second for probesets. A handle that is
// already in the list is not replaced; another range is added behind it.
void AddSceneRange(int32_t sceneHandle, int32_t first, int32_t count, int32_t secondFirst, int32_t secondCount, dynamic_array<SceneLightmapRange>& ranges)
{
    SceneLightmapRange range;
    range.sceneHandle = sceneHandle;
    range.first = first;
    range.count = count;
    range.secondFirst = secondFirst;
    range.secondCount = secondCount;
    ranges.push_back(range);
}

// Returns the first match, or -1, which RemoveSceneRange accepts and treats as nothing to remove.
int32_t FindSceneRangeIndex(int32_t sceneHandle, const dynamic_array<SceneLightmapRange>& ranges)
{
    for (size_t index = 0; index < ranges.size(); ++index)
    {
        if (ranges[index].sceneHandle == sceneHandle)
            return static_cast<int32_t>(index);
    }
    return -1;
}

template<class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    // The field is a bare instance id. Passing it through a PPtr makes the transfer handle it as
    // an object reference, and the copy back afterwards brings in an id that was read or remapped.
    PPtr<Object> reference(renderer);
    transfer.Transfer(reference, "renderer");
    renderer = reference.GetInstanceID();
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

// rendererIndex and rendererSize describe a run in the renderer list, and atlasIndex an entry of
// the atlas list. They are positions, not references, so they hold only as long as those lists
// keep their order.
template<class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template<class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

// Describes a grid of numChunksInX * numChunksInY systems that lie one after another from
// firstSystemId.
template<class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemRenderer)
    , m_Systems(kMemRenderer)
    , m_Probesets(kMemRenderer)
    , m_SystemAtlases(kMemRenderer)
    , m_TerrainChunks(kMemRenderer)
    , m_SceneRanges(kMemRenderer)
    , m_RendererIdIndex(kMemRenderer)
{
}

// Replaces all ranges by one that covers the whole mapping, as fits data holding a single scene.
// An empty mapping is left with no range.
void EnlightenSceneMapping::ResetSceneRanges(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (IsEmpty())
        return;
    AddSceneRange(sceneHandle, 0, GetSystemCount(), 0, GetProbesetCount(), m_SceneRanges);
}

namespace
{
template<class T>
void AppendList(dynamic_array<T>& target, const dynamic_array<T>& source)
{
    for (const T& element : source)
        target.push_back(element);
}

// Limits the range to the list: with 5 elements, first 4 and count 3 erase one element, and first
// 7 erases none.
template<class T>
void EraseRange(dynamic_array<T>& list, size_t first, size_t count)
{
    first = std::min(first, list.size());
    count = std::min(count, list.size() - first);
    list.erase(list.begin() + first, list.begin() + first + count);
}
}

// Adds another mapping's entries behind the present ones and records them as one range under
// sceneHandle; the other mapping's own scene ranges are not taken over. Its indices count from the
// start of its own lists, so each is raised by the length the target list had before: with 3
// systems present, an incoming systemId of 1 becomes 4.
void EnlightenSceneMapping::Append(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    const int32_t oldRenderers = static_cast<int32_t>(m_Renderers.size());
    const int32_t oldSystems = GetSystemCount();
    const int32_t oldAtlases = GetAtlasCount();
    const size_t oldChunks = m_TerrainChunks.size();
    // Recorded before the lists grow, since the current system and probeset counts are the start
    // positions of the new range.
    AddSceneRange(sceneHandle, oldSystems, other.GetSystemCount(), GetProbesetCount(), other.GetProbesetCount(), m_SceneRanges);

    AppendList(m_Renderers, other.m_Renderers);
    AppendList(m_Systems, other.m_Systems);
    AppendList(m_SystemAtlases, other.m_SystemAtlases);
    AppendList(m_TerrainChunks, other.m_TerrainChunks);
    AppendList(m_Probesets, other.m_Probesets);

    for (size_t i = static_cast<size_t>(oldRenderers); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += oldSystems;
    for (size_t i = static_cast<size_t>(oldSystems); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(oldRenderers);
        m_Systems[i].atlasIndex += oldAtlases;
    }
    for (size_t i = static_cast<size_t>(oldAtlases); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += oldSystems;
    for (size_t i = oldChunks; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += oldSystems;
    // The index is built from the whole renderer list, so it can follow only once the new
    // renderers are in place.
    BuildRendererIndex();
}

// Removes one scene's entries and closes the gap in each list. The result tells how the remaining
// atlas indices moved: the low 32 bits hold the first old atlas index that shifted, the high 32
// bits the negative shift. Removing atlases 2 and 3 gives 4 in the low half and -2 in the high
// half. kNoShift means that no index has to be adjusted.
uint64_t EnlightenSceneMapping::RemoveSceneRange(int32_t rangeIndex)
{
    const uint64_t kNoShift = 0xFFFFFFFFu;
    if (rangeIndex < 0 || rangeIndex >= static_cast<int32_t>(m_SceneRanges.size()))
        return kNoShift;
    // Copied, because the entry is erased two lines below; wasLast likewise has to be worked out
    // from the old size.
    const SceneLightmapRange range = m_SceneRanges[static_cast<size_t>(rangeIndex)];
    const bool wasLast = rangeIndex == static_cast<int32_t>(m_SceneRanges.size()) - 1;
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);

    // A range that no longer fits the lists (a damaged file) removes only what exists.
    const int32_t firstSystem = std::clamp(range.first, 0, GetSystemCount());
    // With 10 systems, a range of first 8 and count 5 is cut to 2 systems.
    const int32_t systemCount = std::clamp(range.count, 0, GetSystemCount() - firstSystem);
    int32_t lowAtlas = 0;
    int32_t atlasCount = 0;
    if (systemCount > 0)
    {
        const EnlightenSystemInformation& firstInfo = m_Systems[static_cast<size_t>(firstSystem)];
        const EnlightenSystemInformation& lastInfo = m_Systems[static_cast<size_t>(firstSystem + systemCount - 1)];
        const uint32_t firstRenderer = firstInfo.rendererIndex;
        // Takes the scene's renderers as one unbroken run from the first system's start to the
        // last system's end, which relies on systems and renderers being in the same order. The
        // maximum keeps the unsigned difference below from wrapping when the end lies before the
        // start.
        const uint32_t rendererEnd = std::max(firstRenderer, lastInfo.rendererIndex + lastInfo.rendererSize);
        const uint32_t removedRenderers = rendererEnd - firstRenderer;
        lowAtlas = firstInfo.atlasIndex;
        int32_t highAtlas = firstInfo.atlasIndex;
        // Systems need not be sorted by atlas, so the lowest and highest index are searched for.
        // The whole span between them is removed.
        for (int32_t s = firstSystem; s < firstSystem + systemCount; ++s)
        {
            lowAtlas = std::min(lowAtlas, m_Systems[static_cast<size_t>(s)].atlasIndex);
            highAtlas = std::max(highAtlas, m_Systems[static_cast<size_t>(s)].atlasIndex);
        }
        atlasCount = highAtlas - lowAtlas + 1;

        EraseRange(m_Renderers, firstRenderer, removedRenderers);
        EraseRange(m_SystemAtlases, static_cast<size_t>(std::max(lowAtlas, 0)), static_cast<size_t>(atlasCount));
        // firstInfo and lastInfo refer into this list, so everything taken from them has to be
        // read before this erase.
        EraseRange(m_Systems, static_cast<size_t>(firstSystem), static_cast<size_t>(systemCount));

        // After the erase, position firstRenderer holds the first entry that came from behind the
        // gap. Only entries from there on refer to shifted systems; those before keep their
        // numbers.
        for (size_t i = firstRenderer; i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId -= systemCount;
        for (size_t i = static_cast<size_t>(firstSystem); i < m_Systems.size(); ++i)
        {
            // Systems behind the removed ones own renderers and atlases that also lay behind the
            // removed ones, because Append adds each scene at the end of every list.
            m_Systems[i].rendererIndex -= removedRenderers;
            m_Systems[i].atlasIndex -= atlasCount;
        }
        for (size_t i = static_cast<size_t>(std::max(lowAtlas, 0)); i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId -= systemCount;

        // Chunk entries have no range of their own, so each is judged by its first system: inside
        // the removed systems it is dropped, behind them it is shifted, before them it is kept.
        dynamic_array<EnlightenTerrainChunksInformation> keptChunks(kMemRenderer);
        for (EnlightenTerrainChunksInformation chunk : m_TerrainChunks)
        {
            if (chunk.firstSystemId >= firstSystem && chunk.firstSystemId < firstSystem + systemCount)
                continue;
            if (chunk.firstSystemId >= firstSystem + systemCount)
                chunk.firstSystemId -= systemCount;
            keptChunks.push_back(chunk);
        }
        m_TerrainChunks = keptChunks;
        // From here on lowAtlas means the first old index behind the removed atlases, which is
        // what the return value reports.
        lowAtlas = highAtlas + 1;
    }

    // Handled apart from the systems, since a scene may have probesets without having any systems.
    const int32_t firstProbeset = std::clamp(range.secondFirst, 0, GetProbesetCount());
    const int32_t probesetCount = std::clamp(range.secondCount, 0, GetProbesetCount() - firstProbeset);
    if (probesetCount > 0)
        EraseRange(m_Probesets, static_cast<size_t>(firstProbeset), static_cast<size_t>(probesetCount));

    // The erased range's index now names its successor, so this covers just the ranges behind it.
    // An empty part has no entries to point at, and its start is left alone.
    for (size_t i = static_cast<size_t>(rangeIndex); i < m_SceneRanges.size(); ++i)
    {
        if (m_SceneRanges[i].count > 0)
            m_SceneRanges[i].first -= systemCount;
        if (m_SceneRanges[i].secondCount > 0)
            m_SceneRanges[i].secondFirst -= probesetCount;
    }
    BuildRendererIndex();

    // With no systems removed the atlases stayed in place, and behind the last range there is
    // nothing to shift.
    if (systemCount == 0 || wasLast)
        return kNoShift;
    return static_cast<uint64_t>(static_cast<uint32_t>(lowAtlas)) | (static_cast<uint64_t>(static_cast<uint32_t>(-atlasCount)) << 32);
}

// Binary search, which depends on BuildRendererIndex having run since the last change to the
// renderers. The pointer leads into the list and goes stale when a scene is added or removed.
const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(InstanceID renderer) const
{
    const auto found = std::lower_bound(m_RendererIdIndex.begin(), m_RendererIdIndex.end(), renderer,
        [](const RendererIndexEntry& entry, InstanceID id) { return entry.renderer < id; });
    if (found == m_RendererIdIndex.end() || found->renderer != renderer)
        return nullptr;
    return &m_Renderers[static_cast<size_t>(found->index)];
}

// Pairs each renderer id with its position, sorts by id and keeps one entry per id. The stable
// sort leaves equal ids in list order, so the earliest position wins: ids 7, 3, 7 give (3, 1) and
// (7, 0).
void EnlightenSceneMapping::BuildRendererIndex()
{
    m_RendererIdIndex.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIdIndex.push_back({ m_Renderers[i].renderer, static_cast<int32_t>(i) });
    std::stable_sort(m_RendererIdIndex.begin(), m_RendererIdIndex.end(),
        [](const RendererIndexEntry& a, const RendererIndexEntry& b) { return a.renderer < b.renderer; });
    const auto last = std::unique(m_RendererIdIndex.begin(), m_RendererIdIndex.end(),
        [](const RendererIndexEntry& a, const RendererIndexEntry& b) { return a.renderer == b.renderer; });
    // This only ever shortens the list, cutting the leftovers behind the unique entries, so no
    // uninitialized element appears.
    m_RendererIdIndex.resize_uninitialized(static_cast<size_t>(last - m_RendererIdIndex.begin()));
}

// Points at the first of the system's renderers, which follow each other in the list. The length
// comes from GetSystemRendererCount and has to be checked before reading.
const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderers(int32_t systemIndex) const
{
    if (systemIndex < 0 || systemIndex >= GetSystemCount())
        return nullptr;
    const uint32_t first = m_Systems[static_cast<size_t>(systemIndex)].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

int32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    if (systemIndex < 0 || systemIndex >= GetSystemCount())
        return 0;
    return static_cast<int32_t>(m_Systems[static_cast<size_t>(systemIndex)].rendererSize);
}

// A renderer that is not in the mapping, or whose system id is outside the list, gives a
// default-constructed hash.
Hash128 EnlightenSceneMapping::GetInputSystemHashForRenderer(InstanceID renderer) const
{
    const EnlightenRendererInformation* information = FindRendererInformation(renderer);
    if (information == nullptr || information->systemId < 0 || information->systemId >= GetSystemCount())
        return Hash128();
    return m_Systems[static_cast<size_t>(information->systemId)].inputSystemHash;
}

// Entry i belongs to system i. Every element is assigned, which is why the resize may leave them
// uninitialized.
void EnlightenSceneMapping::GetInputSystemHashes(dynamic_array<Hash128>& hashes) const
{
    hashes.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].inputSystemHash;
}

void EnlightenSceneMapping::GetSystemHashes(dynamic_array<Hash128>& hashes) const
{
    hashes.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].radiositySystemHash;
}

void EnlightenSceneMapping::GetProbesetHashes(dynamic_array<Hash128>& hashes) const
{
    hashes = m_Probesets;
}

// A linear search that returns the first system with the hash, or -1.
int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int32_t index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[static_cast<size_t>(index)] : nullptr;
}

// Accepts null, so the result of FindSystem can be passed straight in, as FindSystemAtlas does.
const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || system->atlasIndex >= GetAtlasCount())
        return nullptr;
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystem(inputSystemHash));
}

// Chunk entries do not name their terrain. It is recognised by the first renderer of the entry's
// first system, and the outputs are written only when a match is found.
bool EnlightenSceneMapping::GetTerrainChunks(InstanceID terrain, int32_t& firstSystemId, int32_t& chunksInX, int32_t& chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemRenderers(chunks.firstSystemId);
        if (first == nullptr || first->renderer != terrain)
            continue;
        firstSystemId = chunks.firstSystemId;
        chunksInX = chunks.numChunksInX;
        chunksInY = chunks.numChunksInY;
        return true;
    }
    return false;
}

// Gives the scale and offset of one chunk within its terrain, with the chunks stored row by row
// along X. In a 4 by 2 grid, chunk 6 is column 2 of row 1, giving scale (0.25, 0.5) and offset
// (0.5, 0.5).
bool EnlightenSceneMapping::GetTerrainChunkST(InstanceID terrain, const Hash128& inputSystemHash, Vector4f& scaleOffset) const
{
    int32_t firstSystem = 0;
    int32_t chunksInX = 0;
    int32_t chunksInY = 0;
    // Counts of zero or less are refused, since both are divisors below.
    if (!GetTerrainChunks(terrain, firstSystem, chunksInX, chunksInY) || chunksInX <= 0 || chunksInY <= 0)
        return false;
    const int32_t chunkCount = chunksInX * chunksInY;
    for (int32_t chunk = 0; chunk < chunkCount && firstSystem + chunk < GetSystemCount(); ++chunk)
    {
        if (m_Systems[static_cast<size_t>(firstSystem + chunk)].inputSystemHash != inputSystemHash)
            continue;
        const float width = static_cast<float>(chunksInX);
        const float height = static_cast<float>(chunksInY);
        scaleOffset = Vector4f(1.0f / width, 1.0f / height, static_cast<float>(chunk % chunksInX) / width, static_cast<float>(chunk / chunksInX) / height);
        return true;
    }
    return false;
}

// Compares only the first system of each terrain, so the hash of a later chunk does not lead to
// its terrain. GetTerrainChunkCounts inherits this.
const EnlightenTerrainChunksInformation* EnlightenSceneMapping::FindTerrainChunks(const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (chunks.firstSystemId >= 0 && chunks.firstSystemId < GetSystemCount() && m_Systems[static_cast<size_t>(chunks.firstSystemId)].inputSystemHash == inputSystemHash)
            return &chunks;
    }
    return nullptr;
}

bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksInX, int32_t& chunksInY) const
{
    const EnlightenTerrainChunksInformation* chunks = FindTerrainChunks(inputSystemHash);
    if (chunks == nullptr)
        return false;
    chunksInX = chunks->numChunksInX;
    chunksInY = chunks->numChunksInY;
    return true;
}

// Checks that every stored index stays within the list it refers to, which the lookups by renderer
// and terrain build on. Scene ranges are not covered; RemoveSceneRange limits those itself.
bool EnlightenSceneMapping::IsConsistent() const
{
    const int64_t systemCount = GetSystemCount();
    for (const EnlightenRendererInformation& renderer : m_Renderers)
    {
        if (renderer.systemId < 0 || renderer.systemId >= systemCount)
            return false;
    }
    for (const EnlightenSystemInformation& system : m_Systems)
    {
        // Added in 64 bits, because a large index plus a size could wrap around in 32 bits and
        // pass the test.
        if (static_cast<uint64_t>(system.rendererIndex) + system.rendererSize > m_Renderers.size() || system.atlasIndex < 0 || system.atlasIndex >= GetAtlasCount())
            return false;
    }
    for (const EnlightenSystemAtlasInformation& atlas : m_SystemAtlases)
    {
        if (atlas.firstSystemId < 0 || atlas.firstSystemId >= systemCount)
            return false;
    }
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // Multiplied in 64 bits for the same reason: 65536 by 65536 chunks would overflow an
        // int32_t.
        const int64_t chunkCount = static_cast<int64_t>(chunks.numChunksInX) * chunks.numChunksInY;
        if (chunks.numChunksInX <= 0 || chunks.numChunksInY <= 0 || chunks.firstSystemId < 0 || chunks.firstSystemId + chunkCount > systemCount)
            return false;
    }
    return true;
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    m_SceneRanges.clear();
    m_RendererIdIndex.clear();
}

// For a renderer with additional vertex channels, returns a transform to apply after the
// renderer's own lightmap tiling and offset, so that both together equal the stored one. With
// stored scale 0.5 and offset 0.25 and own scale 2 and offset 1, it gives scale 0.25 and offset 0:
// coordinate 1 becomes 3 and then 0.75, the same as 1 * 0.5 + 0.25. The own tiling has to be
// non-zero.
Vector4f GetDynamicLightmapSTForRenderer(const BaseRenderer* renderer, const EnlightenRendererInformation& information)
{
    const StoredVector4& st = information.dynamicLightmapSTInSystem;
    if (renderer == nullptr || renderer->HasAdditionalVertexChannels() == 0)
        return Vector4f(st.x, st.y, st.z, st.w);
    const Vector4f& own = renderer->m_LightmapTilingOffset;
    const float x = st.x / own.x;
    const float y = st.y / own.y;
    return Vector4f(x, y, st.z - own.z * x, st.w - own.w * y);
}

// The renderer index is copied along with the list it points into, so no rebuild is needed.
void EnlightenSceneMapping::CopyFrom(const EnlightenSceneMapping& other)
{
    m_Renderers = other.m_Renderers;
    m_Systems = other.m_Systems;
    m_Probesets = other.m_Probesets;
    m_SystemAtlases = other.m_SystemAtlases;
    m_TerrainChunks = other.m_TerrainChunks;
    m_SceneRanges = other.m_SceneRanges;
    m_RendererIdIndex = other.m_RendererIdIndex;
}

// The order of the calls is the order of the data in the stream. Scene ranges and the renderer
// index are not stored: the index is rebuilt below, while the ranges have to be set separately, as
// ResetSceneRanges does.
template<class TransferFunction>
void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Align();
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Align();
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Align();
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Align();
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // A mapping whose references leave their lists would index past them every frame.
        if (!IsConsistent())
        {
            LogFormatted(kLogModeError, 0, __LINE__, "The real-time GI scene mapping is damaged (a reference leaves its list); it is loaded empty");
            Clear();
        }
    }
    // Reading replaces the renderers, and remapping changes their ids and with them the sort
    // order; in both cases the old index would miss entries.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        BuildRendererIndex();
}

// The template's body is in a source file, so other source files can link only against the
// transfer types instantiated here.
template void EnlightenSceneMapping::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void EnlightenSceneMapping::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void EnlightenSceneMapping::Transfer<RemapPPtr>(RemapPPtr&);
template void EnlightenSceneMapping::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void EnlightenSceneMapping::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);
