#pragma once

#include "Runtime/ParticleSystem/modules/Appearance/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/ColorModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/CustomDataModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/LightsModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/SizeModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/TrailModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"
#include "Runtime/ParticleSystem/modules/Collision/CollisionModule.h"
#include "Runtime/ParticleSystem/modules/Collision/TriggerModule.h"
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"
#include "Runtime/ParticleSystem/modules/Emission/InitialModule.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"
#include "Runtime/ParticleSystem/modules/Emission/SubModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ForceModule.h"
#include "Runtime/ParticleSystem/modules/Motion/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/modules/Motion/NoiseModule.h"
#include "Runtime/ParticleSystem/modules/Motion/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Motion/RotationModule.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityModule.h"

#include <new>

#include "Runtime/Allocator/Memory.h"

class ParticleArrays;

// The 22 modules of one system by value, in the order the update reads them. Built and destroyed
// as a whole; members are destroyed in reverse order, the custom-data module first.
struct ParticleSystemModules
{
    explicit ParticleSystemModules(MemLabelId label);
    // After reading a system stored with version 1: an old start inherit velocity above 0 turns
    // on the inherit-velocity module with that constant.
    void ApplyOldInheritVelocity();

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TrailModule trail;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    CustomDataModule customData;
};

// Lets one owner go of a system's particle storage and module block, which the component and its
// pending geometry jobs share through the storage's reference count. The owner that drops the
// count to zero destroys and frees both blocks (under `label`, their allocation label); either
// way both pointers are cleared. Safe on any thread.
void ReleaseSharedParticleBlocks(ParticleArrays*& particles, ParticleSystemModules*& modules, MemLabelId label);

// A 16-byte-aligned block built under `label`; freed by its owner's release.
template<class T>
T* CreateParticleBlock(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(T), 16, label, 0, __FILE__, __LINE__);
    return new (memory) T(label);
}
