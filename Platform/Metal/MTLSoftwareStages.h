#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLSamplerState.h"

class MTLBuffer;
class MTLTexture;

enum : uint32_t
{
    kMTLSoftwareMaxAttributes = 31,
    kMTLSoftwareMaxBuffers = 31,
    kMTLSoftwareMaxTextures = 96,
    kMTLSoftwareMaxSamplers = 16,
    kMTLSoftwareMaxVaryings = 32,
    kMTLSoftwareMaxColorTargets = 8,
};

// One level and slice of a bound texture laid out once, for stages that read texel after texel
// (a comparison's footprint): its layout is looked up once, not for every texel.
struct MTLSoftwareTexels
{
    const uint8_t* bytes = nullptr;
    int64_t width = 1;
    int64_t height = 1;
    // Bytes from one texel to the next, all of its samples.
    uint64_t texelBytes = 0;
    uint32_t pixelFormat = 0;

    // Linear RGBA of texel (x, y), the coordinates addressed as the sampler describes; false,
    // with rgba left alone, when the texture cannot be read.
    bool Read(int64_t x, int64_t y, const MTLSamplerDescriptor& sampler, double rgba[4]) const;
};

// What one stage of a draw can read besides its inputs: the buffers, textures and samplers bound
// to that stage when the draw was encoded (the contents are read when the GPU runs it).
struct MTLSoftwareStageResources
{
    std::shared_ptr<MTLBuffer> buffers[kMTLSoftwareMaxBuffers];
    uint64_t bufferOffsets[kMTLSoftwareMaxBuffers] = {};
    std::shared_ptr<MTLTexture> textures[kMTLSoftwareMaxTextures];
    std::shared_ptr<MTLSamplerState> samplers[kMTLSoftwareMaxSamplers];

    // The bytes of buffer `index` from its bound offset, or null when none is bound.
    const uint8_t* Buffer(uint32_t index) const;
    // The same bytes for kernels that write them, and how many there are (0 when none is bound).
    uint8_t* WritableBuffer(uint32_t index) const;
    uint64_t BufferLength(uint32_t index) const;
    // Linear RGBA of texture `index` at (u, v), origin at the top left and 1 at the far edges,
    // filtered and addressed as the sampler describes, from the texture's first level and slice.
    // A missing texture or a format that cannot be read gives transparent black.
    void Sample(uint32_t textureIndex, const MTLSamplerDescriptor& sampler, float u, float v, float rgba[4]) const;
    // With the sampler bound at samplerIndex (nearest and clamped when none is bound).
    void Sample(uint32_t textureIndex, uint32_t samplerIndex, float u, float v, float rgba[4]) const;
    // The same from one level and slice (a cube's faces are its slices); transparent black for a
    // level or slice the texture does not have.
    void SampleLevel(uint32_t textureIndex, uint32_t samplerIndex, float u, float v, uint32_t slice, uint32_t level, float rgba[4]) const;
    // A cube texture (or the six slices of any texture) along direction, from the face the
    // direction leaves through, at the level (rounded down).
    void SampleCube(uint32_t textureIndex, uint32_t samplerIndex, const float direction[3], float level, float rgba[4]) const;
    // The texels of the texture's first level and slice; none to read when none is bound.
    MTLSoftwareTexels Texels(uint32_t textureIndex) const;
    // Width and height of the texture's first level; 1 by 1 when none is bound.
    void TextureSize(uint32_t textureIndex, float size[2]) const;
    // The function was compiled with NAME defined (its library's `#define` lines).
    bool Defined(const char* name) const;

    std::shared_ptr<const std::vector<std::string>> defines;
};

// A vertex stage's input: the attributes fetched as the pipeline's vertex descriptor lays them
// out (missing components 0, a missing w 1), and the vertex and instance ids.
struct MTLSoftwareVertexIn
{
    float attributes[kMTLSoftwareMaxAttributes][4];
    uint32_t vertexId;
    uint32_t instanceId;
    const MTLSoftwareStageResources* resources;
};

// Clip-space position and the varyings the rasteriser interpolates.
struct MTLSoftwareVertexOut
{
    float position[4];
    float varyings[kMTLSoftwareMaxVaryings];
};

// A fragment stage's input: interpolated varyings, the window position (pixel centre, depth) and
// which face the triangle shows.
struct MTLSoftwareFragmentIn
{
    const float* varyings;
    float position[3];
    bool frontFacing;
    const MTLSoftwareStageResources* resources;
};

struct MTLSoftwareFragmentOut
{
    float colors[kMTLSoftwareMaxColorTargets][4];
    uint32_t writtenColors = 1;  // bit n: colour n was written; the others keep their pixels
    bool writesDepth = false;    // depth replaces the interpolated depth (clamped to the viewport's range)
    float depth = 0.0f;
};

// Stand-ins for compiled shader functions, written in C++ by tests: a vertex stage turns
// attributes into a position and varyings; a fragment stage turns varyings and textures into
// colours and returns false to discard the fragment.
typedef std::function<void(const MTLSoftwareVertexIn&, MTLSoftwareVertexOut&)> MTLSoftwareVertexStage;
typedef std::function<bool(const MTLSoftwareFragmentIn&, MTLSoftwareFragmentOut&)> MTLSoftwareFragmentStage;

// A kernel thread's input: its position in the grid, its group's position in the grid and its own
// position inside the group, and what the dispatch had bound.
struct MTLSoftwareKernelIn
{
    uint32_t threadPosition[3];
    uint32_t threadgroupPosition[3];
    uint32_t threadPositionInGroup[3];
    const MTLSoftwareStageResources* resources;
};

// A stand-in for a compiled kernel function, run once per thread of a dispatch.
typedef std::function<void(const MTLSoftwareKernelIn&)> MTLSoftwareKernel;

struct MTLSoftwareVertexFunction
{
    MTLSoftwareVertexStage stage;
    uint32_t varyingCount = 0;  // how many varyings the rasteriser interpolates
    uint32_t flatVaryings = 0;  // bit k: varying k is flat, the triangle's last vertex's value
};

// The process's stages by entry-point name. A draw is rasterised only when a stage is
// registered for each of its functions' names; a dispatch runs only when a kernel is registered
// under its pipeline's function name. Tests register their own before they draw or dispatch; the
// player under "-metal" registers the game's (MTLGameStages.h).
namespace MTLSoftwareStages
{
void RegisterVertex(const std::string& name, uint32_t varyingCount, MTLSoftwareVertexStage stage, uint32_t flatVaryings = 0);
void RegisterFragment(const std::string& name, MTLSoftwareFragmentStage stage);
void RegisterKernel(const std::string& name, MTLSoftwareKernel kernel);
void Unregister(const std::string& name);
// Null when none is registered under the name; a stage found stays usable after it is replaced.
std::shared_ptr<const MTLSoftwareVertexFunction> FindVertex(const std::string& name);
std::shared_ptr<const MTLSoftwareFragmentStage> FindFragment(const std::string& name);
std::shared_ptr<const MTLSoftwareKernel> FindKernel(const std::string& name);
}
