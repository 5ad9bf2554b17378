#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleSystem;

enum SubEmitterType : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTrigger = 3,
    kSubEmitterManual = 4,
    kSubEmitterTypeCount = 5,
};

// A child system that the parent's particle events emit into, and what it inherits.
struct SubEmitterData
{
    ParticleSystem* emitter;
    int32_t type;        // SubEmitterType
    int32_t properties;  // inherited values, one bit each
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label);
    // No sub-emitters.
    void Clear();
    int32_t GetSubEmitterCount() const { return static_cast<int32_t>(subEmitters.size()); }

    dynamic_array<SubEmitterData> subEmitters;
};
