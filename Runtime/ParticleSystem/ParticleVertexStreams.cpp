/*
 * Fills a block with one record of stream values per live particle and reports, through a table of
 * slots, where each listed kind sits. A walk over the stream list hands out the offsets; most
 * kinds are written at once for all particles, while UV, UV2, centre, corner index, velocity and
 * speed only get room and a slot. List order sets the offsets, so the list, the stride and the
 * block size must agree. A small store supplies block memory, from inside itself when it fits and
 * otherwise from the heap.
 */
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/ParticleGeometryContext.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

namespace
{
// Component j adds j to this, so the components of one random vector are drawn with different
// salts.
const uint32_t kRandomStreamSalt = 1068538453u;

// Writes one stream's value of every particle into its place in the records.
struct StreamWriter
{
    uint8_t* block;
    uint32_t stride;
    uint32_t offset;  // bytes into a record
    size_t count;     // records to fill: one per live particle

    // With stride 32 and offset 8, particle 3 is written at byte 3 * 32 + 8 = 104 of the block.
    float* Record(size_t particle) const { return reinterpret_cast<float*>(block + particle * stride + offset); }

    // `value(particle, component)` for `components` floats per particle.
    template<class Value>
    void Fill(uint32_t components, Value&& value) const
    {
        for (size_t particle = 0; particle < count; ++particle)
        {
            float* out = Record(particle);
            for (uint32_t component = 0; component < components; ++component)
                out[component] = value(particle, component);
        }
    }
    void FillZero(uint32_t components) const { Fill(components, [](size_t, uint32_t) { return 0.0f; }); }
    // Components of an attribute set; zeros where the storage does not carry it.
    void FillArrays(const ParticleFloats* arrays, uint32_t components, bool present) const
    {
        // Absent arrays are not read. The room is still filled, because nothing here clears the
        // block beforehand.
        if (!present)
            return FillZero(components);
        Fill(components, [arrays](size_t particle, uint32_t component) { return arrays[component][particle]; });
    }
};

const ParticleFloats* SizeArrays(const ParticleArrays& particles)
{
    return particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
}

float SizeOf(const ParticleArrays& particles, size_t particle, uint32_t axis)
{
    // Without 3D size only array 0 is read, so the two- and three-float kinds repeat that one
    // size.
    return SizeArrays(particles)[particles.usesSize3D ? axis : 0][particle];
}

void WriteStream(uint32_t stream, const StreamWriter& out, bool rotation3D, const ParticleGeometryContext& context, const ParticleArrays& particles,
    const ParticleJobScratch& scratch)
{
    const uint32_t components = GetParticleStreamComponents(stream);
    // Without sheet frames both sheet kinds give 0. A value of 0.3 with 16 frames gives 4.8: the
    // index kind keeps the whole 4.8, not a rounded frame, and the fraction kind gets 0.8.
    const float frames = context.sheetFrameCount;
    const float* sheet = scratch.sheetFrames;
    switch (stream)
    {
        case kParticleStreamSheetFrameFraction:
            return out.Fill(1, [&](size_t p, uint32_t) { const float g = sheet != nullptr ? sheet[p] * frames : 0.0f; return g - std::trunc(g); });
        case kParticleStreamSheetFrameIndex:
            return out.Fill(1, [&](size_t p, uint32_t) { return sheet != nullptr ? sheet[p] * frames : 0.0f; });
        case kParticleStreamSize1:
        case kParticleStreamSize2:
        case kParticleStreamSize3:
            return out.Fill(components, [&](size_t p, uint32_t axis) { return SizeOf(particles, p, axis); });
        case kParticleStreamRotation1:
            return out.Fill(1, [&](size_t p, uint32_t) { return particles.rotation[2][p]; });
        case kParticleStreamRotation3:
            // Without 3D rotation x and y become zero and their arrays are not read; axis 2 is
            // also the one the single-float kind uses.
            return out.Fill(3, [&](size_t p, uint32_t axis) { return rotation3D || axis == 2 ? particles.rotation[axis][p] : 0.0f; });
        case kParticleStreamSpin1:
            return out.Fill(1, [&](size_t p, uint32_t) { return particles.usesAngularVelocity ? particles.angularVelocity[2][p] : 0.0f; });
        case kParticleStreamSpin3:
            return out.Fill(3, [&](size_t p, uint32_t axis) {
                return particles.usesAngularVelocity && (rotation3D || axis == 2) ? particles.angularVelocity[axis][p] : 0.0f;
            });
        case kParticleStreamNormalizedAge:
            return out.Fill(1, [&](size_t p, uint32_t) { return particles.agePercent[p] * 0.01f; });
        case kParticleStreamLifetimeReciprocal:
            return out.Fill(1, [&](size_t p, uint32_t) { return particles.invStartLifetime[p]; });
        default:
            break;
    }
    // From here on kinds are matched by range, so each family must stay contiguous in the enum.
    if (stream >= kParticleStreamSeedRandom1 && stream <= kParticleStreamSeedRandom4)
        return out.Fill(components, [&](size_t p, uint32_t j) { return ParticleSeedRandom(particles.seed[p], kRandomStreamSalt + j); });
    if (stream >= kParticleStreamAgeRandom1 && stream <= kParticleStreamAgeRandom4)
        return out.Fill(components, [&](size_t p, uint32_t j) {
            // The age is mixed in so that the seed changes as the particle gets older, where the
            // kinds above use the particle's seed alone. Seed 7 at 50 percent gives 7 + 5000000 =
            // 5000007; the unsigned sum may wrap.
            const uint32_t ageSeed = particles.seed[p] + static_cast<uint32_t>(static_cast<int32_t>(particles.agePercent[p] * 100000.0f));
            return ParticleSeedRandom(ageSeed, kRandomStreamSalt + j);
        });
    if (stream >= kParticleStreamCustomA1 && stream <= kParticleStreamCustomA4)
        return out.FillArrays(particles.customData1, components, particles.usesCustomData1);
    if (stream >= kParticleStreamCustomB1 && stream <= kParticleStreamCustomB4)
        return out.FillArrays(particles.customData2, components, particles.usesCustomData2);
    if (stream >= kParticleStreamNoiseA1 && stream <= kParticleStreamNoiseA3)
        return out.FillArrays(particles.accumulatedNoise, components, particles.usesAccumulatedNoise);
    if (stream >= kParticleStreamNoiseB1 && stream <= kParticleStreamNoiseB3)
        return out.FillArrays(particles.currentNoise, components, particles.usesCurrentNoise);
}

// These kinds get a slot and room in the record, but no value from WriteStream.
bool IsWrittenByTheVertexWriter(uint32_t stream)
{
    return stream == kParticleStreamCenter || stream == kParticleStreamCornerIndex || stream == kParticleStreamVelocity || stream == kParticleStreamSpeed;
}
}

void BuildParticleStreamBlock(const uint8_t* streams, uint8_t* block, uint32_t stride, bool rotation3D, const ParticleGeometryContext& context,
    const ParticleArrays& particles, const ParticleJobScratch& scratch, ParticleStreamSlots& slots, bool instanced)
{
    std::memset(slots.slots, 0, sizeof(slots.slots));
    // Lanes past the count are drawn from the last particle, so their records are never read.
    const size_t count = particles.Count();
    uint32_t offset = 0;  // floats into a record
    for (uint32_t index = 0; index < kParticleStreamMaxEntries && streams[index] != kParticleStreamEnd; ++index)
    {
        const uint32_t stream = streams[index];
        if (stream > kParticleStreamEnd)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Unexpected Particle System vertex stream (%d)", static_cast<int>(stream));
            continue;
        }
        float* at = reinterpret_cast<float*>(block) + offset;
        // These kinds take no room in the record: the slot points at the block's start, which
        // still sets it apart from the zeroed slot of an unlisted kind, and the offset stays put.
        if (stream <= kParticleStreamColor || (stream <= kParticleStreamUV4 && instanced))
        {
            slots.slots[stream] = reinterpret_cast<float*>(block);
            continue;
        }
        slots.slots[stream] = at;
        const uint32_t components = GetParticleStreamComponents(stream);
        if (stream > kParticleStreamUV4 && !IsWrittenByTheVertexWriter(stream))
            WriteStream(stream, StreamWriter { block, stride, offset * 4, count }, rotation3D, context, particles, scratch);
        else if (stream >= kParticleStreamUV3 && stream <= kParticleStreamUV4)
            StreamWriter { block, stride, offset * 4, count }.FillZero(components);  // reserved, never used by quads
        // Moves on for kinds left to the vertex writer too. UV, UV2, centre and size 1 start at
        // floats 0, 2, 4 and 7, matching the bytes the layout counts as extra.
        offset += components;
    }
}

ParticleStreamBlockStore::ParticleStreamBlockStore(size_t bytes)
{
    // Rounding up to 16 can skip 15 bytes, so those must fit too: a buffer at 0x1004 starts its
    // data at 0x1010. m_Data then points into this object, so a bytewise copy would still refer to
    // the old one.
    if (bytes + 15 <= kStackBytes)
        m_Data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
    else
        m_Data = m_Heap = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
}

ParticleStreamBlockStore::~ParticleStreamBlockStore()
{
    // The constructor sets m_Heap only for a heap block, so it has to start out null; the label
    // must match the one used to allocate.
    if (m_Heap != nullptr)
        FreeWithLabel(m_Heap, kMemTempAlloc);
}
