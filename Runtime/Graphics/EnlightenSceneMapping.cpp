#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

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
    PPtr<Object> reference(renderer);
    transfer.Transfer(reference, "renderer");
    renderer = reference.GetInstanceID();
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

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

template<class T>
void EraseRange(dynamic_array<T>& list, size_t first, size_t count)
{
    first = std::min(first, list.size());
    count = std::min(count, list.size() - first);
    list.erase(list.begin() + first, list.begin() + first + count);
}
}

void EnlightenSceneMapping::Append(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    const int32_t oldRenderers = static_cast<int32_t>(m_Renderers.size());
    const int32_t oldSystems = GetSystemCount();
    const int32_t oldAtlases = GetAtlasCount();
    const size_t oldChunks = m_TerrainChunks.size();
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
    BuildRendererIndex();
}

uint64_t EnlightenSceneMapping::RemoveSceneRange(int32_t rangeIndex)
{
    const uint64_t kNoShift = 0xFFFFFFFFu;
    if (rangeIndex < 0 || rangeIndex >= static_cast<int32_t>(m_SceneRanges.size()))
        return kNoShift;
    const SceneLightmapRange range = m_SceneRanges[static_cast<size_t>(rangeIndex)];
    const bool wasLast = rangeIndex == static_cast<int32_t>(m_SceneRanges.size()) - 1;
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);

    // A range that no longer fits the lists (a damaged file) removes only what exists.
    const int32_t firstSystem = std::clamp(range.first, 0, GetSystemCount());
    const int32_t systemCount = std::clamp(range.count, 0, GetSystemCount() - firstSystem);
    int32_t lowAtlas = 0;
    int32_t atlasCount = 0;
    if (systemCount > 0)
    {
        const EnlightenSystemInformation& firstInfo = m_Systems[static_cast<size_t>(firstSystem)];
        const EnlightenSystemInformation& lastInfo = m_Systems[static_cast<size_t>(firstSystem + systemCount - 1)];
        const uint32_t firstRenderer = firstInfo.rendererIndex;
        const uint32_t rendererEnd = std::max(firstRenderer, lastInfo.rendererIndex + lastInfo.rendererSize);
        const uint32_t removedRenderers = rendererEnd - firstRenderer;
        lowAtlas = firstInfo.atlasIndex;
        int32_t highAtlas = firstInfo.atlasIndex;
        for (int32_t s = firstSystem; s < firstSystem + systemCount; ++s)
        {
            lowAtlas = std::min(lowAtlas, m_Systems[static_cast<size_t>(s)].atlasIndex);
            highAtlas = std::max(highAtlas, m_Systems[static_cast<size_t>(s)].atlasIndex);
        }
        atlasCount = highAtlas - lowAtlas + 1;

        EraseRange(m_Renderers, firstRenderer, removedRenderers);
        EraseRange(m_SystemAtlases, static_cast<size_t>(std::max(lowAtlas, 0)), static_cast<size_t>(atlasCount));
        EraseRange(m_Systems, static_cast<size_t>(firstSystem), static_cast<size_t>(systemCount));

        for (size_t i = firstRenderer; i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId -= systemCount;
        for (size_t i = static_cast<size_t>(firstSystem); i < m_Systems.size(); ++i)
        {
            m_Systems[i].rendererIndex -= removedRenderers;
            m_Systems[i].atlasIndex -= atlasCount;
        }
        for (size_t i = static_cast<size_t>(std::max(lowAtlas, 0)); i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId -= systemCount;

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
        lowAtlas = highAtlas + 1;
    }

    const int32_t firstProbeset = std::clamp(range.secondFirst, 0, GetProbesetCount());
    const int32_t probesetCount = std::clamp(range.secondCount, 0, GetProbesetCount() - firstProbeset);
    if (probesetCount > 0)
        EraseRange(m_Probesets, static_cast<size_t>(firstProbeset), static_cast<size_t>(probesetCount));

    for (size_t i = static_cast<size_t>(rangeIndex); i < m_SceneRanges.size(); ++i)
    {
        if (m_SceneRanges[i].count > 0)
            m_SceneRanges[i].first -= systemCount;
        if (m_SceneRanges[i].secondCount > 0)
            m_SceneRanges[i].secondFirst -= probesetCount;
    }
    BuildRendererIndex();

    if (systemCount == 0 || wasLast)
        return kNoShift;
    return static_cast<uint64_t>(static_cast<uint32_t>(lowAtlas)) | (static_cast<uint64_t>(static_cast<uint32_t>(-atlasCount)) << 32);
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(InstanceID renderer) const
{
    const auto found = std::lower_bound(m_RendererIdIndex.begin(), m_RendererIdIndex.end(), renderer,
        [](const RendererIndexEntry& entry, InstanceID id) { return entry.renderer < id; });
    if (found == m_RendererIdIndex.end() || found->renderer != renderer)
        return nullptr;
    return &m_Renderers[static_cast<size_t>(found->index)];
}

void EnlightenSceneMapping::BuildRendererIndex()
{
    m_RendererIdIndex.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIdIndex.push_back({ m_Renderers[i].renderer, static_cast<int32_t>(i) });
    std::stable_sort(m_RendererIdIndex.begin(), m_RendererIdIndex.end(),
        [](const RendererIndexEntry& a, const RendererIndexEntry& b) { return a.renderer < b.renderer; });
    const auto last = std::unique(m_RendererIdIndex.begin(), m_RendererIdIndex.end(),
        [](const RendererIndexEntry& a, const RendererIndexEntry& b) { return a.renderer == b.renderer; });
    m_RendererIdIndex.resize_uninitialized(static_cast<size_t>(last - m_RendererIdIndex.begin()));
}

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
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        BuildRendererIndex();
}

template void EnlightenSceneMapping::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void EnlightenSceneMapping::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void EnlightenSceneMapping::Transfer<RemapPPtr>(RemapPPtr&);
template void EnlightenSceneMapping::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void EnlightenSceneMapping::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);
