#pragma once

#include "Platform/GIKit/GIKitObjects.h"

// The GI system the engine has the kit build: a CPU system that will also own its output
// textures and share its atlas's output-texture record; both stay null until the system's
// textures are set up.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    explicit AtlasedSystem(Geo::GeoGuid guid) : Enlighten::CpuSystem(guid, 0) {}

    void* m_OutputTextureRecord = nullptr;  // shared by every system of one atlas; not owned
    void* m_OutputTextures[2] = {};         // irradiance, directionality; null until set
};
