#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

enum : int32_t
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1,
    kCollisionMode3D = 0,
    kCollisionMode2D = 1,
};

class CollisionModule : public ParticleSystemModule
{
public:
    explicit CollisionModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    int32_t type = 0;  // 1 world
    int32_t collisionMode = 0;  // 0 3D
    int32_t quality = 0;  // 0-2
    bool collisionMessages = false;
    uint32_t planeWords[4] = {};
    uint32_t worldWords[2] = {};
    Rand4 random;
    dynamic_array<int32_t> planes;  // instance ids of the plane transforms
};
