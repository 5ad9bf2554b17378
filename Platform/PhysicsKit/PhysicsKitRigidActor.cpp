/*
 * Finds the actor behind a Bullet body through its user pointer, detaches shapes from actors, and
 * refreshes an actor's broad-phase bounds while it is in a scene.
 */
#include "Platform/PhysicsKit/PhysicsKitRigidActor.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKitScene.h"

namespace PhysicsKit
{
KitRigidActor* ActorOf(const btCollisionObject* body) { return body ? static_cast<KitRigidActor*>(body->getUserPointer()) : nullptr; }

void KitRigidActor::Detach(KitShape& shape)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
        return;
    // The scene is told while the shape still belongs to this actor.
    if (scene)
        scene->ShapeRemoved(shape);
    m_Compound.removeChildShape(shape.Bullet());
    m_Shapes.erase(found);
    shape.actor = nullptr;
    ShapesChanged();
}

void RefreshBounds(KitRigidActor& actor)
{
    if (actor.scene)
        actor.scene->World().updateSingleAabb(&actor.Body());
}
}
