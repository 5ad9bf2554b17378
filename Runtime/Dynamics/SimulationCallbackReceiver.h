#pragma once

#include "Platform/PhysicsKit/PhysicsKitContacts.h"

class PhysicsManager;

// Receives the kit's contact, trigger and joint-break reports while the step's results are
// fetched, on the thread that fetches them, and buffers them in the physics manager, which turns
// them into script messages after the step.
class SimulationCallbackReceiver : public PhysicsKit::SimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsManager& manager) : m_Manager(&manager) {}

    // Appends the instance ids of joints that still exist to the manager's break list.
    void onConstraintBreak(PhysicsKit::Joint* const* joints, uint32_t count) override;
    // One collision record per shape pair whose shapes and actors are all still there.
    void onContact(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs, uint32_t count) override;
    // A pair whose shape was removed takes its colliders from the pair maps, when it is there
    // and not yet marked; nothing is recorded otherwise.
    void onTrigger(PhysicsKit::TriggerPair* pairs, uint32_t count) override;

    PhysicsManager& GetManager() const { return *m_Manager; }

private:
    PhysicsManager* m_Manager;
};
