/*
 * Holds four integer settings and three collider slots, which start empty; the integers'
 * initialisers match ResetDefaults.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class TriggerModule : public ParticleSystemModule
{
public:
    explicit TriggerModule(MemLabelId label);
    void ResetDefaults();

    int32_t inside = 1;
    int32_t outside = 0;
    int32_t enter = 0;
    int32_t exit = 0;
    int32_t colliders[3] = {};  // instance ids; 0 none
};
