#pragma once

#include "Platform/GIKit/GIKitObjects.h"

struct OutputTextureRecord;

// The GI system the engine has the kit build: a CPU system that owns its two output textures
// and shares its atlas's output-texture record, holding one use of it per output kind. Both
// stay null until the system's textures are set up.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    explicit AtlasedSystem(Geo::GeoGuid guid) : Enlighten::CpuSystem(guid, 0) {}
    // Gives back its uses of the record and releases the textures it holds.
    ~AtlasedSystem() override;

    // After the kit resolved the solution space's pending output, marks each kind's atlas
    // texture for upload and whether it now holds valid data.
    void CommitOutputTextures() override;

    OutputTextureRecord* m_OutputTextureRecord = nullptr;  // not owned
    Enlighten::IGpuTexture* m_OutputTextures[2] = {};      // irradiance, directionality; owned, null until set
};
