#pragma once
// The particle-system members scripts use: clearing and the emit forms. The legacy emit builds the
// engine's particle record field by field.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/graphics/Renderer.h"

namespace VorelEngine
{
struct ParticleSystem : Component
{
    // One particle as the engine reads it (120 bytes).
    struct Particle
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_InitialVelocity;
        Vector3 m_AxisOfRotation;
        Vector3 m_Rotation;         // radians
        Vector3 m_AngularVelocity;  // radians per second
        Vector3 m_StartSize;
        Color32 m_StartColor;
        uint32_t m_RandomSeed;
        float m_Lifetime;
        float m_StartLifetime;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;

        // Degrees in, radians stored.
        void set_rotation3D(Vector3 value);
        void set_angularVelocity3D(Vector3 value);
    };

    // A particle and the switches saying which of its fields override the system's settings.
    struct EmitParams
    {
        Particle m_Particle;
        bool m_PositionSet;
        bool m_VelocitySet;
        bool m_AxisOfRotationSet;
        bool m_RotationSet;
        bool m_AngularVelocitySet;
        bool m_StartSizeSet;
        bool m_StartColorSet;
        bool m_RandomSeedSet;
        bool m_StartLifetimeSet;
        bool m_ApplyShapeToPosition;
    };

    // Each raises NullReferenceException for a null or destroyed system.
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    void Emit(int32_t count) { INTERNAL_CALL_Emit(this, count); }
    static void INTERNAL_CALL_Emit(ParticleSystem* self, int32_t count);
    void Emit(EmitParams emitParams, int32_t count) { Internal_Emit(&emitParams, count); }
    void Internal_Emit(EmitParams* emitParams, int32_t count);
    void Emit(Particle particle) { Internal_EmitOld(&particle); }
    void Internal_EmitOld(Particle* particle);
    // Equal remaining and start lifetimes, size on every axis, no rotation, random seed 5.
    void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);
};
static_assert(sizeof(ParticleSystem::Particle) == 120, "the engine's particle record");

struct ParticleSystemRenderer : Renderer
{
    // The meshes among the renderer's mesh slots.
    int32_t Internal_GetMeshCount();
};
}
