/*
 * Adds actors to the scene's list and Bullet world, removes them, counts them by type, and gives
 * access to the Bullet world of a const scene.
 */
#include "Platform/PhysicsKit/PhysicsKitScene.h"

#include "Platform/PhysicsKit/PhysicsKitActor.h"

namespace PhysicsKit
{
btCollisionWorld& BulletWorldOf(const Scene& scene)
{
    return const_cast<KitScene&>(static_cast<const KitScene&>(scene)).World();
}

bool KitScene::addActor(RigidActor& actor)
{
    // KitRigidActor has no base in common with RigidActor, so the cast goes through the concrete
    // type.
    KitRigidActor* kitActor = actor.getType() == kActorRigidStatic ? static_cast<KitRigidActor*>(static_cast<StaticActor*>(&actor))
                                                                   : static_cast<KitRigidActor*>(static_cast<DynamicActor*>(&actor));
    // An actor is in one scene at a time; adding it again fails, even to the same scene.
    if (kitActor->scene)
        return false;
    kitActor->scene = this;
    m_Actors.push_back(kitActor);
    m_World.addRigidBody(&kitActor->Body());
    return true;
}

void KitScene::removeActor(RigidActor& actor)
{
    if (actor.getType() == kActorRigidStatic)
        Remove(*static_cast<StaticActor*>(&actor));
    else
        Remove(*static_cast<DynamicActor*>(&actor));
}

uint32_t KitScene::getNbActors(uint32_t typeMask) const
{
    uint32_t count = 0;
    for (const KitRigidActor* actor : m_Actors)
        count += (typeMask & (actor->Body().isStaticObject() ? kActorRigidStatic : kActorRigidDynamic)) != 0;
    return count;
}

}
