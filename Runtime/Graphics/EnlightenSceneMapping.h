#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/Hash128.h"

class BaseRenderer;

// The slice of a list that one loaded scene contributed. In the GI scene mapping the first pair
// counts systems and the second probe sets; in the lightmap settings the first pair counts
// lightmaps and the second stays (0, 0).
struct SceneLightmapRange
{
    Hash128 hash {};          // stays zero
    int32_t sceneHandle = 0;
    int32_t first = 0;
    int32_t count = 0;
    int32_t secondFirst = 0;
    int32_t secondCount = 0;
};
using EnlightenSceneRange = SceneLightmapRange;

// Appends one range to a range list.
void AddSceneRange(int32_t sceneHandle, int32_t first, int32_t count, int32_t secondFirst, int32_t secondCount, dynamic_array<SceneLightmapRange>& ranges);
// Index of the scene's range in the list, -1 when none.
int32_t FindSceneRangeIndex(int32_t sceneHandle, const dynamic_array<SceneLightmapRange>& ranges);

struct EnlightenRendererInformation
{
    InstanceID renderer = 0;                                     // "PPtr<Object>"
    StoredVector4 dynamicLightmapSTInSystem { 1, 1, 0, 0 };     // scale and offset inside the system
    int32_t systemId = 0;                                        // index into the systems
    Hash128 instanceHash {};

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;  // first renderer of the system
    uint32_t rendererSize = 0;   // consecutive renderers
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash {};
    Hash128 radiositySystemHash {};

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash {};
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A terrain split into numChunksInX x numChunksInY systems with consecutive indices.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Ties the renderers of the loaded scenes to their real-time GI systems and atlases, and records
// which slice each loaded scene contributed. Invariants: the renderers of system s are
// m_Renderers[rendererIndex, rendererIndex + rendererSize); one scene's systems, renderers and
// atlases are contiguous; the renderer index always reflects m_Renderers. Main thread only.
class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    // Index of the scene's range, -1 when none.
    int32_t FindSceneRange(int32_t sceneHandle) const { return FindSceneRangeIndex(sceneHandle, m_SceneRanges); }
    // One range for the scene covering every system and probe set; none when both are empty.
    void ResetSceneRanges(int32_t sceneHandle);
    // Appends another scene's mapping with its references moved past the existing records.
    void Append(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Removes one scene's part. Low 32 bits: the first atlas index to move; high 32 bits: the
    // (negative) shift; (-1, 0) when nothing moves, as when the range was the last one.
    uint64_t RemoveSceneRange(int32_t rangeIndex);

    // The renderer's entry, the first one for a repeated id; null when absent.
    const EnlightenRendererInformation* FindRendererInformation(InstanceID renderer) const;
    void BuildRendererIndex();

    // The system's first renderer, null outside the systems; its renderer count, 0 outside.
    const EnlightenRendererInformation* GetSystemRenderers(int32_t systemIndex) const;
    int32_t GetSystemRendererCount(int32_t systemIndex) const;
    // The input hash of the renderer's system; the zero hash when the renderer is absent.
    Hash128 GetInputSystemHashForRenderer(InstanceID renderer) const;
    // Every system's input (or radiosity) hash in system order; the probe-set hashes.
    void GetInputSystemHashes(dynamic_array<Hash128>& hashes) const;
    void GetSystemHashes(dynamic_array<Hash128>& hashes) const;
    void GetProbesetHashes(dynamic_array<Hash128>& hashes) const;
    // The first system with the input hash: its index (-1 when none), the system (null).
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    // The system's atlas; null for a null system or one whose atlas index leaves the list.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;

    // The chunk grid of the first terrain entry whose first system starts with the terrain.
    bool GetTerrainChunks(InstanceID terrain, int32_t& firstSystemId, int32_t& chunksInX, int32_t& chunksInY) const;
    // The scale-offset of the terrain's chunk whose system has the hash.
    bool GetTerrainChunkST(InstanceID terrain, const Hash128& inputSystemHash, Vector4f& scaleOffset) const;
    // The chunk counts of the terrain entry whose first system has the hash.
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksInX, int32_t& chunksInY) const;

    // False when a reference leaves its list or a terrain has no chunks: a damaged file.
    bool IsConsistent() const;
    void Clear();

    bool IsEmpty() const { return m_Systems.empty() && m_Probesets.empty(); }
    int32_t GetSystemCount() const { return static_cast<int32_t>(m_Systems.size()); }
    int32_t GetProbesetCount() const { return static_cast<int32_t>(m_Probesets.size()); }
    int32_t GetAtlasCount() const { return static_cast<int32_t>(m_SystemAtlases.size()); }
    const dynamic_array<SceneLightmapRange>& GetSceneRanges() const { return m_SceneRanges; }

    // Copies every list, the ranges and the renderer index.
    void CopyFrom(const EnlightenSceneMapping& other);

    // The five stored lists, each followed by an align to 4; the reading transfers rebuild the
    // renderer index.
    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;

private:
    struct RendererIndexEntry
    {
        InstanceID renderer;
        int32_t index;
    };

    // The terrain-chunk entry whose first system has the hash, null when none.
    const EnlightenTerrainChunksInformation* FindTerrainChunks(const Hash128& inputSystemHash) const;

    dynamic_array<SceneLightmapRange> m_SceneRanges;    // run-time only
    dynamic_array<RendererIndexEntry> m_RendererIdIndex;  // sorted by id, one pair per id
};

// The renderer's scale-offset in its system's atlas: the stored one, or for a renderer with its
// own lightmap channels that one with the renderer's lightmap scale-offset divided out.
Vector4f GetDynamicLightmapSTForRenderer(const BaseRenderer* renderer, const EnlightenRendererInformation& information);
