#pragma once

#include <cstring>
#include <vector>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/Data/GIDataWriter.h"
#include "Runtime/GI/Enlighten/Data/ProbeSetData.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"

struct LightProbeData;

// A GI system made in code: width x height output texels over pointCount sample points (texel
// i sees point i mod pointCount, all facing up), every piece over storage of its own, the RGBX
// texels numbering the texels.
struct GISystemSource
{
    GISystemSource(Geo::GeoGuid guid, int32_t width, int32_t height, int32_t pointCount)
        : points(size_t(pointCount) * Enlighten::kSamplePointFloats, 0.0f), texelPoints(size_t(width) * size_t(height)),
          clusters(2 * Enlighten::kClusterMaterialBytes, 0), chartIds(size_t(width) * size_t(height), 1), rgbx(Geo::GeoRGBXTexture::Create())
    {
        for (int32_t point = 0; point < pointCount; ++point)
            points[size_t(point) * Enlighten::kSamplePointFloats + 4] = 1.0f;
        for (size_t texel = 0; texel < texelPoints.size(); ++texel)
            texelPoints[texel] = pointCount > 0 ? int32_t(texel % size_t(pointCount)) : -1;
        workspace.guid = guid;
        Enlighten::SetBorrowedBlock(workspace.m_InputWorkspacePrecomp, points.data(), int32_t(points.size() * sizeof(float)), 4);
        core.guid = guid;
        core.m_MetaData.outputWidth = width;
        core.m_MetaData.outputHeight = height;
        Enlighten::SetBorrowedBlock(core.m_RadiosityPrecomp, texelPoints.data(), int32_t(texelPoints.size() * 4), 1);
        material.guid = guid;
        Enlighten::SetBorrowedBlock(material.m_ClusterMaterials, clusters.data(), int32_t(clusters.size()), 6);
        Enlighten::SetBorrowedBlock(material.m_MaterialGuids, &workspace.guid, 16, 8);
        rgbx->Resize(width, height);
        for (int32_t texel = 0; texel < width * height; ++texel)
            rgbx->GetTexels()[texel] = 0xff000000u | uint32_t(texel);
        chartMap.width = width;
        chartMap.height = height;
        chartMap.values = chartIds.data();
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

    std::vector<float> points;
    std::vector<int32_t> texelPoints;
    std::vector<uint8_t> clusters;
    std::vector<uint32_t> chartIds;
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
