#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ActiveWindZoneNode;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// One active wind zone as a step sees it, in world space. `direction` is the zone's z axis as its
// transform has it (not normalized: the scale along z scales the push).
struct ParticleWindRecord
{
    float position[3];
    float direction[3];
    int32_t mode;  // 0 directional, 1 spherical; any other value pushes nothing
    float radius;
    float strength;  // main strength with the pulse of the wind time
};
static_assert(sizeof(ParticleWindRecord) == 36, "wind records are 36 bytes");

// A mode no zone has: the record of a zone without a transform, which pushes nothing.
constexpr int32_t kWindRecordInert = -1;

// The wind records of one step, held by the step's job record and freed with it.
struct ParticleWindRecords
{
    ParticleWindRecords() : records(kMemTempJobAlloc) {}

    dynamic_array<ParticleWindRecord, 16> records;
    float windTime = 0.0f;  // seconds since the last single scene load
};

// Lets the active wind zones push a system's particles, each zone's push scaled by `multiplier`.
// Directional zones push every particle alike; spherical zones pull particles toward their centre,
// falling off with the square of the distance over the radius, and only when their sphere
// overlaps the system's particle bounds. The pushes go to the velocity, so they accumulate.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);
    // Disabled, multiplier 1.
    void Reset();

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    // "enabled", then "multiplier" as stored (unclamped).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Room for one record per zone of `zones` and the wind time (of the time manager; 0 without
    // one). FillWindRecords writes them in list order; ReleaseWindRecords frees them.
    static void PrepareWindRecords(ParticleWindRecords& wind, const ActiveWindZoneNode& zones);
    static void FillWindRecords(ParticleWindRecords& wind, const ActiveWindZoneNode& zones);
    static void ReleaseWindRecords(ParticleWindRecords& wind);

    // Every record's push over dt added to the velocity of [first, end), groups of four from
    // `first`. Zones are brought into the simulation space and tested against the bounds once
    // per call.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, const ParticleWindRecords& wind,
        ParticleArrays& particles, size_t first, size_t end, Float4 dt) const;

    float multiplier = 1.0f;  // any value; negative reverses every push
};

// "enabled" and "multiplier", stored as given.
extern const ModulePropertyTable<ExternalForcesModule> kExternalForcesProperties;
using ExternalForcesModulePropertyBindings = ModulePropertyBindings<ExternalForcesModule, kExternalForcesProperties>;
