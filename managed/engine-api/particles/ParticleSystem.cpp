/*
 * Forwards the managed particle-system calls to the engine's internal calls. The emit overloads
 * end in one of three of them, taking a count, a particle with override switches, or a finished
 * particle record; the legacy overload fills such a record itself first. The function pointers at
 * the top are shared by all instances and start out null. The plain functions and registration
 * blocks at the end expose the overloads and the field layouts under their managed names.
 */
#include "managed/engine-api/particles/ParticleSystem.h"

#include <cstring>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace
{
using VorelEngine::ParticleSystem;
using VorelEngine::ParticleSystemRenderer;
using VorelEngine::Vector3;

constexpr const char* kParticleSystemModule = "VorelEngine.ParticleSystemModule.dll";
// Pi divided by 180, so 90 degrees become about 1.5707963.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kLegacyRandomSeed = 5;

// Each pointer is passed to OrvaneInternalCall together with a managed signature text. The
// compiler cannot compare the two, so the pointer's type has to agree with that text by hand, with
// the object as first parameter for instance methods.
void (*s_Clear)(ParticleSystem*, bool) = nullptr;
void (*s_Emit)(ParticleSystem*, int32_t) = nullptr;
void (*s_EmitWithParams)(ParticleSystem*, ParticleSystem::EmitParams*, int32_t) = nullptr;
void (*s_EmitOld)(ParticleSystem*, ParticleSystem::Particle*) = nullptr;
int32_t (*s_GetMeshCount)(ParticleSystemRenderer*) = nullptr;

Vector3 ToRadians(Vector3 degrees)
{
    return Vector3 { degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians };
}
}

namespace VorelEngine
{
// The conversion happens in these setters alone; code that writes m_Rotation or m_AngularVelocity
// directly must supply radians.
void ParticleSystem::Particle::set_rotation3D(Vector3 value) { m_Rotation = ToRadians(value); }
void ParticleSystem::Particle::set_angularVelocity3D(Vector3 value) { m_AngularVelocity = ToRadians(value); }

void ParticleSystem::Clear(bool withChildren) { OrvaneInternalCall(s_Clear, "VorelEngine.ParticleSystem::Clear(System.Boolean)")(this, withChildren); }

// Static on the managed side, so the system is listed as a parameter in the signature text. For
// instance methods such as Clear it is passed as well but not listed.
void ParticleSystem::INTERNAL_CALL_Emit(ParticleSystem* self, int32_t count)
{
    OrvaneInternalCall(s_Emit, "VorelEngine.ParticleSystem::INTERNAL_CALL_Emit(VorelEngine.ParticleSystem,System.Int32)")(self, count);
}

// In the signature text "/" marks a nested type and "&" a by-reference parameter, which is why the
// native side receives a pointer.
void ParticleSystem::Internal_Emit(EmitParams* emitParams, int32_t count)
{
    OrvaneInternalCall(s_EmitWithParams, "VorelEngine.ParticleSystem::Internal_Emit(VorelEngine.ParticleSystem/EmitParams&,System.Int32)")(
        this, emitParams, count);
}

// The by-value Emit overload passes the address of its own copy, so changes made through this
// pointer do not reach that overload's caller.
void ParticleSystem::Internal_EmitOld(Particle* particle)
{
    OrvaneInternalCall(s_EmitOld, "VorelEngine.ParticleSystem::Internal_EmitOld(VorelEngine.ParticleSystem/Particle&)")(this, particle);
}

void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
{
    Particle particle;
    // Clears what is not assigned below: the animated and initial velocities, the axis of rotation
    // and both emit accumulators. Without this they would hold stack garbage.
    std::memset(&particle, 0, sizeof(particle));
    particle.m_Position = position;
    particle.m_Velocity = velocity;
    // Remaining and start lifetime begin equal, so the particle has its whole life ahead. With a
    // lifetime of 0 the engine adds no particle.
    particle.m_Lifetime = lifetime;
    particle.m_StartLifetime = lifetime;
    particle.m_StartSize = Vector3 { size, size, size };
    // Zero degrees are zero radians, so these two calls leave the cleared values as they are.
    particle.set_rotation3D(Vector3 {});
    particle.set_angularVelocity3D(Vector3 {});
    particle.m_StartColor = color;
    particle.m_RandomSeed = kLegacyRandomSeed;
    Internal_EmitOld(&particle);
}

int32_t ParticleSystemRenderer::Internal_GetMeshCount()
{
    return OrvaneInternalCall(s_GetMeshCount, "VorelEngine.ParticleSystemRenderer::Internal_GetMeshCount()")(this);
}
}

namespace
{
// Adapters with the object as explicit first parameter. Clear and Emit are overloaded, so the bare
// address of the member would be ambiguous in the registration; each overload gets its own name
// here.
void ParticleSystem_Clear(ParticleSystem* self) { self->Clear(); }
void ParticleSystem_ClearWith(ParticleSystem* self, bool withChildren) { self->Clear(withChildren); }
void ParticleSystem_EmitCount(ParticleSystem* self, int32_t count) { self->Emit(count); }
// The structure arrives by value, as a managed value type is passed; the member called here then
// takes the address of its own copy.
void ParticleSystem_EmitParams(ParticleSystem* self, ParticleSystem::EmitParams emitParams, int32_t count) { self->Emit(emitParams, count); }
void ParticleSystem_EmitParticle(ParticleSystem* self, ParticleSystem::Particle particle) { self->Emit(particle); }
void ParticleSystem_EmitLegacy(ParticleSystem* self, Vector3 position, Vector3 velocity, float size, float lifetime, VorelEngine::Color32 color)
{
    self->Emit(position, velocity, size, lifetime, color);
}
}

// Describes the record field by field in the order of the C++ struct. Eight vectors of 12 bytes
// make 96, the color and the seed add 4 each, and the four floats add 16, which gives the 120
// bytes asserted in the header. A new or moved field has to change in both places.
ORVANE_CLASS(ParticleSystem::Particle, "", "Particle", kParticleSystemModule, System::ValueType)
{
    using Particle = ParticleSystem::Particle;
    ORVANE_NESTED_IN(ParticleSystem);
    ORVANE_FIELD(m_Position, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Velocity, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AnimatedVelocity, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InitialVelocity, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AxisOfRotation, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Rotation, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AngularVelocity, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartSize, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartColor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RandomSeed, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Lifetime, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartLifetime, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_EmitAccumulator0, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_EmitAccumulator1, kOrvaneFieldPrivate);
    ORVANE_METHOD("set_rotation3D", &Particle::set_rotation3D, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_angularVelocity3D", &Particle::set_angularVelocity3D, kOrvaneInstance, kOrvaneNotVirtual);
}

// Nine switches pair with a particle field of the same name, such as m_StartSizeSet with
// m_StartSize. m_ApplyShapeToPosition has no such field, and m_Lifetime has no switch.
ORVANE_CLASS(ParticleSystem::EmitParams, "", "EmitParams", kParticleSystemModule, System::ValueType)
{
    ORVANE_NESTED_IN(ParticleSystem);
    ORVANE_FIELD(m_Particle, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PositionSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_VelocitySet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AxisOfRotationSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RotationSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AngularVelocitySet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartSizeSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartColorSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RandomSeedSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StartLifetimeSet, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ApplyShapeToPosition, kOrvaneFieldPrivate);
}

ORVANE_CLASS(ParticleSystem, "VorelEngine", "ParticleSystem", kParticleSystemModule, VorelEngine::Component)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Overloads share one managed name, so the parameter types of the registered functions are
    // what tells them apart.
    ORVANE_METHOD("Clear", &ParticleSystem_Clear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &ParticleSystem_ClearWith, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Emit", &ParticleSystem_EmitCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Emit", &ParticleSystem_EmitParams, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Emit", &ParticleSystem_EmitParticle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Emit", &ParticleSystem_EmitLegacy, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("INTERNAL_CALL_Emit", &ParticleSystem::INTERNAL_CALL_Emit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Emit", &ParticleSystem::Internal_Emit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_EmitOld", &ParticleSystem::Internal_EmitOld, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ParticleSystemRenderer, "VorelEngine", "ParticleSystemRenderer", kParticleSystemModule, VorelEngine::Renderer)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Internal_GetMeshCount", &ParticleSystemRenderer::Internal_GetMeshCount, kOrvaneInstance, kOrvaneNotVirtual);
}
