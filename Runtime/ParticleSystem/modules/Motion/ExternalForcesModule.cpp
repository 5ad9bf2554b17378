/*
 * Turns the active wind zones into plain records and adds their push to particle velocities.
 * PrepareWindRecords must run first, as it sizes the array and fixes the wind time;
 * FillWindRecords then writes the records and Update reads them, until ReleaseWindRecords frees
 * the storage. Positions and directions are recorded in world space, and Update converts them to
 * the simulation space of the system it is given. A directional zone pushes the whole range alike,
 * while a spherical one pulls particles toward its centre and fades out at its radius.
 */
#include "Runtime/ParticleSystem/modules/Motion/ExternalForcesModule.h"

#include <cmath>

#include "Modules/Wind/WindZones.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const ModulePropertyRow kExternalForcesRows[] = {
    { "ExternalForcesModule.enabled", &PlainTypes::Bool, 0 },
    { "ExternalForcesModule.multiplier", &PlainTypes::Float, 1 },
};
constexpr int32_t kExternalForcesRowCount = int32_t(sizeof(kExternalForcesRows) / sizeof(kExternalForcesRows[0]));

// The zones of a list, null entries skipped.
template<class Visit>
void ForEachZone(const ActiveWindZoneNode& zones, Visit&& visit)
{
    // The list is circular with `zones` as its head, so returning to the head ends the walk. A
    // null link ends it too.
    for (const ActiveWindZoneNode* node = zones.next; node != &zones && node != nullptr; node = node->next)
    {
        if (node->zone != nullptr)
            visit(*node->zone);
    }
}

// Strength varied by three cosines at different rates, so the combined pulse takes long to repeat.
// The factor 0.333 keeps their sum within about -1 to 1: strength 2 with pulseMagnitude 0.5 stays
// between roughly 1 and 3, and starts near 3 at wind time 0.
float PulsedStrength(const WindZoneDescription& zone, float windTime)
{
    const float theta = windTime * kPi * zone.pulseFrequency;
    return zone.strength * (1.0f + zone.pulseMagnitude * (std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta)) * 0.333f);
}

ParticleWindRecord MakeWindRecord(const WindZoneDescription& zone, float windTime)
{
    ParticleWindRecord record {};
    // A zone whose object is gone keeps its place in the list but pushes nothing.
    if (zone.transform == nullptr || zone.transform->GetGameObjectPtr() == nullptr)
    {
        // Has to be set explicitly, because the zero-initialized record has mode 0, which Update
        // treats as directional.
        record.mode = kWindRecordInert;
        return record;
    }
    const Matrix4x4f m = zone.transform->GetLocalToWorldMatrix();
    for (int row = 0; row < 3; ++row)
    {
        // Column 3 of the matrix is the zone's world position and column 2 its z axis, the
        // direction the wind blows. The axis is not normalized here.
        record.position[row] = m.Get(row, 3);
        record.direction[row] = m.Get(row, 2);
    }
    record.mode = zone.mode;
    record.radius = zone.radius;
    record.strength = PulsedStrength(zone, windTime);
    return record;
}

// Adds the same velocity change to each group, so the gain per axis is worked out once outside the
// loop. The lanes differ just by their dt.
void PushDirectional(ParticleArrays& particles, size_t first, size_t end, const Vector3f& direction, Float4 push)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const Float4 gain = push * direction[axis];
        float* velocity = particles.velocity[axis].data();
        for (size_t group = first; group < end; group += 4)
            StoreFloat4(velocity + group, LoadFloat4(velocity + group) + gain);
    }
}

void PullSpherical(ParticleArrays& particles, size_t first, size_t end, const Vector3f& centre, float radius, Float4 push)
{
    const Float4 zero = SplatFloat4(0.0f);
    // The caller's strict distance test keeps a radius of 0 from getting here, as no squared
    // distance is below 0.
    const float inverseRadius = 1.0f / radius;
    for (size_t group = first; group < end; group += 4)
    {
        Float4 d[3];
        Float4 squared = zero;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Points from the particle to the centre, so a positive push attracts and a negative
            // strength or multiplier repels.
            d[axis] = centre[axis] - LoadFloat4(particles.position[axis].data() + group);
            squared += d[axis] * d[axis];
        }
        // A particle practically on the centre has no direction to be pulled in. Its square is
        // replaced by 1 to keep the reciprocal square root finite, and its scale is set to zero
        // below.
        const Int4 apart = squared > 1e-30f;
        const Float4 inverse = RsqrtFloat4(apart ? squared : SplatFloat4(1.0f));
        const Float4 distance = squared == 0.0f ? zero : squared * inverse;
        const Float4 f = MinFloat4(MaxFloat4(distance * inverseRadius, zero), SplatFloat4(1.0f));
        // `inverse` normalizes d, and 1 - f^2 is the falloff: 0.75 of the push at half the radius
        // and nothing at the radius. Beyond it f stays clamped at 1, so particles outside the zone
        // are not affected.
        const Float4 scale = apart ? inverse * push * (1.0f - f * f) : zero;
        for (int axis = 0; axis < 3; ++axis)
        {
            float* velocity = particles.velocity[axis].data() + group;
            StoreFloat4(velocity, LoadFloat4(velocity) + d[axis] * scale);
        }
    }
}
}

ExternalForcesModule::ExternalForcesModule(MemLabelId)
{
    Reset();
}

void ExternalForcesModule::Reset()
{
    enabled = false;
    multiplier = 1.0f;
}

template<class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(multiplier, "multiplier");
}

VOREL_INSTANTIATE_TRANSFERS(ExternalForcesModule);

// Counts with the same walk FillWindRecords uses, so null entries take no slot. The records hold
// no defined values until that call fills them. Without a time manager the wind time is 0.
void ExternalForcesModule::PrepareWindRecords(ParticleWindRecords& wind, const ActiveWindZoneNode& zones)
{
    size_t count = 0;
    ForEachZone(zones, [&](const WindZoneDescription&) { ++count; });
    wind.records.resize_uninitialized(count);
    const TimeManager* time = GetTimeManager();
    wind.windTime = time != nullptr ? float(time->GetTimeSinceSceneLoad()) : 0.0f;
}

// Must see the same list as PrepareWindRecords, so that each slot gets its record. The index test
// stops the writes at the prepared size if the list has grown.
void ExternalForcesModule::FillWindRecords(ParticleWindRecords& wind, const ActiveWindZoneNode& zones)
{
    size_t index = 0;
    ForEachZone(zones, [&](const WindZoneDescription& zone) {
        if (index < wind.records.size())
            wind.records[index++] = MakeWindRecord(zone, wind.windTime);
    });
}

void ExternalForcesModule::ReleaseWindRecords(ParticleWindRecords& wind)
{
    wind.records.clear_dealloc();
}

// Changes velocities and leaves positions alone; with several zones the pushes add up. `enabled`
// is not read here, so the caller decides whether the module runs.
void ExternalForcesModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, const ParticleWindRecords& wind,
    ParticleArrays& particles, size_t first, size_t end, Float4 dt) const
{
    if (first >= end || wind.records.empty())
        return;
    // Built from centre and half size, hence the two halvings.
    const AABB bounds((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
    // Records are in world space, so a world-space system needs no conversion and a local one goes
    // through its world-to-simulation matrix.
    const Matrix4x4f& toSimulation = world ? Matrix4x4f::identity : state.m_WorldToSimulation;
    for (const ParticleWindRecord& record : wind.records)
    {
        // A velocity change: strength 2 with multiplier 0.5 over 0.02 s adds 0.02 along a unit
        // direction.
        const Float4 push = dt * (record.strength * multiplier);
        if (record.mode == 0)
        {
            // Transformed as a vector, without translation, whereas the spherical centre below is
            // a point and takes the translation too.
            const Vector3f direction = MultiplyVector3(toSimulation, Vector3f(record.direction[0], record.direction[1], record.direction[2]));
            PushDirectional(particles, first, end, direction, push);
        }
        else if (record.mode == 1)
        {
            const Vector3f centre = MultiplyPoint3(toSimulation, Vector3f(record.position[0], record.position[1], record.position[2]));
            // Strict: a zone of radius 0 reaches nothing.
            if (AABBDistanceSquared(centre, bounds) < record.radius * record.radius)
                PullSpherical(particles, first, end, centre, record.radius, push);
        }
    }
}

namespace
{
float GetExternalForcesProperty(ParticleSystem&, ExternalForcesModule& module, int32_t index)
{
    switch (index)
    {
        case 0: return PropertyBoolToValue(module.enabled);
        case 1: return module.multiplier;
        default: return 0.0f;
    }
}

// The multiplier is stored without a range, so negative values are kept and reverse the wind. Any
// index other than 0 writes it.
void SetExternalForcesProperty(ParticleSystem&, ExternalForcesModule& module, int32_t index, float value)
{
    if (index == 0)
        module.enabled = PropertyValueToBool(value);
    else
        module.multiplier = value;
}
}

// The accessors rely on the indexes in kExternalForcesRows, 0 for the flag and 1 for the
// multiplier, so a new row needs a case in both of them.
const ModulePropertyTable<ExternalForcesModule> kExternalForcesProperties = {
    &ParticleSystemModules::externalForces, kExternalForcesRows, kExternalForcesRowCount, 0, GetExternalForcesProperty, SetExternalForcesProperty,
};
