#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitContacts.h"

class btDispatcher;

// Inside the kit only: the per-step comparison of touching shape pairs behind a scene's
// contact and trigger reports.
namespace PhysicsKit
{
class ContactTracker
{
public:
    ContactTracker(FilterShader shader, uint32_t sceneFlags) : m_Shader(shader), m_SceneFlags(sceneFlags) {}

    void SetCallback(SimulationEventCallback* callback) { m_Callback = callback; }
    SimulationEventCallback* GetCallback() const { return m_Callback; }
    // During the step, after Bullet's: records the shape pairs whose manifolds hold contacts.
    void Gather(btDispatcher& dispatcher);
    // In fetchResults: reports what was found, persists and was lost, then forgets lost pairs.
    void Deliver();
    // Between steps: the shape leaves its actor or scene. Its touching pairs are reported lost
    // at the next delivery, with the shape (and, when the whole actor goes, the actor) marked
    // removed.
    void ShapeRemoved(Shape& shape, bool actorRemoved);

private:
    struct PairState
    {
        uint16_t pairFlags = 0;
        bool trigger = false;
        bool touching = false;
        bool touchedBefore = false;
        std::vector<ContactPairPoint> points;
    };
    // A lost pair whose shape went away before the next delivery; nothing in it is dereferenced.
    struct RemovedPair
    {
        Shape* shapes[2];
        RigidActor* actors[2];
        bool trigger;
        bool triggerFirst;  // for a trigger pair: shape 0 is the trigger
        uint16_t flags;
        uint16_t headerFlags;
    };
    typedef std::pair<Shape*, Shape*> PairKey;  // the lower address first

    PairState* Touch(Shape& shape0, Shape& shape1);
    void DeliverContacts(std::vector<std::pair<ContactPairHeader, ContactPair>>& pairs);

    FilterShader m_Shader;
    uint32_t m_SceneFlags;  // SceneFlag: which pairs without a moving body are reported
    SimulationEventCallback* m_Callback = nullptr;
    std::map<PairKey, PairState> m_Pairs;
    std::vector<RemovedPair> m_Removed;
};
}
