#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

#include "Runtime/Math/Float4.h"

class ParticleArrays;
class ParticleSystem;
struct ParticleSystemUpdateJobData;

enum SubEmitterType : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTrigger = 3,
    kSubEmitterManual = 4,  // stored, collected and counted; no particle event emits into it
    kSubEmitterTypeCount = 5,
};

// What a sub-emitter's new particles take over from the parent particle ("properties" bits).
enum SubEmitterInherit : int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
    kSubEmitterInheritLifetime = 8,
};

// A child system that the parent's particle events emit into, and what it inherits.
struct SubEmitterData
{
    PPtr<ParticleSystem> emitter;  // null or unresolvable: ignored
    int32_t type;                  // SubEmitterType; any other value is kept but never collected
    int32_t properties;            // SubEmitterInherit bits; others kept and ignored

    static const char* GetTypeString() { return "SubEmitterData"; }
    // Version 2; a version-1 element loses the lifetime bit.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label);
    // Disabled and no sub-emitters; the list keeps its storage.
    void Reset();
    int32_t GetSubEmitterCount() const { return static_cast<int32_t>(subEmitters.size()); }

    // The list's length, except 0 for a single entry that does not resolve; for sizing the
    // outputs of CollectSubEmitters. The enabled flag is not consulted.
    int32_t MaxSubEmitterCount() const;
    // The usable sub-emitters (resolving to a system whose game object's own active flag is set,
    // of a kind 0-4), grouped by ascending kind and within a kind by ascending instance id, a
    // repeated (kind, emitter) pair once. Writes their systems and, when `properties` is given,
    // their properties words, and the five per-kind counts; returns how many it wrote (0 while
    // disabled). The outputs hold at least MaxSubEmitterCount entries.
    int32_t CollectSubEmitters(ParticleSystem** systems, int32_t* properties, int32_t counts[kSubEmitterTypeCount]) const;

    // The birth events of the live particles [first, end) of `job`'s system, four at a time with
    // one step per lane: for each birth sub-emitter and each particle past the sub-emitter's start
    // delay (and, when it does not loop, still within its duration after the delay), the window
    // of the sub-emitter's time that the step covered is emitted into it. The first two birth
    // sub-emitters carry their fractions in the particles' emit accumulators.
    void UpdateBirthEmission(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, size_t first, size_t end, Float4 stepTimes) const;

    static const char* GetTypeString() { return "SubModule"; }
    // Version 2: "subEmitters". The converting read of version 1 takes the six fixed fields
    // instead, in the order birth, birth, collision, collision, death, death.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<SubEmitterData> subEmitters;
};
