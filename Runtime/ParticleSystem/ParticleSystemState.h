#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"

struct ParticleSystemMainSettings;

// One emission step of a procedural catch-up: the particles are rebuilt from it afterwards.
struct ProceduralEmissionRecord
{
    float time;          // playback time of the emission step
    float age;           // seconds since that step
    float fraction;      // the emission fraction after the step
    float spacing;       // birth spacing of the rate particles, in seconds
    int32_t count;       // particles emitted
    uint64_t rateCount;  // of them from the rate; the rest are bursts
};

// The run-time state of one particle system; never stored.
struct ParticleSystemState
{
    explicit ParticleSystemState(MemLabelId label);

    // Wraps a looping system once per pass of its duration; holds others at the end.
    void AdvancePlaybackTime(const ParticleSystemMainSettings& settings, float time);
    // The translation of the emitter matrix.
    Vector3f EmitterPosition() const { return Vector3f(m_EmitterMatrix.Get(0, 3), m_EmitterMatrix.Get(1, 3), m_EmitterMatrix.Get(2, 3)); }

    float accumulatedTime = 0.0f;  // still to be simulated by the update
    float m_StartDelay = 0.0f;     // seconds still to wait
    int32_t m_PlayState = 0;       // ParticleSystemPlayState
    bool m_NeedRestart = true;
    bool m_StopEmitting = false;
    uint64_t raycastBudget = 0;  // this frame's budget rounded up to 4
    uint64_t raycastBudgetSpare = 0;
    uint64_t queryCursor = 0;  // where the next world-collision query window starts
    bool m_IsSubEmitter = false;
    bool m_IsProcedural = true;
    bool m_CullingBlocked = false;
    bool m_RendererSpaceChanged = false;
    bool m_Rotation3DRequested = false;
    bool m_Size3DRequested = false;
    bool m_Culled = false;
    bool m_FirstUpdate = true;
    double m_CullTime = 0.0;
    double m_StopTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f m_EmitterMatrix = Matrix4x4f::identity;        // simulation space to world
    Quaternionf m_EmitterRotation = Quaternionf::identity;
    Matrix4x4f m_EmitterToSimulation = Matrix4x4f::identity;
    Matrix4x4f m_WorldToSimulation = Matrix4x4f::identity;
    Matrix3x3f m_LocalRotationMatrix = Matrix3x3f::identity;
    Vector3f m_PreviousEmitterPosition = Vector3f::zero;
    Vector3f emitterVelocity = Vector3f::zero;
    Vector3f m_ShapeScale = Vector3f::one;
    Vector3f m_EmitterScale = Vector3f::one;
    bool usesRigidbody = false;
    Vector3f previousRigidbodyPosition = Vector3f::zero;
    Vector3f rigidbodyPosition = Vector3f::zero;
    Vector3f rigidbodyVelocity = Vector3f::zero;
    Vector3f boundsMin = Vector3f::zero;
    Vector3f boundsMax = Vector3f::zero;
    float maxScriptParticleSize = 0.0f;
    float playbackTime = 0.0f;  // within the duration
    dynamic_array<ProceduralEmissionRecord> steps;  // procedural emission records
    EmissionAccumulator emission;  // the counting state of rate and bursts
    RandomState m_Random;
    // Forces on hit colliders collected by the collision module, applied on the main thread.
    dynamic_array<ParticleForce> m_ColliderForces;
};
