#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"

// The shape module's 33 animatable settings; every write keeps its field in the range the
// module's own transfers keep.
class ShapeModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void RegisterProperties(dynamic_array<BoundPropertyEntry>& list) override;
    float GetFloat(ParticleSystem& system, int32_t index) override;
    void SetFloat(ParticleSystem& system, int32_t index, float value) override;
};
