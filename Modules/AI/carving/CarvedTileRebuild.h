#pragma once

#include <cstdint>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

struct CarvingVolume;

enum CarveStatus : int32_t
{
    kCarveRebuilt = 0,       // the outcome's blob replaces the tile; no blob: the tile was carved away
    kCarveNothingToDo = 1,   // the baked blob applies
    kCarveNotPossible = 2,   // the baked blob is no valid tile
};

// Rebuilds a baked tile without what the volumes (world space, in carving order) cover. Runs on
// job workers: reads the baked blob without changing it and allocates the new blob under "AI";
// everything else is temporary. blob and byteSize are cleared first.
CarveStatus RebuildCarvedTile(unsigned char*& blob, int32_t& byteSize, const unsigned char* baked, int32_t bakedSize,
    const CarvingVolume* volumes, int volumeCount, const Vector3f& surfacePosition, const Quaternionf& surfaceRotation,
    float height, float radius, float tolerance);
