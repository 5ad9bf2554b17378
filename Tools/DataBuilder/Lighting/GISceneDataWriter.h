#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/Data/GIDataWriter.h"
#include "Runtime/GI/Enlighten/Data/ProbeSetData.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"

struct LightProbeData;

// Where a GI system's output texels look, as the stand-in kit reads it: per texel (rows from the
// first) its sample point (-1 uncovered) and its material cluster; per sample point six floats
// (position, normal); per cluster the texel of the half-size albedo texture that stands for it
// and the GUID of its material; per texel of the meta pass's image (the output size) its chart.
struct GISystemLayout
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> points;
    std::vector<int32_t> texelPoints;
    std::vector<int32_t> texelClusters;  // empty: every texel in cluster 0
    std::vector<int32_t> clusterTexels;  // x, y per cluster
    std::vector<Geo::GeoGuid> clusterGuids;
    std::vector<uint32_t> chartIds;
};

// width x height texels over pointCount sample points at the origin, all facing up (texel i sees
// point i mod pointCount), two clusters at albedo texel (0, 0), every texel in chart 1.
GISystemLayout MakeUpFacingGISystemLayout(Geo::GeoGuid guid, int32_t width, int32_t height, int32_t pointCount);

// A GI system made in code from its layout, every piece over storage of its own, the RGBX texels
// numbering the texels.
struct GISystemSource
{
    GISystemSource(Geo::GeoGuid guid, int32_t width, int32_t height, int32_t pointCount)
        : GISystemSource(guid, MakeUpFacingGISystemLayout(guid, width, height, pointCount))
    {
    }
    GISystemSource(Geo::GeoGuid guid, GISystemLayout source)
        : layout(std::move(source)), clusters(layout.clusterTexels.size() / 2 * Enlighten::kClusterMaterialBytes, 0), rgbx(Geo::GeoRGBXTexture::Create())
    {
        for (size_t cluster = 0; cluster * 2 + 1 < layout.clusterTexels.size(); ++cluster)
            std::memcpy(&clusters[cluster * Enlighten::kClusterMaterialBytes], &layout.clusterTexels[cluster * 2], 2 * sizeof(int32_t));
        workspace.guid = guid;
        Enlighten::SetBorrowedBlock(workspace.m_InputWorkspacePrecomp, layout.points.data(), int32_t(layout.points.size() * sizeof(float)), 4);
        core.guid = guid;
        core.m_MetaData.outputWidth = layout.width;
        core.m_MetaData.outputHeight = layout.height;
        Enlighten::SetBorrowedBlock(core.m_RadiosityPrecomp, layout.texelPoints.data(), int32_t(layout.texelPoints.size() * 4), 1);
        if (!layout.texelClusters.empty())
            Enlighten::SetBorrowedBlock(core.m_ThirdBlock, layout.texelClusters.data(), int32_t(layout.texelClusters.size() * 4), 3);
        material.guid = guid;
        Enlighten::SetBorrowedBlock(material.m_ClusterMaterials, clusters.data(), int32_t(clusters.size()), 6);
        Enlighten::SetBorrowedBlock(material.m_MaterialGuids, layout.clusterGuids.data(), int32_t(layout.clusterGuids.size() * sizeof(Geo::GeoGuid)), 8);
        rgbx->Resize(layout.width, layout.height);
        for (int32_t texel = 0; texel < layout.width * layout.height; ++texel)
            rgbx->GetTexels()[texel] = 0xff000000u | uint32_t(texel);
        chartMap.width = layout.width;
        chartMap.height = layout.height;
        chartMap.values = layout.chartIds.data();
        std::memset(visibility, 0x5a, sizeof(visibility));
    }
    ~GISystemSource() { rgbx->Destroy(); }
    GISystemSource(const GISystemSource&) = delete;
    GISystemSource& operator=(const GISystemSource&) = delete;

    GISystemFiles Files() const
    {
        GISystemFiles files;
        files.inputWorkspace = &workspace;
        files.visibility = visibility;
        files.visibilityLength = sizeof(visibility);
        files.core = &core;
        files.materialData = &material;
        files.rgbxTexture = rgbx;
        files.chartMap = &chartMap;
        return files;
    }

    GISystemLayout layout;
    std::vector<uint8_t> clusters;  // the clusters' material records
    Enlighten::InputWorkspace workspace;
    Enlighten::RadSystemCore core;
    Enlighten::ClusterAlbedoWorkspaceMaterialData material;
    Geo::GeoRGBXTexture* rgbx;
    ChartMap chartMap;
    uint8_t visibility[32];
};

// A probe set made in code: probeCount probes along x.
struct GIProbeSetSource
{
    GIProbeSetSource(Geo::GeoGuid guid, int32_t probeCount) : positions(size_t(probeCount))
    {
        core.guid = guid;
        core.m_MetaData.probeCount = probeCount;
        for (int32_t probe = 0; probe < probeCount; ++probe)
            positions[size_t(probe)] = ProbeSetPosition { float(probe), 0.0f, 0.0f, 1.0f };
    }

    bool Write(const core::string& folder, const Hash128& dataHash) const
    {
        return WriteGIProbeSetFiles(folder, dataHash, core, positions.data(), uint32_t(positions.size()));
    }

    Enlighten::RadProbeSetCore core;
    std::vector<ProbeSetPosition> positions;
};

// A scene's realtime GI data: systems placed in square atlases and probe sets, each known by its
// data hash (naming its files) and its kit GUID.
struct GISceneSource
{
    struct System
    {
        Hash128 dataHash;
        Geo::GeoGuid guid;
        int32_t width;
        int32_t height;
        int32_t pointCount;
        int32_t atlasIndex;
        int32_t atlasOffsetX;
        int32_t atlasOffsetY;
    };
    struct Atlas
    {
        int32_t size;
        Hash128 hash;
        int32_t firstSystem;
    };
    struct ProbeSet
    {
        Hash128 dataHash;
        Geo::GeoGuid guid;
        int32_t probeCount;
    };

    std::vector<System> systems;
    std::vector<Atlas> atlases;
    std::vector<ProbeSet> probeSets;
};

// Writes every system's and probe set's data files into the GI folder through the GI data
// stream; false, logged, when a file could not be written.
bool WriteGISceneData(const GISceneSource& source, const core::string& giFolder);
// The scene GI mapping of the source: one renderer-less entry per system (input hash = GUID),
// the atlases and the probe sets, as one scene's range.
void FillEnlightenSceneMapping(const GISceneSource& source, int32_t sceneHandle, EnlightenSceneMapping& mapping);
// Light probes listing the source's probe sets one after the other, one probe position each
// (along x), so that each set's first probe is the sum of the counts before it.
void ListGISceneProbeSets(const GISceneSource& source, LightProbeData& probes);
// Two 32 x 32 systems side by side in one 64 x 64 atlas (x offsets 0 and 32) and one probe set
// of four probes.
GISceneSource MakeTwoSystemGIScene();
