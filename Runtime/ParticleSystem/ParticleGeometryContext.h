#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/ParticleVertexLayout.h"

class ParticleArrays;
class Renderer;
class UVModule;
struct ParticleSystemModules;
struct SpriteFrameData;

// Bits of ParticleGeometryContext::sheetFlags.
enum ParticleSheetFlags : uint32_t
{
    kParticleSheetTilesXMask = 0xFFFu,
    kParticleSheetTilesYShift = 12,
    kParticleSheetFeedsUV = 1u << 24,
    kParticleSheetFeedsUV2 = 1u << 25,
    kParticleSheetOn = 1u << 30,
    kParticleSheetFlipOn = 1u << 31,
};

// The view-dependent data of one geometry job, prepared before the generators run and only read
// by them.
struct ParticleGeometryContext
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;  // columns 0-2 the camera's right, up and forward, column 3 its position
    Matrix4x4f simToWorld;     // particle storage space to world
    Matrix4x4f simToCamera;    // worldToCamera x simToWorld
    Matrix4x4f localAxes;      // the system's axes for local alignment, else identity
    Vector3f cameraVelocity;   // in camera terms
    uint32_t sheetFlags = 0;
    float depthPlane[4];       // third row of simToCamera: view depth of a storage-space point
    float minSizeSlope = 0.0f;
    float maxSizeSlope = 0.0f;
    float minSizeOffset = 0.0f;
    float maxSizeOffset = -1.0f;  // negative: no maximum
    float sheetFrameCount = 1.0f;
    float tileWidth = 1.0f;
    float tileHeight = 1.0f;
    Vector3f planeRight;       // axes of horizontal and vertical billboards, in camera terms
    Vector3f planeUp;
    float normalCornerWeight = 0.0f;
    Vector3f normalBase;
    Vector3f systemScale;
    bool linearColor = false;
};

// The renderer settings a geometry job works from, copied on the main thread.
struct ParticleRendererSettings
{
    uint16_t renderMode = 0;
    int32_t renderAlignment = 0;
    Vector3f pivot;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    bool useCustomVertexStreams = false;
    uint8_t streams[kParticleStreamListSize];  // the effective list
    uint32_t streamStride = 0;                  // bytes of a particle's stream record, 0 without custom streams
    uint32_t uvSetCount = 0;                    // texture coordinate sets of the list
    Vector3f meshBoundsMin = Vector3f(0.0f, 0.0f, 0.0f);   // the union of the renderer's meshes
    Vector3f meshBoundsMax = Vector3f(0.0f, 0.0f, 0.0f);
};

// The texture-sheet module's share of a job.
struct ParticleSheetModuleData
{
    bool spriteMode = false;
    const SpriteFrameData* sprites = nullptr;  // one per frame in sprite mode
    uint32_t spriteCount = 0;
    float flipU = 0.0f;  // chance of mirroring left to right, 0-1
    float flipV = 0.0f;
};

// One place of the draw order: the particle drawn there.
struct ParticleSortEntry
{
    uint32_t index;
    float key;
};

// Per-particle values a job prepares before the generators run; each holds the particle count
// rounded up to 4 entries.
struct ParticleJobScratch
{
    const uint32_t* colors = nullptr;               // packed r, g, b, a
    const float* sheetFrames = nullptr;             // in [0, 1) along the sheet; null without a sheet
    const ParticleSortEntry* drawOrder = nullptr;   // null when unsorted; past the count the last entry repeats
};

// Whether the texture sheet changes over a particle's life, so that each particle needs its own
// sheet position.
bool IsParticleSheetAnimated(const UVModule& uv);
// Main thread, before the frame's geometry work: the module's sprite frames and texture on the
// renderer, then the sheet word, frame count and tile sizes of the context and the module data
// the generators read. The sheet feeds no texture coordinate when the module's channel mask is 0.
void PrepareParticleSheet(UVModule& uv, Renderer& renderer, ParticleGeometryContext& context, ParticleSheetModuleData& sheet);

// The per-particle values of one geometry job, for the count rounded up to 4; reused from frame
// to frame.
class ParticleScratchBuffers
{
public:
    explicit ParticleScratchBuffers(MemLabelId label);
    // Colours through the colour modules (linear when asked) and, with an animated sheet, sheet
    // positions; no draw order. Empty for no particles.
    ParticleJobScratch Fill(ParticleSystemModules& modules, const ParticleArrays& particles, bool linearColor);

private:
    dynamic_array<uint32_t, 16> m_Colors;
    dynamic_array<float, 16> m_Frames;
};
