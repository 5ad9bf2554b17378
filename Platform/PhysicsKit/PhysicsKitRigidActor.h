#pragma once

// The body behind each of the kit's actors. Only the kit's own sources include this header.
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitShape.h"

namespace PhysicsKit
{
class KitScene;
class KitRigidActor;
// Keeps the broad phase's bounds of an actor in the scene current for queries between steps.
void RefreshBounds(KitRigidActor& actor);

// An actor is one Bullet body whose compound shape holds the actor's shapes.
class KitRigidActor
{
public:
    explicit KitRigidActor(const Pose& pose, float mass)
        : m_Motion(ToBullet(pose))
        , m_Body(btRigidBody::btRigidBodyConstructionInfo(mass, &m_Motion, &m_Compound, btVector3(0, 0, 0)))
    {
        m_Body.setUserPointer(this);
        if (mass == 0.0f)
            m_Body.setCollisionFlags(m_Body.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        UpdateResponse();
    }
    virtual ~KitRigidActor() = default;

    bool Attach(KitShape& shape)
    {
        if (shape.actor)
            return false;
        shape.actor = this;
        m_Shapes.push_back(&shape);
        m_Compound.addChildShape(m_MassFrame.inverse() * ToBullet(shape.getLocalPose()), shape.Bullet());
        ShapesChanged();
        return true;
    }
    void Detach(KitShape& shape);
    void RebuildChildren()
    {
        while (m_Compound.getNumChildShapes() > 0)
            m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
        const btTransform toMassFrame = m_MassFrame.inverse();
        for (KitShape* shape : m_Shapes)
            m_Compound.addChildShape(toMassFrame * ToBullet(shape->getLocalPose()), shape->Bullet());
        m_Compound.recalculateLocalAabb();
        ShapesChanged();
    }
    // A body whose every shape is a trigger detects overlaps but gets no contact response.
    void UpdateResponse()
    {
        bool allTriggers = !m_Shapes.empty();
        for (KitShape* shape : m_Shapes)
            allTriggers = allTriggers && shape->IsTrigger();
        int flags = m_Body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (allTriggers)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        m_Body.setCollisionFlags(flags);
    }
    void ReleaseShapes()
    {
        std::vector<KitShape*> shapes = m_Shapes;
        for (KitShape* shape : shapes)
            shape->release();
    }

    const std::vector<KitShape*>& Shapes() const { return m_Shapes; }
    btRigidBody& Body() { return m_Body; }
    const btRigidBody& Body() const { return m_Body; }
    // The actor's frame; the Bullet body sits at its centre of mass.
    btTransform ActorTransform() const { return m_Body.getWorldTransform() * m_MassFrame.inverse(); }
    // The actor's centre-of-mass frame, in the actor's space.
    const btTransform& MassFrame() const { return m_MassFrame; }
    // After each step, on the step's thread.
    virtual void AfterStep() {}

    KitScene* scene = nullptr;

protected:
    virtual void ShapesChanged()
    {
        UpdateResponse();
        RefreshBounds(*this);
    }

    btTransform m_MassFrame = btTransform::getIdentity();
    btDefaultMotionState m_Motion;
    btCompoundShape m_Compound;
    btRigidBody m_Body;
    std::vector<KitShape*> m_Shapes;
};

// The actor whose body it is; null for none.
KitRigidActor* ActorOf(const btCollisionObject* body);
}
