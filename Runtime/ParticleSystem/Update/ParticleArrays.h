#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/modules/Collision/CollisionContacts.h"

// One 32-bit attribute of every particle, 16-byte aligned for the four-lane kernels.
typedef dynamic_array<float, 16> ParticleFloats;
typedef dynamic_array<uint32_t, 16> ParticleWords;

// One bit per particle in 32-bit words; grows only.
struct ParticleBits
{
    explicit ParticleBits(MemLabelId label) : words(label) {}

    bool Get(size_t index) const { return (words[index >> 5] >> (index & 31)) & 1u; }
    void Set(size_t index, bool on);
    // At least `count` bits; new bits 0.
    void Grow(size_t count);
    void Free();

    dynamic_array<uint32_t> words;
    size_t bitCount = 0;
};

// A point of a particle's trail: where it was and when.
struct ParticleTrailPoint
{
    float position[3];
    float time;
};

// Per particle a ring of `maxPointsPerParticle` points; point i is at (start + i) mod the ring
// size. An empty entry has head = maxPointsPerParticle - 1, start 0 and pointCount 0.
struct ParticleTrailHistory
{
    explicit ParticleTrailHistory(MemLabelId label) : points(label), head(label), start(label), pointCount(label) {}

    void SetEmpty(size_t particle);
    ParticleTrailPoint& Point(size_t particle, uint64_t index) { return points[particle * maxPointsPerParticle + (start[particle] + index) % maxPointsPerParticle]; }

    dynamic_array<ParticleTrailPoint> points;
    dynamic_array<uint64_t> head;
    dynamic_array<uint64_t> start;
    dynamic_array<uint64_t> pointCount;
    uint32_t maxPointsPerParticle = 0;
    size_t particleCapacity = 0;
};

// All live particles of one system as a structure of arrays. Every array of an enabled set holds
// the live count; capacity is reserved in multiples of 32 so a four-lane group past the count
// stays inside the allocation. Written only by the system's update job or by the main thread
// after the job is synced; geometry jobs read it under a reference (`refCount`).
class ParticleArrays
{
public:
    explicit ParticleArrays(MemLabelId label);

    size_t Count() const { return position[0].size(); }
    size_t Capacity() const { return position[0].capacity(); }

    // Raises the capacity of every enabled array, bit set and trail ring; keeps the contents.
    void Reserve(size_t capacity);
    // Every enabled array to `count`; new custom data 0, new trail entries empty, other new
    // elements left for the caller. Nothing happens at the current count.
    void Resize(size_t count);
    // `points` 0 means the larger of the current ring size and 4.
    void ResizeTrailHistory(size_t particles, uint32_t points = 0);
    // The source particle over the destination in every enabled set, its light and trigger bits
    // and its trail.
    void CopyParticle(size_t destination, size_t source);
    // Moves the last new particles written from the 4-aligned start down into the gap before it.
    void CompactAfterEmit(size_t alignedStart, size_t start, size_t emittedCount);
    // No particles; collision lists emptied and trigger bits cleared.
    void Clear();

    void EnableRotationAxis();
    void EnableAngularVelocity();
    void EnableRotation3D();
    void EnableSize3D();
    void EnableAnimatedSize();
    void EnableEmitterVelocity();
    void EnableAccumulatedNoise();
    void EnableCurrentNoise();
    void EnableSpeedModifier();
    void EnableLightBits();
    void EnableTrailHistory();
    void EnableRibbonId();
    void EnableCustomData(int stream);
    void SetEmitAccumulatorCount(uint32_t count);
    void SetTriggerBits(bool on);
    // Whether collisions are recorded as events; switching off empties the list.
    void SetCollectsCollisionEvents(bool on);

    // Visits every 32-bit array of the enabled sets (the rotation and spin of the current 2D or
    // 3D form, both size sets).
    template<class Visitor> void ForEachEnabledArray(Visitor&& visit);

    ParticleFloats position[3];
    ParticleFloats velocity[3];
    ParticleFloats animatedVelocity[3];
    ParticleFloats emitterVelocity[3];
    ParticleFloats rotationAxis[3];
    ParticleFloats rotation[3];         // z always, x and y with usesRotation3D
    ParticleFloats angularVelocity[3];  // z, x and y with usesRotation3D
    ParticleFloats startSize[3];        // x always, y and z with usesSize3D
    ParticleFloats animatedSize[3];
    ParticleWords color;                // packed r, g, b, a
    ParticleWords seed;
    ParticleFloats agePercent;          // 0 at birth, dead above 100, never above 100.00001
    ParticleFloats invStartLifetime;
    ParticleFloats accumulatedNoise[3];
    ParticleFloats currentNoise[3];
    ParticleFloats speedModifier;
    ParticleFloats emitAccumulator[2];  // the first emitAccumulatorCount are used
    ParticleWords subEmitterRibbonId;
    ParticleFloats customData1[4];
    ParticleFloats customData2[4];

    // Recorded collisions, kept until the core has sent the messages; sorted by receiver.
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    // Trigger results by particle index: the last step's inside and outside, and the enters and
    // exits of every step until the core has sent the trigger message.
    dynamic_array<uint32_t> triggerInside;
    dynamic_array<uint32_t> triggerOutside;
    dynamic_array<uint32_t> triggerEnter;
    dynamic_array<uint32_t> triggerExit;
    ParticleBits lightBits;
    ParticleBits triggerInsideBits;
    ParticleTrailHistory trailHistory;
    uint64_t trailVertexCount = 0;

    bool usesRotationAxis = false;
    bool usesAngularVelocity = false;
    bool usesAnimatedSize = false;
    bool usesRotation3D = false;
    bool usesSize3D = false;
    bool usesEmitterVelocity = false;
    bool usesAccumulatedNoise = false;
    bool usesCurrentNoise = false;
    bool usesSpeedModifier = false;
    bool usesLightBits = false;
    bool usesTrailHistory = false;
    bool usesCustomData1 = false;
    bool usesCustomData2 = false;
    bool usesCollisionEvents = false;
    bool usesTriggerBits = false;
    bool usesRibbonId = false;
    uint32_t emitAccumulatorCount = 0;
    std::atomic<int32_t> refCount{1};  // owners of this block and of the module block

private:
    void FillNew(ParticleFloats& array, float value);
    void FillNew(ParticleWords& array, uint32_t value);
    void CopyNew(ParticleFloats& array, const ParticleFloats& source);

    MemLabelId m_Label;
};

template<class Visitor>
void ParticleArrays::ForEachEnabledArray(Visitor&& visit)
{
    const int vectorFirst = usesRotation3D ? 0 : 2;
    for (int axis = 0; axis < 3; ++axis)
    {
        visit(position[axis]);
        visit(velocity[axis]);
        visit(animatedVelocity[axis]);
        if (usesEmitterVelocity) visit(emitterVelocity[axis]);
        if (usesRotationAxis) visit(rotationAxis[axis]);
        if (axis >= vectorFirst) visit(rotation[axis]);
        if (usesAngularVelocity && axis >= vectorFirst) visit(angularVelocity[axis]);
        if (axis == 0 || usesSize3D) visit(startSize[axis]);
        if (usesAnimatedSize && (axis == 0 || usesSize3D)) visit(animatedSize[axis]);
        if (usesAccumulatedNoise) visit(accumulatedNoise[axis]);
        if (usesCurrentNoise) visit(currentNoise[axis]);
    }
    visit(color);
    visit(seed);
    visit(agePercent);
    visit(invStartLifetime);
    if (usesSpeedModifier) visit(speedModifier);
    for (uint32_t index = 0; index < emitAccumulatorCount; ++index)
        visit(emitAccumulator[index]);
    if (usesRibbonId) visit(subEmitterRibbonId);
    for (int component = 0; component < 4; ++component)
    {
        if (usesCustomData1) visit(customData1[component]);
        if (usesCustomData2) visit(customData2[component]);
    }
}
