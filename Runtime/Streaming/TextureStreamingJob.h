#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

struct AABB;
class TextureStreamingData;
class TextureStreamingResults;

// One viewpoint the streaming job sizes textures for.
struct TextureStreamingCamera
{
    bool orthographic;
    Vector3f position;
    float fieldOfView;          // vertical, degrees
    float orthographicSize;
    int32_t viewportHeight;     // pixels
    int32_t levelBias;
};

// One run of the streaming job: its inputs, and references to the data snapshot and the results
// it fills, both retained by the scheduler and released by the caller after the fence.
struct TextureStreamingJobData
{
    explicit TextureStreamingJobData(MemLabelId label) : cameras(label) {}

    int32_t slice = 0;
    dynamic_array<TextureStreamingCamera> cameras;
    uint64_t budget = 0;
    uint64_t nonStreamedBytes = 0;
    uint8_t maxLevelReduction = 0;
    uint8_t textureQuality = 0;
    const TextureStreamingData* data = nullptr;
    TextureStreamingResults* results = nullptr;
};

// (viewport height / 2 / tan(fov / 2))^2: how many pixels a unit at distance 1 covers, squared.
float CalculateStreamingCameraFactor(const TextureStreamingCamera& camera);
// The unfloored level a camera needs for a texture of `texels` shown by a renderer with the
// given bounds and metric; 0 from inside the bounds.
float CalculateStreamingMipLevel(const TextureStreamingCamera& camera, const AABB& bounds, float texels, float metric);

// Evaluates the job's slice, merges all slices, orders the textures, fits the levels into the
// budget and writes the load list.
void RunTextureStreamingJob(TextureStreamingJobData& job);
// The same, in the job system's signature (user data is the TextureStreamingJobData).
void TextureStreamingJob(void* jobData);
