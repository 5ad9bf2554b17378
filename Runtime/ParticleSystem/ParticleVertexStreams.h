#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/ParticleVertexLayout.h"

class ParticleArrays;
struct ParticleGeometryContext;
struct ParticleJobScratch;

// Where each listed stream sits in particle 0's record of a stream block; null for kinds not
// in the list. Per-vertex and per-batch kinds are written there by the vertex writers.
struct ParticleStreamSlots
{
    float* slots[kParticleStreamMaxEntries];

    float* At(uint32_t stream, uint32_t particle, uint32_t stride) const
    {
        return slots[stream] != nullptr ? reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(slots[stream]) + size_t(particle) * stride) : nullptr;
    }
};

// Fills one `stride`-byte record per live particle (the block holds the count rounded up to 4)
// with every listed value
// that is the same for all vertices of a particle, in list order, and records the slots. The
// basic kinds take no room; UV kinds take none when `instanced`. Unknown kinds are reported and
// skipped; at most 45 entries are read.
void BuildParticleStreamBlock(const uint8_t* streams, uint8_t* block, uint32_t stride, bool rotation3D, const ParticleGeometryContext& context,
    const ParticleArrays& particles, const ParticleJobScratch& scratch, ParticleStreamSlots& slots, bool instanced);

// The stream block of one generator call, addressed 16-byte aligned: up to 1984 bytes on the
// calling thread's stack, larger ones from the temporary allocator, freed on destruction.
class ParticleStreamBlockStore
{
public:
    explicit ParticleStreamBlockStore(size_t bytes);
    ~ParticleStreamBlockStore();
    ParticleStreamBlockStore(const ParticleStreamBlockStore&) = delete;
    ParticleStreamBlockStore& operator=(const ParticleStreamBlockStore&) = delete;
    uint8_t* Data() const { return m_Data; }

private:
    static const size_t kStackBytes = 1984 + 15;
    uint8_t m_Stack[kStackBytes];
    uint8_t* m_Data = nullptr;
    uint8_t* m_Heap = nullptr;
};
