/*
 * Makes realtime GI fixtures from one scene description and writes them in the forms the runtime
 * reads: data files per system and probe set, the scene mapping, and the light probes' list of
 * sets. The three outputs agree only when made from the same source, because the data hash that
 * names a file is also what the mapping and the probe list store.
 */
#include "Tools/DataBuilder/Lighting/GISceneDataWriter.h"

#include "Runtime/Camera/Lighting/LightProbes.h"

namespace
{
Hash128 HashOf(uint64_t first, uint64_t second)
{
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}

// Carries a kit GUID over word for word, A first, so a system's input hash can be compared with
// its GUID.
Hash128 GuidHash(const Geo::GeoGuid& guid)
{
    return HashOf(guid.A, guid.B);
}
}

GISystemLayout MakeUpFacingGISystemLayout(Geo::GeoGuid guid, int32_t width, int32_t height, int32_t pointCount)
{
    GISystemLayout layout;
    layout.width = width;
    layout.height = height;
    layout.points.assign(size_t(pointCount) * Enlighten::kSamplePointFloats, 0.0f);
    // Floats 0 to 2 of a point are its position and 3 to 5 its normal, so index 4 is the normal's
    // y.
    for (int32_t point = 0; point < pointCount; ++point)
        layout.points[size_t(point) * Enlighten::kSamplePointFloats + 4] = 1.0f;
    layout.texelPoints.resize(size_t(width) * size_t(height));
    // With 16 points, texel 17 sees point 1. Without points every texel is uncovered, which also
    // avoids a modulo by zero.
    for (size_t texel = 0; texel < layout.texelPoints.size(); ++texel)
        layout.texelPoints[texel] = pointCount > 0 ? int32_t(texel % size_t(pointCount)) : -1;
    layout.clusterTexels.assign(4, 0);
    layout.clusterGuids.assign(1, guid);
    layout.chartIds.assign(size_t(width) * size_t(height), 1);
    return layout;
}

// Stops at the first failure and leaves the files written before it in place.
bool WriteGISceneData(const GISceneSource& source, const core::string& giFolder)
{
    for (const GISceneSource::System& system : source.systems)
    {
        // Has to outlive the write, since Files() hands out pointers into it.
        const GISystemSource pieces(system.guid, system.width, system.height, system.pointCount);
        if (!WriteGISystemFiles(giFolder, system.dataHash, pieces.Files()))
            return false;
    }
    for (const GISceneSource::ProbeSet& probeSet : source.probeSets)
    {
        const GIProbeSetSource pieces(probeSet.guid, probeSet.probeCount);
        if (!pieces.Write(giFolder, probeSet.dataHash))
            return false;
    }
    return true;
}

void FillEnlightenSceneMapping(const GISceneSource& source, int32_t sceneHandle, EnlightenSceneMapping& mapping)
{
    mapping.Clear();
    for (const GISceneSource::System& system : source.systems)
    {
        EnlightenSystemInformation information;
        information.atlasIndex = system.atlasIndex;
        information.atlasOffsetX = system.atlasOffsetX;
        information.atlasOffsetY = system.atlasOffsetY;
        // The two hashes have different sources: the input hash is the GUID, the radiosity hash is
        // the one that names the files.
        information.inputSystemHash = GuidHash(system.guid);
        information.radiositySystemHash = system.dataHash;
        mapping.m_Systems.push_back(information);
    }
    for (const GISceneSource::Atlas& atlas : source.atlases)
        mapping.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation { atlas.size, atlas.hash, atlas.firstSystem });
    for (const GISceneSource::ProbeSet& probeSet : source.probeSets)
        mapping.m_Probesets.push_back(probeSet.dataHash);
    // Both calls come after the lists are filled, as they work from the mapping's finished
    // contents.
    mapping.BuildRendererIndex();
    mapping.ResetSceneRanges(sceneHandle);
}

void ListGISceneProbeSets(const GISceneSource& source, LightProbeData& probes)
{
    probes.m_ProbeSets.clear();
    probes.m_Positions.clear();
    for (const GISceneSource::ProbeSet& set : source.probeSets)
    {
        // Read before this set's positions are added: sets of 4 and 3 probes start at 0 and 4,
        // with x running from 0 to 6.
        const int32_t first = probes.GetProbeCount();
        probes.m_ProbeSets.push_back(ProbeSetIndex { set.dataHash, first, set.probeCount });
        for (int32_t probe = 0; probe < set.probeCount; ++probe)
            probes.m_Positions.push_back(Vector3f(float(first + probe), 0.0f, 0.0f));
    }
}

GISceneSource MakeTwoSystemGIScene()
{
    GISceneSource scene;
    // No two hashes or GUIDs in this scene are equal, so a look-up by the wrong one finds nothing.
    scene.systems.push_back({ HashOf(0xa1, 1), { 0x51, 1 }, 32, 32, 16, 0, 0, 0 });
    scene.systems.push_back({ HashOf(0xa2, 2), { 0x52, 2 }, 32, 32, 16, 0, 32, 0 });
    scene.atlases.push_back({ 64, HashOf(0xa7, 7), 0 });
    scene.probeSets.push_back({ HashOf(0xb1, 1), { 0x61, 1 }, 4 });
    return scene;
}
