#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class Component;
class ParticleArrays;
struct ParticleSystemUpdateJobData;

// What happens to the particles of one trigger situation.
enum TriggerAction : int32_t
{
    kTriggerActionNone = 0,
    kTriggerActionKill = 1,    // age 100 and the trigger sub-emitters fire
    kTriggerActionReport = 2,  // into the situation's list and the trigger sub-emitters fire
};

enum : int32_t
{
    kTriggerColliderCount = 6,
};

// Tests the particles against up to six colliders and kills or reports those inside, outside,
// just entered or just left.
class TriggerModule : public ParticleSystemModule
{
public:
    explicit TriggerModule(MemLabelId label);
    // Actions inside kill, the rest none; radiusScale 1; the references are kept.
    void Reset();

    static const char* GetTypeString() { return "TriggerModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void ClampToRanges();

    // The instance ids of the first collider on each resolving reference's game object, in
    // reference order (main thread: resolves objects).
    void CollectColliders(dynamic_array<int32_t>& colliders) const;
    // The trigger step over [first, count) after the particles moved by `deltaTime`.
    void Update(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, size_t first, Float4 deltaTime);
    // Appends the particle to `list` when given and fires the trigger sub-emitters for it.
    static void ReportParticle(dynamic_array<uint32_t>* list, size_t index, const ParticleSystemUpdateJobData& job, ParticleArrays& particles);

    int32_t inside = kTriggerActionKill;
    int32_t outside = kTriggerActionNone;
    int32_t enter = kTriggerActionNone;
    int32_t exit = kTriggerActionNone;
    float radiusScale = 1.0f;
    PPtr<Component> collisionShapes[kTriggerColliderCount];

private:
    bool UsesWasInsideBits() const { return enter == kTriggerActionReport || exit != kTriggerActionNone; }
};

// "enabled" and "radiusScale".
extern const ModulePropertyTable<TriggerModule> kTriggerProperties;
using TriggerModulePropertyBindings = ModulePropertyBindings<TriggerModule, kTriggerProperties>;
