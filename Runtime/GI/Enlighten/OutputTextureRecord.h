#pragma once

#include <atomic>
#include <cstdint>

// The output textures of one lightmap atlas, shared by every system in it: per output kind
// (0 irradiance, 1 directionality, 2 the systems' precomputed RGBX texels) the texture's
// instance id (0 none), whether its pixels changed and wait for an upload, and whether they
// hold valid data. Label GI; owned by the runtime manager, used by its systems.
struct OutputTextureRecord
{
    static constexpr int32_t kKindCount = 3;

    int32_t texture[kKindCount] = { 0, 0, 0 };
    uint8_t pending[kKindCount] = { 0, 0, 0 };
    uint8_t written[kKindCount] = { 0, 0, 0 };
    std::atomic<int32_t> userCount { 1 };  // systems using it
    std::atomic<int32_t> secondCount { 0 };

    // Destroys the textures unless a system still uses them (logged).
    void ReleaseTextures();
};
