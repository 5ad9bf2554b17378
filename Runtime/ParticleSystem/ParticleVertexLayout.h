#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

// One byte per stream kind of a particle vertex; kParticleStreamEnd ends a list.
enum ParticleSystemVertexStream : uint8_t
{
    kParticleStreamPosition = 0,
    kParticleStreamNormal = 1,
    kParticleStreamTangent = 2,
    kParticleStreamColor = 3,
    kParticleStreamUV = 4,
    kParticleStreamUV2 = 5,
    kParticleStreamUV3 = 6,
    kParticleStreamUV4 = 7,
    kParticleStreamSheetFrameFraction = 8,
    kParticleStreamSheetFrameIndex = 9,
    kParticleStreamCenter = 10,
    kParticleStreamCornerIndex = 11,
    kParticleStreamSize1 = 12,
    kParticleStreamSize2 = 13,
    kParticleStreamSize3 = 14,
    kParticleStreamRotation1 = 15,
    kParticleStreamRotation3 = 16,
    kParticleStreamSpin1 = 17,
    kParticleStreamSpin3 = 18,
    kParticleStreamVelocity = 19,
    kParticleStreamSpeed = 20,
    kParticleStreamNormalizedAge = 21,
    kParticleStreamLifetimeReciprocal = 22,
    kParticleStreamSeedRandom1 = 23,
    kParticleStreamSeedRandom2 = 24,
    kParticleStreamSeedRandom3 = 25,
    kParticleStreamSeedRandom4 = 26,
    kParticleStreamAgeRandom1 = 27,
    kParticleStreamAgeRandom2 = 28,
    kParticleStreamAgeRandom3 = 29,
    kParticleStreamAgeRandom4 = 30,
    kParticleStreamCustomA1 = 31,
    kParticleStreamCustomA2 = 32,
    kParticleStreamCustomA3 = 33,
    kParticleStreamCustomA4 = 34,
    kParticleStreamCustomB1 = 35,
    kParticleStreamCustomB2 = 36,
    kParticleStreamCustomB3 = 37,
    kParticleStreamCustomB4 = 38,
    kParticleStreamNoiseA1 = 39,
    kParticleStreamNoiseA2 = 40,
    kParticleStreamNoiseA3 = 41,
    kParticleStreamNoiseB1 = 42,
    kParticleStreamNoiseB2 = 43,
    kParticleStreamNoiseB3 = 44,
    kParticleStreamEnd = 45,
};

enum
{
    kParticleStreamMaxEntries = 45,                          // kinds a list holds before its end
    kParticleStreamListSize = kParticleStreamMaxEntries + 1,  // bytes of a stored list
};

// Floats a stream kind carries (colour: its four bytes count as one float); 0 for the end and
// for unknown values.
uint32_t GetParticleStreamComponents(uint32_t stream);

// What a stream list makes of a vertex: the channels of the shared format, the stride and the
// facts the particle system and the generators need.
struct ParticleVertexLayout
{
    uint8_t streams[kParticleStreamListSize] = {};  // the effective list, ended by the end kind, zero after
    ChannelInfo channels[kShaderChannelCount] = {};  // format and dimension of each channel used
    uint32_t channelMask = 0;
    uint16_t stride = 0;        // bytes per vertex
    uint16_t extraBytes = 0;    // bytes of the non-basic streams, part of the stride
    uint16_t uvSetCount = 0;
    bool usesAccumulatedNoise = false;
    bool usesCurrentNoise = false;
};

// The settings the effective list is chosen from.
struct ParticleVertexLayoutInput
{
    const uint8_t* userStreams = nullptr;  // the renderer's list, ended by the end kind or 45 long
    bool customStreams = false;
    bool meshMode = false;
    bool hasMesh = false;        // a cached mesh 0 exists
    bool meshHasNormals = false;
    bool meshHasTangents = false;
    uint32_t meshUVSets = 0;     // highest texture coordinate among 0-3 of mesh 0, plus 1
    bool instanced = false;      // mesh mode drawn with GPU instancing
};

// The effective stream list and the layout walk over it. Position is always written first by
// the generators, so a custom list without it still gets its 12 bytes and channel. Unknown kinds
// are reported and skipped.
void BuildParticleVertexLayout(const ParticleVertexLayoutInput& input, ParticleVertexLayout& layout);
// The channels of the layout at running offsets in stream 0.
VertexChannelsInfo BuildParticleChannelsLayout(const ParticleVertexLayout& layout);
// Hash of the 46 bytes of the effective list; never 0, which means "not built".
uint32_t ComputeParticleLayoutHash(const uint8_t* streams);
// Instance record bytes and their stream share over a list: a 3x4 matrix for the position,
// 4 for the colour, mesh-supplied kinds nothing, others their floats. As with the vertex
// layout, the matrix is counted whether the list names the position or not.
void ComputeParticleInstanceStride(const uint8_t* streams, uint32_t& instanceStride, uint32_t& streamBytes);
