/*
 * Turns a particle renderer's settings into a vertex description: a list of stream kinds, the
 * channels of the shared vertex format and a stride. The build chooses an effective list and then
 * walks it, giving position, normal, tangent and colour their own channels and packing the other
 * kinds into texture coordinates. The list stored in the layout then feeds the hash and the
 * instance record size, and a separate step turns formats, dimensions and mask into channel
 * offsets.
 */
#include "Runtime/ParticleSystem/ParticleVertexLayout.h"

#include <algorithm>
#include <cstring>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const uint32_t kLayoutHashSeed = 0x8f37154bu;

// Floats per kind 0-44: basic kinds, the UV class, then the per-particle values.
const uint8_t kStreamComponents[kParticleStreamEnd] = {
    3, 3, 4, 1, 2, 2, 2, 2,                 // position, normal, tangent, colour, UV-UV4
    1, 1, 3, 1, 1, 2, 3, 1, 3, 1, 3, 3, 1,  // sheet fraction .. speed
    1, 1, 1, 2, 3, 4, 1, 2, 3, 4,           // age, lifetime, seed randoms, age randoms
    1, 2, 3, 4, 1, 2, 3, 4,                 // custom data
    1, 2, 3, 1, 2, 3,                       // noise
};

bool IsUVKind(uint32_t stream) { return stream >= kParticleStreamUV && stream <= kParticleStreamUV4; }
bool IsNoiseKind(uint32_t stream) { return stream >= kParticleStreamNoiseA1 && stream <= kParticleStreamNoiseB3; }

void ReportUnknownStream(uint32_t stream)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Unexpected Particle System vertex stream (%d)", static_cast<int>(stream));
}

void Append(uint8_t* list, uint32_t& count, uint8_t stream) { list[count++] = stream; }

// The list the layout is built from; bytes after the end are zero.
void ChooseEffectiveStreams(const ParticleVertexLayoutInput& input, ParticleVertexLayout& layout, uint32_t& strideBase)
{
    uint8_t* list = layout.streams;
    std::memset(list, 0, kParticleStreamListSize);
    uint32_t count = 0;
    strideBase = 0;
    if (input.customStreams)
    {
        // The count is tested first, so a full list of 45 kinds with no end is not read past its
        // last byte.
        while (count < kParticleStreamMaxEntries && input.userStreams[count] != kParticleStreamEnd)
        {
            list[count] = input.userStreams[count];
            ++count;
        }
    }
    else if (input.meshMode && input.hasMesh && input.instanced)
    {
        Append(list, count, kParticleStreamPosition);
        Append(list, count, kParticleStreamColor);
        Append(list, count, kParticleStreamSheetFrameIndex);
        // This list names no UV kind for the walk to count, so the number of sets is taken from
        // the mesh here.
        layout.uvSetCount = static_cast<uint16_t>(input.meshUVSets);
    }
    else if (input.meshMode && input.hasMesh)
    {
        Append(list, count, kParticleStreamPosition);
        if (input.meshHasNormals) Append(list, count, kParticleStreamNormal);
        if (input.meshHasTangents) Append(list, count, kParticleStreamTangent);
        Append(list, count, kParticleStreamColor);
        for (uint32_t set = 0; set < std::min(input.meshUVSets, 4u); ++set)
            Append(list, count, static_cast<uint8_t>(kParticleStreamUV + set));
        // The second UV set gets a coordinate of four floats, 16 bytes, while the walk counts 8
        // for each set; these 8 make up the difference.
        strideBase = input.meshUVSets >= 2 ? 8 : 0;
    }
    else if (!input.meshMode)
    {
        Append(list, count, kParticleStreamPosition);
        Append(list, count, kParticleStreamNormal);
        Append(list, count, kParticleStreamColor);
        Append(list, count, kParticleStreamUV);
    }
    // With 45 custom kinds this writes index 45, the last of the 46 bytes. Mesh mode with neither
    // a mesh nor custom streams arrives with count 0, so its list is just the end.
    list[count] = kParticleStreamEnd;
}

// Packs the non-basic kinds into texture coordinates: four components each with custom
// streams, one coordinate per kind otherwise.
struct TexCoordPacker
{
    ParticleVertexLayout& layout;
    bool custom;
    uint32_t pending = 0;
    // Runs on past 7; the channel written is clamped, so later coordinates land on 7 again.
    uint32_t next = 0;

    void Add(uint32_t components)
    {
        // A kind has at most four floats and at most 3 are left pending, so one Close is enough.
        // Custom kinds of 1, 4 and 2 floats go to 1, then 5, which closes a coordinate and leaves
        // 1, then 3 for Finish. Without custom streams, adding 4 closes a coordinate for each
        // kind.
        pending += custom ? components : 4;
        if (pending >= 4)
            Close();
    }
    void Close()
    {
        const uint32_t channel = std::min(next, 7u);
        SetChannel(channel, custom || channel == 1 ? 4 : 2);
        ++next;
        pending -= std::min(pending, 4u);
    }
    void Finish()
    {
        if (pending > 0)
            SetChannel(std::min(next, 7u), pending);
    }
    void SetChannel(uint32_t texCoord, uint32_t dimension)
    {
        const uint32_t channel = kVertexChannelTexCoord0 + texCoord;
        layout.channels[channel] = ChannelInfo { 0, 0, kChannelFormatFloat32, static_cast<uint8_t>(dimension) };
        layout.channelMask |= 1u << channel;
    }
};

void SetBasicChannel(ParticleVertexLayout& layout, uint32_t channel, uint8_t format, uint8_t dimension, uint32_t bytes)
{
    // The mask tells whether the channel already has its bytes, so a kind listed twice, or the
    // position set again after the walk, adds to the stride once.
    if ((layout.channelMask & (1u << channel)) == 0)
        layout.stride = static_cast<uint16_t>(layout.stride + bytes);
    layout.channels[channel] = ChannelInfo { 0, 0, format, dimension };
    layout.channelMask |= 1u << channel;
}
}

uint32_t GetParticleStreamComponents(uint32_t stream)
{
    return stream < kParticleStreamEnd ? kStreamComponents[stream] : 0;
}

void BuildParticleVertexLayout(const ParticleVertexLayoutInput& input, ParticleVertexLayout& layout)
{
    // The reset clears the stored list before the new one is copied in, so input.userStreams must
    // not point into this layout.
    layout = ParticleVertexLayout();
    uint32_t strideBase = 0;
    ChooseEffectiveStreams(input, layout, strideBase);
    const bool instanced = input.meshMode && input.instanced;
    TexCoordPacker packer { layout, input.customStreams };
    uint32_t extra = 0;
    for (uint32_t index = 0; index < kParticleStreamMaxEntries && layout.streams[index] != kParticleStreamEnd; ++index)
    {
        const uint32_t stream = layout.streams[index];
        const uint32_t components = GetParticleStreamComponents(stream);
        // An unknown kind stays in the stored list, so it counts in the hash and
        // ComputeParticleInstanceStride reports it again.
        if (stream > kParticleStreamEnd)
            ReportUnknownStream(stream);
        else if (stream == kParticleStreamPosition)
            SetBasicChannel(layout, kVertexChannelPosition, kChannelFormatFloat32, 3, 12);
        else if (stream == kParticleStreamNormal)
            SetBasicChannel(layout, kVertexChannelNormal, kChannelFormatFloat32, 3, 12);
        else if (stream == kParticleStreamTangent)
            SetBasicChannel(layout, kVertexChannelTangent, kChannelFormatFloat32, 4, 16);
        else if (stream == kParticleStreamColor)
            SetBasicChannel(layout, kVertexChannelColor, kChannelFormatColor32, 4, 4);
        else if (IsUVKind(stream))
        {
            extra += 8;
            ++layout.uvSetCount;
            packer.Add(2);
        }
        else
        {
            // Set before the instanced skip, because the noise is needed in the instance record
            // just as in the vertex.
            if (IsNoiseKind(stream))
                (stream < kParticleStreamNoiseB1 ? layout.usesAccumulatedNoise : layout.usesCurrentNoise) = true;
            if (instanced)
                continue;
            extra += components * 4;
            packer.Add(components);
        }
    }
    packer.Finish();
    // The generators write the position first whatever the list says.
    SetBasicChannel(layout, kVertexChannelPosition, kChannelFormatFloat32, 3, 12);
    // strideBase stays out of extraBytes: a mesh with normals and three UV sets has 24 extra bytes
    // and a stride of 28 + 8 + 24 = 60.
    layout.extraBytes = static_cast<uint16_t>(extra);
    layout.stride = static_cast<uint16_t>(layout.stride + strideBase + extra);
}

VertexChannelsInfo BuildParticleChannelsLayout(const ParticleVertexLayout& layout)
{
    VertexFormatKey key = {};
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        key.channels[channel] = static_cast<uint16_t>(layout.channels[channel].format | ((layout.channels[channel].dimension & 7) << 8));
    VertexChannelsInfo channels;
    BuildVertexChannelsLayoutFromKey(channels, key, layout.channelMask, 0, 0);
    return channels;
}

uint32_t ComputeParticleLayoutHash(const uint8_t* streams)
{
    // The bytes after the end count too, so equal lists hash alike only because
    // ChooseEffectiveStreams zeroes that tail.
    const uint32_t hash = XXH32(streams, kParticleStreamListSize, kLayoutHashSeed);
    return hash != 0 ? hash : 1;
}

void ComputeParticleInstanceStride(const uint8_t* streams, uint32_t& instanceStride, uint32_t& streamBytes)
{
    // Position, colour and velocity give 48 + 4 + 12 = 64, of which 12 are stream bytes; the
    // colour stays out of that share.
    instanceStride = 48;
    streamBytes = 0;
    for (uint32_t index = 0; index < kParticleStreamMaxEntries && streams[index] != kParticleStreamEnd; ++index)
    {
        const uint32_t stream = streams[index];
        if (stream > kParticleStreamEnd)
            ReportUnknownStream(stream);
        else if (stream == kParticleStreamColor)
            instanceStride += 4;
        else if (stream > kParticleStreamUV4)
        {
            instanceStride += GetParticleStreamComponents(stream) * 4;
            streamBytes += GetParticleStreamComponents(stream) * 4;
        }
    }
}
