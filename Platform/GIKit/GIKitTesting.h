#pragma once

// Test hooks of the kit: each refusal applies to the next call of its kind only.
enum GIKitRefusal : int
{
    kRefuseSystemCreation = 0,
    kRefuseSystemAddition = 1,
    kRefuseSolutionSpace = 2,
    kRefuseProbeSetCreation = 3,
    kRefuseProbeSetAddition = 4,
    kGIKitRefusalCount = 5,
};

void GIKitRefuseNext(GIKitRefusal what);
// True once for each refusal asked for.
bool GIKitTakeRefusal(GIKitRefusal what);

#include "Platform/GIKit/GIKitBlocks.h"

// Records over memory the test keeps: sample points of six floats, one int per output texel.
inline Enlighten::InputWorkspace GIKitTestWorkspace(Geo::GeoGuid guid, int32_t pointCount, const float* points)
{
    Enlighten::InputWorkspace workspace;
    workspace.guid = guid;
    Enlighten::SetBorrowedBlock(workspace.m_InputWorkspacePrecomp, points, pointCount * Enlighten::kSamplePointFloats * 4, 4);
    return workspace;
}

inline Enlighten::RadSystemCore GIKitTestCore(Geo::GeoGuid guid, int32_t width, int32_t height, const int32_t* texelPoints, const int32_t* texelClusters)
{
    Enlighten::RadSystemCore core;
    core.guid = guid;
    core.m_MetaData.outputWidth = width;
    core.m_MetaData.outputHeight = height;
    Enlighten::SetBorrowedBlock(core.m_RadiosityPrecomp, texelPoints, texelPoints != nullptr ? width * height * 4 : 0, 1);
    Enlighten::SetBorrowedBlock(core.m_ThirdBlock, texelClusters, texelClusters != nullptr ? width * height * 4 : 0, 3);
    return core;
}

inline Enlighten::RadProbeSetCore GIKitTestProbeSetCore(Geo::GeoGuid guid, int32_t probeCount)
{
    Enlighten::RadProbeSetCore core;
    core.guid = guid;
    core.m_MetaData.probeCount = probeCount;
    return core;
}
