/*
 * Keeps particle data as parallel arrays, one per attribute, where an index means the same
 * particle in each enabled array. Optional attributes are switched on by the Enable methods, which
 * bring the new array to the current count and capacity and give existing particles a starting
 * value. Reserve, Resize and CopyParticle then carry enabled arrays along through
 * ForEachEnabledArray, while bit sets and trail rings, which are laid out differently, are handled
 * beside it. Emission may write to an aligned index past the live particles; CompactAfterEmit
 * closes the gap afterwards.
 */
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

#include <algorithm>
#include <new>

namespace
{
// Arrays declared as members start under the default label; they are empty, so they are made
// again under the storage's.
template<class Array, size_t Count>
void Relabel(Array (&arrays)[Count], MemLabelId label)
{
    // Destroying and constructing in place is needed because the label is given to the
    // constructor. Contents are lost, so this may run only while the arrays are empty.
    for (Array& array : arrays)
    {
        array.~Array();
        new (&array) Array(label);
    }
}

// For a single array. A C array of them matches both overloads, and the more specialized one above
// wins.
template<class Array>
void Relabel(Array& array, MemLabelId label)
{
    array.~Array();
    new (&array) Array(label);
}

template<class Array>
void CopyElement(Array& array, size_t destination, size_t source)
{
    array[destination] = array[source];
}
}

void ParticleBits::Set(size_t index, bool on)
{
    // The low five bits pick the bit and the rest the word: index 37 is bit 5 of word 1. The index
    // is not checked, so Grow must have covered it.
    const uint32_t mask = 1u << (index & 31);
    words[index >> 5] = on ? (words[index >> 5] | mask) : (words[index >> 5] & ~mask);
}

void ParticleBits::Grow(size_t count)
{
    // Never shrinks and leaves existing words alone; only added words start at 0. The count is
    // rounded up to whole words, so 33 bits take two.
    if (count <= bitCount)
        return;
    words.resize_initialized((count + 31) / 32, 0u);
    bitCount = count;
}

void ParticleBits::Free()
{
    words.clear_dealloc();
    bitCount = 0;
}

void ParticleTrailHistory::SetEmpty(size_t particle)
{
    // An empty ring has its head one slot before its start, modulo the ring size. This agrees with
    // the (kept + points - 1) % points used when rings are rebuilt, with kept at 0.
    head[particle] = maxPointsPerParticle - 1;
    start[particle] = 0;
    pointCount[particle] = 0;
}

ParticleArrays::ParticleArrays(MemLabelId label)
    : collisionEvents(label), triggerInside(label), triggerOutside(label), triggerEnter(label), triggerExit(label), lightBits(label), triggerInsideBits(label), trailHistory(label), m_Label(label)
{
    Relabel(position, label);
    Relabel(velocity, label);
    Relabel(animatedVelocity, label);
    Relabel(emitterVelocity, label);
    Relabel(rotationAxis, label);
    Relabel(rotation, label);
    Relabel(angularVelocity, label);
    Relabel(startSize, label);
    Relabel(animatedSize, label);
    Relabel(color, label);
    Relabel(seed, label);
    Relabel(agePercent, label);
    Relabel(invStartLifetime, label);
    Relabel(accumulatedNoise, label);
    Relabel(currentNoise, label);
    Relabel(speedModifier, label);
    Relabel(emitAccumulator, label);
    Relabel(subEmitterRibbonId, label);
    Relabel(customData1, label);
    Relabel(customData2, label);
}

void ParticleArrays::Reserve(size_t capacity)
{
    if (Capacity() >= capacity)
        return;
    ForEachEnabledArray([capacity](auto& array) { array.reserve(capacity); });
    if (usesLightBits)
        lightBits.Grow(capacity);
    if (usesTriggerBits)
        triggerInsideBits.Grow(capacity);
    if (usesTrailHistory)
        ResizeTrailHistory(capacity);
}

void ParticleArrays::Resize(size_t count)
{
    const size_t oldCount = Count();
    if (count == oldCount)
        return;
    // Elements gained here are uninitialized. Apart from the custom data filled below, the caller
    // has to write them before they are read.
    ForEachEnabledArray([count](auto& array) { array.resize_uninitialized(count); });
    for (int component = 0; component < 4 && count > oldCount; ++component)
    {
        if (usesCustomData1)
            std::fill(customData1[component].begin() + oldCount, customData1[component].end(), 0.0f);
        if (usesCustomData2)
            std::fill(customData2[component].begin() + oldCount, customData2[component].end(), 0.0f);
    }
    if (usesLightBits)
        lightBits.Grow(count);
    if (usesTriggerBits)
        triggerInsideBits.Grow(count);
    if (!usesTrailHistory)
        return;
    if (trailHistory.particleCapacity < count)
        ResizeTrailHistory(count);
    // Slots may have been used before an earlier shrink, so the rings of the particles gained are
    // reset even when the storage did not grow.
    for (size_t particle = oldCount; particle < count; ++particle)
        trailHistory.SetEmpty(particle);
}

// Changes the number of rings, the points per ring, or both, and keeps the newest points that fit.
// Passing 0 points keeps the current ring size, raised to at least 4. The number of rings never
// goes down.
void ParticleArrays::ResizeTrailHistory(size_t particles, uint32_t points)
{
    ParticleTrailHistory& trail = trailHistory;
    if (points == 0)
        points = std::max<uint32_t>(trail.maxPointsPerParticle, 4);
    const size_t oldCapacity = trail.particleCapacity;
    if (particles > oldCapacity)
    {
        trail.head.resize_initialized(particles, uint64_t(points - 1));
        trail.start.resize_initialized(particles, 0);
        trail.pointCount.resize_initialized(particles, 0);
    }
    if (particles <= oldCapacity && points == trail.maxPointsPerParticle)
        return;

    // Ring size is part of each point's address, so a change to it means rebuilding the whole
    // buffer.
    const size_t newCapacity = std::max(particles, oldCapacity);
    dynamic_array<ParticleTrailPoint> newPoints(m_Label);
    newPoints.resize_uninitialized(newCapacity * points);
    for (size_t particle = 0; particle < oldCapacity; ++particle)
    {
        // When a ring shrinks the oldest points are dropped: with 4 points and a new size of 3,
        // points 1 to 3 are copied to slots 0 to 2, and the head becomes (3 + 3 - 1) % 3 = 2.
        const uint64_t kept = std::min<uint64_t>(trail.pointCount[particle], points);
        for (uint64_t index = 0; index < kept; ++index)
            newPoints[particle * points + index] = trail.Point(particle, trail.pointCount[particle] - kept + index);
        // These are updated only after the particle's points are copied, since the copy still
        // reads the old count and ring position. For the same reason maxPointsPerParticle changes
        // after the loop.
        trail.pointCount[particle] = kept;
        trail.start[particle] = 0;
        trail.head[particle] = (kept + points - 1) % points;
    }
    for (size_t particle = oldCapacity; particle < newCapacity; ++particle)
        trail.head[particle] = points - 1;
    // The old buffer is released before the assignment, as its points have already been copied
    // out.
    trail.points.clear_dealloc();
    trail.points = newPoints;
    trail.maxPointsPerParticle = points;
    trail.particleCapacity = newCapacity;
}

void ParticleArrays::CopyParticle(size_t destination, size_t source)
{
    if (destination == source)
        return;
    ForEachEnabledArray([destination, source](auto& array) { CopyElement(array, destination, source); });
    if (usesLightBits)
        lightBits.Set(destination, lightBits.Get(source));
    // The trigger bit belongs to the particle, so it travels with it.
    if (usesTriggerBits)
        triggerInsideBits.Set(destination, triggerInsideBits.Get(source));
    if (!usesTrailHistory)
        return;
    ParticleTrailHistory& trail = trailHistory;
    const uint64_t count = trail.pointCount[source];
    // Only live points are copied, each into the same ring slot it has in the source, so start and
    // head can be taken over unchanged.
    for (uint64_t index = 0; index < count; ++index)
        trail.points[destination * trail.maxPointsPerParticle + (trail.start[source] + index) % trail.maxPointsPerParticle] = trail.Point(source, index);
    trail.head[destination] = trail.head[source];
    trail.start[destination] = trail.start[source];
    trail.pointCount[destination] = count;
}

// Fills the gap between start and alignedStart with the last particles emitted, then cuts the tail
// off. With start 5, alignedStart 8 and 10 emitted, particles 15 to 17 move to 5 to 7 and the
// count becomes 15. With 2 emitted, 8 and 9 move to 5 and 6 and the count is 7. Sources lie at or
// above alignedStart and destinations below it, so no copy overwrites a later source. start must
// not exceed alignedStart, or the unsigned difference wraps.
void ParticleArrays::CompactAfterEmit(size_t alignedStart, size_t start, size_t emittedCount)
{
    const size_t moved = std::min(emittedCount, alignedStart - start);
    for (size_t index = 0; index < moved; ++index)
        CopyParticle(start + index, alignedStart + emittedCount - moved + index);
    Resize(start + emittedCount);
}

void ParticleArrays::SetCollectsCollisionEvents(bool on)
{
    usesCollisionEvents = on;
    if (!on)
        collisionEvents.clear();
}

void ParticleArrays::Clear()
{
    Resize(0);
    collisionEvents.clear();
    for (dynamic_array<uint32_t>* list : { &triggerInside, &triggerOutside, &triggerEnter, &triggerExit })
        list->clear();
    // Resize(0) leaves the bits untouched and Grow does not reset existing words, so old trigger
    // states would pass to the next particles in these slots.
    std::fill(triggerInsideBits.words.begin(), triggerInsideBits.words.end(), 0u);
}

// Reserving first gives the array the same room as the others, because Reserve returns early once
// Capacity() is large enough. The size drops to 0 so that resize_initialized writes the value to
// all elements, not just added ones.
void ParticleArrays::FillNew(ParticleFloats& array, float value)
{
    array.reserve(Capacity());
    array.resize_uninitialized(0);
    array.resize_initialized(Count(), value);
}

void ParticleArrays::FillNew(ParticleWords& array, uint32_t value)
{
    array.reserve(Capacity());
    array.resize_uninitialized(0);
    array.resize_initialized(Count(), value);
}

void ParticleArrays::CopyNew(ParticleFloats& array, const ParticleFloats& source)
{
    array.reserve(Capacity());
    array = source;
}

void ParticleArrays::EnableRotationAxis()
{
    if (usesRotationAxis)
        return;
    usesRotationAxis = true;
    // Existing particles get the axis (0, 1, 0).
    FillNew(rotationAxis[0], 0.0f);
    FillNew(rotationAxis[1], 1.0f);
    FillNew(rotationAxis[2], 0.0f);
}

void ParticleArrays::EnableAngularVelocity()
{
    if (usesAngularVelocity)
        return;
    usesAngularVelocity = true;
    // Without 3D rotation only axis 2 is kept, so axes 0 and 1 are filled only when it is on.
    for (int axis = usesRotation3D ? 0 : 2; axis < 3; ++axis)
        FillNew(angularVelocity[axis], 0.0f);
}

void ParticleArrays::EnableRotation3D()
{
    if (usesRotation3D)
        return;
    usesRotation3D = true;
    // Axis 2 is in use before 3D rotation is enabled, so its angles are left as they are.
    FillNew(rotation[0], 0.0f);
    FillNew(rotation[1], 0.0f);
    if (usesAngularVelocity)
        for (ParticleFloats& axis : angularVelocity)
            FillNew(axis, 0.0f);
}

void ParticleArrays::EnableSize3D()
{
    if (usesSize3D)
        return;
    usesSize3D = true;
    for (int axis = 1; axis < 3; ++axis)
    {
        // Existing particles keep a uniform size: 2 becomes (2, 2, 2).
        CopyNew(startSize[axis], startSize[0]);
        if (usesAnimatedSize)
            CopyNew(animatedSize[axis], animatedSize[0]);
    }
}

void ParticleArrays::EnableAnimatedSize()
{
    if (usesAnimatedSize)
        return;
    usesAnimatedSize = true;
    for (int axis = 0; axis < (usesSize3D ? 3 : 1); ++axis)
        FillNew(animatedSize[axis], 0.0f);
}

void ParticleArrays::EnableEmitterVelocity()
{
    if (usesEmitterVelocity)
        return;
    usesEmitterVelocity = true;
    for (ParticleFloats& axis : emitterVelocity)
        FillNew(axis, 0.0f);
}

void ParticleArrays::EnableAccumulatedNoise()
{
    if (usesAccumulatedNoise)
        return;
    usesAccumulatedNoise = true;
    for (ParticleFloats& axis : accumulatedNoise)
        FillNew(axis, 0.0f);
}

void ParticleArrays::EnableCurrentNoise()
{
    if (usesCurrentNoise)
        return;
    usesCurrentNoise = true;
    for (ParticleFloats& axis : currentNoise)
        FillNew(axis, 0.0f);
}

void ParticleArrays::EnableSpeedModifier()
{
    if (usesSpeedModifier)
        return;
    usesSpeedModifier = true;
    FillNew(speedModifier, 1.0f);
}

void ParticleArrays::EnableLightBits()
{
    if (usesLightBits)
        return;
    usesLightBits = true;
    // Freed first because Grow does nothing when enough bits exist, which would keep old values.
    lightBits.Free();
    lightBits.Grow(std::max(Capacity(), Count()));
}

void ParticleArrays::EnableTrailHistory()
{
    if (usesTrailHistory)
        return;
    usesTrailHistory = true;
    ResizeTrailHistory(std::max(Capacity(), Count()));
    // ResizeTrailHistory preserves rings that already exist, so each one is emptied explicitly.
    for (size_t particle = 0; particle < trailHistory.particleCapacity; ++particle)
        trailHistory.SetEmpty(particle);
}

void ParticleArrays::EnableRibbonId()
{
    if (usesRibbonId)
        return;
    usesRibbonId = true;
    FillNew(subEmitterRibbonId, 0u);
}

void ParticleArrays::EnableCustomData(int stream)
{
    // Stream 0 selects the first set and any other value the second. Particles added later get
    // their zeros from Resize.
    bool& uses = stream == 0 ? usesCustomData1 : usesCustomData2;
    if (uses)
        return;
    uses = true;
    for (ParticleFloats& component : stream == 0 ? customData1 : customData2)
        FillNew(component, 0.0f);
}

void ParticleArrays::SetEmitAccumulatorCount(uint32_t count)
{
    // At most two accumulators exist. Raising the count zeroes only the added ones, so going from
    // 1 to 2 keeps the values of the first; lowering it just changes the count.
    count = std::min<uint32_t>(count, 2);
    for (uint32_t index = emitAccumulatorCount; index < count; ++index)
        FillNew(emitAccumulator[index], 0.0f);
    emitAccumulatorCount = count;
}

void ParticleArrays::SetTriggerBits(bool on)
{
    if (on == usesTriggerBits)
        return;
    usesTriggerBits = on;
    // A real switch in either direction discards the bits, so turning them on starts all particles
    // at 0. Setting the current state again changes nothing.
    triggerInsideBits.Free();
    if (on)
        triggerInsideBits.Grow(Count());
}
